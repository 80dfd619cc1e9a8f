#pragma once
// What the window's tests share: a scratch directory with a canvas and a
// source picture of our own, written as GIF files with known indices, and
// the frame the turning core draws from them, computed apart from the
// window (fresh tables and the plain reference remap).

#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

class MainWindow;
class QFileDialog;
class QMimeData;
class QScrollBar;

struct TestPictures {
  QTemporaryDir dir;
  int canvasWidth = 0;
  int canvasHeight = 0;
  int sourceWidth = 0;
  int sourceHeight = 0;
  std::vector<uint8_t> source;    // sourceWidth * sourceHeight indices, no padding
  std::vector<uint32_t> palette;  // 256 colours, 0xRRGGBB, all different

  QString Path() const { return dir.path(); }
};

// Writes "rotate2.gif" (canvas) and "rotate1.Gif" (source, a lopsided
// pattern on background indices 0 and 1) into a new scratch directory.
std::unique_ptr<TestPictures> WritePictures(int canvasWidth = 200, int canvasHeight = 200, int sourceWidth = 61,
                                            int sourceHeight = 47);

// The canvas bytes, stride included, that a frame at `position` leaves on
// the pictures the command line makes of the picture file `path` (a SOURCE
// converted, on a canvas made for it), as the files draw it
// (turn_frames.h); empty when it cannot be read.
std::vector<uint8_t> ConvertedFrame(const QString& path, int position);

// The load event, then the window shown as the program shows it; false if
// it never came on screen.
bool LoadAndShow(MainWindow& form);

// The canvas bytes, stride included, that a frame at `position` leaves.
std::vector<uint8_t> ExpectedFrame(const TestPictures& pictures, int position);

// The canvas bytes the window holds now.
std::vector<uint8_t> CanvasBytes(const MainWindow& form);

// pictureBox as it paints, its inner area cropped out of a grab of the box.
QImage PaintedCanvas(const MainWindow& form);
// The canvas bytes seen through the palette, the way the box must paint them.
QImage CanvasThroughPalette(const TestPictures& pictures, const std::vector<uint8_t>& canvas);

// A drop on `form` at `at`, handed to the window itself: sent through the
// application, a drop reaches only the target of an earlier drag enter.
// What the window made of a drop it was sent.
struct DropAnswer {
  bool accepted = false;
  Qt::DropAction action = Qt::IgnoreAction;
};
DropAnswer DeliverDrop(MainWindow& form, QPoint at, Qt::DropActions actions, const QMimeData& data);

// A file dialog answered as a user does: `path` typed where the file's
// name goes, then the dialog's button.
void AnswerFileDialog(QFileDialog& dialog, const QString& path);

// While it lives, every modal message box that comes up in the event loop
// is closed as if OK had been pressed, after "message: <text>" on standard
// error: for a test that runs the program's start-up in a process of its
// own, where no one is there to close a box.
class BoxCloser : public QObject {
 public:
  BoxCloser();

 private:
  QTimer poll_;
};

// Centres of a scroll bar's parts in its own coordinates.
enum class BarPart { SubLine, AddLine, SubPage, AddPage, Thumb };
QPoint PartCentre(const QScrollBar& bar, BarPart part);

// Mouse events sent straight to a widget, the left button held from press to release.
void MousePress(QWidget* widget, QPoint at);
void MouseMove(QWidget* widget, QPoint to);
void MouseRelease(QWidget* widget, QPoint at);
