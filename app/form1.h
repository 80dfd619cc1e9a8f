#pragma once
// The program's one window. A frame comes about like this:
//
//   slider position  HScroll1->sliderPosition(), the thumb's current place
//   -> angle index   dorotate(): AngleIdx = low 8 bits of the position
//   -> offset tables dorotate(): ComputeOffsetTables() from Pictbuf's inner
//                    size and SinTab/CosTab (filled once by Form_Load());
//                    for a converted source, ComputeWideTables() instead,
//                    the wide tables sized for it when it was taken
//   -> remap         DoImagePro(): the turning core clears the canvas in
//                    Pictbox's picture and copies the source from Pictbuf
//                    (WideRemap for a converted source; WideRemapTrueColour
//                    for a photo, whose boxes hold its true-colour turn,
//                    made at the screen's device pixels where it has more
//                    than one a unit, while its 8-bit turn, which every
//                    GIF is drawn from, stays aside)
//   -> repaint       dorotate(): Pictbox->update(); the box paints straight
//                    from the canvas's pixel memory
//
// Four handlers drive it: the load event (Form_Load(), called by start-up
// before the window shows; it takes the pictures through LoadTurn), the
// slider's change and scroll events (valueChanged, and sliderMoved during a
// drag: each calls dorotate) and the button's Click, which runs the sweep
// (form1_sweep.cpp), paced by the display (sweep_pace.h); Esc stops the
// sweep. Where the controls go and
// which font their captions take is form1_layout.h.
//
// Besides them, pictures of one's own: the context menu's entries, also the
// window's shortcuts (form1_menu.cpp), open a picture file as the command
// line opens one and take a dropped one the same way (form1_open.cpp), and
// write the frame on show, the whole sweep or a whole turn to a file
// (form1_save.cpp).
// The file dialogs start in the folder used last (remembered_folder.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "form1_layout.h"
#include "form_state.h"
#include "load_turn.h"
#include "turn_export.h"
#include "wide_tables.h"
#include "window_message_box.h"

enum class Follow;
class PictureBox;
class QAction;
class QContextMenuEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class SweepPace;

class Form1 : public QWidget {
  Q_OBJECT

 public:
  // Creates the window and its controls for the turn `request` asks for,
  // laid out but not shown; both picture boxes are empty and the form state
  // is zero. The icon, when present, is read from the request's program
  // directory.
  explicit Form1(TurnRequest request, QWidget* parent = nullptr);
  // The same for the shipped pair in `pictureDirectory`: the program
  // started without arguments passes the directory that holds it.
  explicit Form1(const QString& pictureDirectory, QWidget* parent = nullptr);
  ~Form1() override;

  // The load event: takes the pictures the request asks for (LoadTurn: the
  // canvas, then the source), puts the canvas in Pictbox and the source in
  // Pictbuf, fills the angle tables and draws the first frame, in that
  // order. A picture that cannot be taken is returned, and nothing later in
  // that order has been tried. The layout then follows the canvas: one of
  // one's own taller than the designed box moves the slider, the label and
  // the button down by as much, and the window widens to show it whole; the
  // shipped canvas keeps the designed layout. Either way the controls
  // follow the box where its blocks of whole device pixels make it larger
  // or smaller than the scale factor would. With a source given, the title
  // names its file.
  [[nodiscard]] std::optional<TurnFailure> Form_Load();
  // The slider's starting position, set without a redraw (Form_Load draws it).
  void SetStartPosition(int position);

  // The title while the window turns the picture file `fileName`:
  // "Ruota — NAME", the name printed as every message prints one
  // (QuotedName, file_name.h).
  static QString TitleFor(const QString& fileName);

  // Opens the picture file `path` as the command line opens a SOURCE:
  // converted, on a canvas made for it (LoadTurn). Only once both are
  // complete do they replace the pictures, with the form state as a fresh
  // start leaves it; the window then fits the canvas, takes the file's name
  // in its title and draws the frame for the slider's position, which
  // stays. A file that cannot be taken leaves everything as it was and is
  // reported in a critical box, "<full path>: <reason>". True when it was
  // opened.
  bool OpenPicture(const QString& path);
  // Writes the frame on show to `path`, a .gif (one frame) or a .png, or the
  // whole sweep to `path`, a looping .gif, or the spin, one whole turn
  // anticlockwise at every index, a looping .gif, exactly as the command
  // line's export writes them (ExportTurn: `--angle K`, `--sweep`,
  // `--spin`); never over one of the pictures' own files, and the whole
  // file or nothing. A failure is reported in a critical box naming the
  // file. True when it was written.
  bool SaveFrame(const QString& path);
  bool SaveSweep(const QString& path);
  bool SaveSpin(const QString& path);

  const FormState& State() const { return state_; }

  // Shows the window; the first time, the captions' fonts are fitted once
  // it is on screen and before it is first painted (form1_layout.h): the
  // fonts they take are loaded for the first paint anyway, and the window
  // comes up without waiting for them.
  void setVisible(bool visible) override;

  // One remap of the canvas from the tables as they stand.
  void DoImagePro();
  // The redraw: tables for the slider's current position, remap, repaint.
  void dorotate();

