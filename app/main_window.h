#pragma once
// The program's one window. A frame comes about like this:
//
//   slider position  angleSlider->sliderPosition(), the thumb's current place
//   -> angle index   DrawFrame(): AngleIdx = low 8 bits of the position
//   -> offset tables DrawFrame(): ComputeOffsetTables() from sourceBox's inner
//                    size and SinTab/CosTab (filled once by LoadPictures())
//   -> remap         RemapFrame(): the turning core clears the canvas in
//                    pictureBox's picture and copies the source from sourceBox
//   -> repaint       DrawFrame(): pictureBox->update(); the box paints straight
//                    from the canvas's pixel memory
//
// So for the shipped pair and a source taken as stored. A picture of one's
// own takes the true turn instead (picture_turn.h) at the slider's angle,
// position K at K / 255 of a turn (or at the first frame's --degrees):
// RemapFrame() starts the canvas afresh (a made one all background, a
// given one its own picture) and draws the turn over it, the exact turn of
// a picture of few colours, or for a photo the filtered turn in its own
// colours, in a 32-bit canvas at the screen's device pixels where it has
// more than one a unit (the 8-bit canvas and the photo at its file's size,
// which the files are drawn from, stay aside). While the slider moves a
// photo is filtered for speed; about 100 ms after its last move, and at
// the sweep's end, it is drawn again at rest, at full quality.
//
// Four handlers drive it: the load event (LoadPictures(), called by start-up
// before the window shows; it takes the pictures through LoadTurn), the
// slider's change and scroll events (valueChanged, and sliderMoved during a
// drag: each calls DrawFrame) and the button's Click, which runs the sweep
// (main_window_sweep.cpp), paced by the display (sweep_pace.h); Esc stops the
// sweep. Where the controls go and
// which font their captions take is main_window_layout.h.
//
// Besides them, pictures of one's own: the context menu's entries, also the
// window's shortcuts (main_window_menu.cpp), open a picture file as the command
// line opens one and take a dropped one the same way (main_window_open.cpp), and
// write the frame on show, the whole sweep or a whole turn to a file
// (main_window_save.cpp).
// The file dialogs start in the folder used last (remembered_folder.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "form_state.h"
#include "frame_angle.h"
#include "load_turn.h"
#include "main_window_layout.h"
#include "picture_turn.h"
#include "turn_export.h"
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
class QTimer;
class ScrollBar;
class SweepPace;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Creates the window and its controls for the turn `request` asks for,
  // laid out but not shown; both picture boxes are empty and the form state
  // is zero. The icon, when present, is read from the request's program
  // directory.
  explicit MainWindow(TurnRequest request, QWidget* parent = nullptr);
  // The same for the shipped pair in `pictureDirectory`: the program
  // started without arguments passes the directory that holds it.
  explicit MainWindow(const QString& pictureDirectory, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The load event: takes the pictures the request asks for (LoadTurn: the
  // canvas, then the source), puts the canvas in pictureBox and the source in
  // sourceBox, fills the angle tables and draws the first frame, in that
  // order. A picture that cannot be taken is returned, and nothing later in
  // that order has been tried. The layout then follows the canvas: one of
  // one's own taller than the designed box moves the slider, the label and
  // the button down by as much, and the window widens to show it whole; the
  // shipped canvas keeps the designed layout. Either way the controls
  // follow the box where its blocks of whole device pixels make it larger
  // or smaller than the scale factor would. With a source given, the title
  // names its file.
  [[nodiscard]] std::optional<TurnFailure> LoadPictures();
  // The slider's starting position, set without a redraw (LoadPictures draws it).
  void SetStartPosition(int position);
  // The first frame's angle: a slider position, or degrees (for a picture
  // of one's own; the slider then starts at the position nearest to it, and
  // its first move takes the angle back to its positions).
  void SetStartAngle(const FrameAngle& angle);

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
  // whole sweep to `path`, a looping .gif or .webp, or the spin, one whole
  // turn anticlockwise at every index, likewise, exactly as the command
  // line's export writes them (ExportTurn: `--angle K`, `--sweep`,
  // `--spin`); never over one of the pictures' own files, and the whole
  // file or nothing. A failure is reported in a critical box naming the
  // file. True when it was written.
  bool SaveFrame(const QString& path);
  bool SaveSweep(const QString& path);
  bool SaveSpin(const QString& path);
  // The sweep or the spin as one PNG file a frame in `folder`, made if it
  // is not there: "<source's name>-001.png" on, as `--export
  // 'FOLDER/NAME-%03d.png'` writes them; every frame or none, and a folder
  // made for them gone again when they are not written.
  bool SaveSweepFrames(const QString& folder);
  bool SaveSpinFrames(const QString& folder);

  const FormState& State() const { return state_; }

  // Shows the window; the first time, the captions' fonts are fitted once
  // it is on screen and before it is first painted (main_window_layout.h): the
  // fonts they take are loaded for the first paint anyway, and the window
  // comes up without waiting for them.
  void setVisible(bool visible) override;

  // One remap of the canvas from the tables as they stand; for a picture of
  // one's own, the turn at the angle on show, a photo at `quality`.
  void RemapFrame(TurnQuality quality = TurnQuality::kResting);
  // The redraw: tables for the slider's current position, remap, repaint.
  // A photo is drawn for speed, and again at rest once the slider has
  // rested for kRestMs (DrawAtRest).
  void DrawFrame();
  // A photo's frame on show drawn again at rest, at once; nothing for any
  // other picture, whose every frame is final.
  void DrawAtRest();

  // The angle of the frame on show.
  FrameAngle ShownAngle() const;

  // How long the slider rests before a photo is drawn at rest.
  static constexpr int kRestMs = 100;

 signals:
  // Sent at the end of every DrawFrame with the angle index it drew; nothing
  // in the program listens, tests and measurements do.
  void frameDrawn(int angleIdx);
  // Sent when a photo's frame has been drawn at rest (DrawAtRest).
  void frameAtRest(int angleIdx);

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
  // their own (tests/main_window_peer.h), in no program that ships.
  friend class MainWindowPeer;

  void OnSliderValueChanged();
  void OnSliderMoved();
  void OnSweepClicked();
  void OnOpenTriggered();
  void OnSaveTriggered();
  void OnExportTriggered();
  void OnSpinTriggered();
  void OnAboutTriggered();
  void SetUpMenu();
  // Puts the controls where `layout` says, with the captions once they are
  // fitted; a picture box that holds a picture keeps the size it took from
  // it and only moves.
  void Place(MainWindowLayout layout);
  // Lays the window out around pictureBox as it shows its canvas
  // (FitToPictureBox): the shipped canvas moves the other controls only as far
  // as its blocks differ from the design, one of one's own as far as its
  // box does, and the slider and the button follow a box wider than
  // designed. A made canvas smaller than the design's box is shown large in
  // it (PictureBox::ShowIn).
  void FitToCanvas();
  // Puts complete pictures in place of the current ones. A photo's turn in
  // its own colours goes in the boxes, at device pixels where the screen
  // has more than one to a unit (ShownScale); its 8-bit canvas and its source at the
  // file's size stay aside for the files.
  void TakePictures(TurnPictures pictures);
  // The redraw at `quality`: the tables or the turn, the repaint, the
  // slider's angle in words.
  void Redraw(TurnQuality quality);
  // The slider's angle in its tooltip and its accessible value.
  void ShowSliderAngle();
  // The device pixels to a pixel of a made canvas of a given size that
  // pictureBox shows a photo's turn at on this screen, for LoadTurn to turn it
  // at: the screen's own ratio (1.5 at a scale factor of 1.5), or the larger
  // whole blocks a small canvas takes in the design's room.
  std::function<double(QSize)> ShownScale() const;
  // The pictures every file is drawn from: the 8-bit canvas, and the
  // source at the file's size; in the boxes, or aside while the boxes hold
  // a photo's turn.
  const Picture& FileCanvas() const;
  const Picture& FileSource() const;
  // `request` with a made canvas no larger than the window can show whole
  // on its screen (main_window_screen.cpp).
  TurnRequest FittedToScreen(TurnRequest request) const;
  // A file name for what the window writes: the source's name and `tail`.
  QString OutputName(const QString& tail) const;
  // The box for a failure, "<full path>: <reason>".
  void ShowFailure(const TurnFailure& failure);
  // Sets `job` to write `path` in the format its name asks for; false after
  // the box when that is no format the window writes for a frame, or for
  // a turn of many frames (the sweep, the spin) when `sweep`.
  bool WritesAs(const QString& path, bool sweep, TurnExport& job);
  // Writes `job`, many frames, with a progress dialog titled as the menu's
  // entry `caption` and saying `text`.
  bool SaveTurn(const TurnExport& job, const char* caption, const char* text);
  // `angles` as one PNG file a frame in `folder` (SaveSweepFrames).
  bool SaveFrames(const QString& folder, std::vector<FrameAngle> angles, const char* caption, const char* text);

  // Controls, owned by the window. sweepButton lies over the right end of creditLabel.
  QPushButton* const sweepButton;
  ScrollBar* const angleSlider;
  PictureBox* const pictureBox;
  PictureBox* const sourceBox;
  QLabel* const creditLabel;

  // The context menu's entries, with their shortcuts: "Apri immagine…"
  // (Ctrl+O), "Salva fotogramma…" (Ctrl+S), "Esporta rotazione…" (Ctrl+E),
  // "Esporta giro completo…" (Ctrl+Shift+E), "Informazioni su Ruota".
  QAction* const openAction;
  QAction* const saveAction;
  QAction* const exportAction;
  QAction* const spinAction;
  QAction* const aboutAction;

  const TurnRequest request_;
  FormState state_;
  // The turn of a picture of one's own, of the source in sourceBox; null for
  // one taken as stored, which the 256-entry tables of state_ turn.
  std::unique_ptr<PictureTurn> turn_;
  // The first frame's degrees, until the slider moves.
  std::optional<double> startDegrees_;
  // A photo's redraw at rest, kRestMs after the slider's last move.
  QTimer* const rest_;
  // The layout last placed, without the captions, and the captions once
  // the window has been shown.
  MainWindowLayout layout_;
  std::optional<MainWindowCaptions> captions_;
  // Where the pictures on show came from: what their files need, and the
  // files that are never written.
  TurnOrigin origin_;
  // What each frame of a picture of one's own starts from, of pictureBox's
  // picture's size and depth: all background on a made canvas, the given
  // canvas's picture (for a photo in its colours) on a given one.
  std::unique_ptr<Picture> under_;
  // For a photo: the 8-bit canvas, and the photo at its file's size where
  // the boxes hold it at device pixels.
  std::unique_ptr<Picture> fileCanvas_;
  std::unique_ptr<Picture> fileSource_;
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