 signals:
  // Sent at the end of every dorotate with the angle index it drew; nothing
  // in the program listens, tests and measurements do.
  void frameDrawn(int angleIdx);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Esc stops every running sweep.
  void keyPressEvent(QKeyEvent* event) override;
  // The context menu, for a right click or the Menu key anywhere in the window.
  void contextMenuEvent(QContextMenuEvent* event) override;
  // One local file is taken, as a copy; several, or anything else, are refused.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The tests' way to the controls and the progress's delay: a class of
  // their own (tests/form1_peer.h), in no program that ships.
  friend class Form1Peer;

  void HScroll1_Change();
  void HScroll1_Scroll();
  void Command1_Click();
  void mnuOpen_Click();
  void mnuSave_Click();
  void mnuExport_Click();
  void mnuSpin_Click();
  void mnuAbout_Click();
  void SetUpMenu();
  // Puts the controls where `layout` says, with the captions once they are
  // fitted; a picture box that holds a picture keeps the size it took from
  // it and only moves.
  void Place(Form1Layout layout);
  // Lays the window out around Pictbox as it shows its canvas
  // (FitToPictbox): the shipped canvas moves the other controls only as far
  // as its blocks differ from the design, one of one's own as far as its
  // box does, and the slider and the button follow a box wider than
  // designed. A made canvas smaller than the design's box is shown large in
  // it (PictureBox::ShowIn).
  void FitToCanvas();
  // Puts complete pictures in place of the current ones. A photo's turn in
  // true colour goes in the boxes, at device pixels where the screen has
  // more than one to a unit (ShownScale); its 8-bit turn stays aside for the
  // files.
  void TakePictures(TurnPictures pictures);
  // The device pixels to a pixel of a made canvas of a given size that
  // Pictbox shows a photo's true-colour turn at on this screen, for LoadTurn
  // to turn it at: the screen's own ratio (1.5 at a scale factor of 1.5), or
  // the larger whole blocks a small canvas takes in the design's room.
  std::function<double(QSize)> ShownScale() const;
  // The 8-bit pictures, those every GIF is drawn from: in the boxes, or
  // aside while the boxes hold a photo's true-colour turn.
  const Picture& PaletteCanvas() const;
  const Picture& PaletteSource() const;
  // A photo's true-colour source at the 8-bit source's size, for a PNG
  // frame; null for any other picture.
  const Picture* TrueColourSource() const;
  // `request` with a made canvas no larger than the window can show whole
  // on its screen (form1_screen.cpp).
  TurnRequest FittedToScreen(TurnRequest request) const;
  // A file name for what the window writes: the source's name and `tail`.
  QString OutputName(const QString& tail) const;
  // The box for a failure, "<full path>: <reason>".
  void ShowFailure(const TurnFailure& failure);
  // Sets `job` to write `path` in the format its name asks for; false after
  // the box when that is no format the window writes for a frame, or for
  // a turn of many frames (the sweep, the spin) when `sweep`.
  bool WritesAs(const QString& path, bool sweep, TurnExport& job);
  // Writes `positions` to `path` as a looping .gif, with a progress dialog
  // titled as the menu's entry `caption` and saying `text`.
  bool SaveTurn(const QString& path, std::vector<int16_t> positions, const char* caption, const char* text);

  // Controls, owned by the window. Command1 lies over the right end of Label1.
  QPushButton* const Command1;
  QScrollBar* const HScroll1;
  PictureBox* const Pictbox;
  PictureBox* const Pictbuf;
  QLabel* const Label1;

  // The context menu's entries, with their shortcuts: "Apri immagine…"
  // (Ctrl+O), "Salva fotogramma…" (Ctrl+S), "Esporta rotazione…" (Ctrl+E),
  // "Esporta giro completo…" (Ctrl+Shift+E), "Informazioni su Ruota".
  QAction* const mnuOpen;
  QAction* const mnuSave;
  QAction* const mnuExport;
  QAction* const mnuSpin;
  QAction* const mnuAbout;

  const TurnRequest request_;
  FormState state_;
  // The tables of a converted source, sized for it; empty for one taken
  // as stored, which the 256-entry tables of state_ turn.
  WideTables wide_;
  // The layout last placed, without the captions, and the captions once
  // the window has been shown.
  Form1Layout layout_;
  std::optional<Form1Captions> captions_;
  // Where the pictures on show came from: what their files need, and the
  // files that are never written.
  TurnOrigin origin_;
  // Where origin_.trueColour: the 8-bit pair, and the true-colour source
  // at its size where the boxes hold one of device pixels.
  std::unique_ptr<Picture> paletteCanvas_;
  std::unique_ptr<Picture> paletteSource_;
  std::unique_ptr<Picture> trueColourSource_;
  QMenu* const menu_;
  WindowMessageBox messages_;
  SweepPace* const pace_;
  // How long the export of a sweep runs before its progress shows.
  int progressDelayMs_ = 400;
  // Set when the window is closed, cleared when it is shown again; a running
  // sweep stops at its next step while it is set instead of going on with a
  // window that is about to go.
  bool closed_ = false;
  // Counts the presses of Esc: a sweep stops at its next step once this is
  // no longer what it was when the sweep began.
  unsigned sweepStops_ = 0;
};
