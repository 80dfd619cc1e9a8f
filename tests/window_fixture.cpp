/*
 * Writes a known canvas and source as GIF files, works out the canvas bytes a frame should leave
 * on them, and reads back what the window holds and paints, so that a test can compare the two.
 * Canvas bytes travel with rows padded to four bytes, while the source kept in TestPictures has no
 * padding. The remaining helpers stand in for a user, handing drops, typed file names, mouse
 * events and box closings straight to the Qt objects.
 */
#include "window_fixture.h"

#include <cstdio>

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "angle_tables.h"
#include "form_state.h"
#include "gif_writer.h"
#include "load_turn.h"
#include "main_window.h"
#include "main_window_peer.h"
#include "offset_tables.h"
#include "picture_box.h"
#include "reference_remap.h"
#include "turn_frames.h"

namespace {

// Rounds a row of one-byte pixels up to a multiple of four: 61 gives 64, 200 stays 200.
int StrideOf(int width) { return (width + 3) / 4 * 4; }

bool Write(const QString& path, int width, int height, const std::vector<uint8_t>& indices,
           const std::vector<uint32_t>& palette) {
  return WriteGifFile(QFile::encodeName(path).toStdString(), SimpleGif(width, height, indices, palette));
}

}  // namespace

std::unique_ptr<TestPictures> WritePictures(int canvasWidth, int canvasHeight, int sourceWidth, int sourceHeight) {
  auto pictures = std::make_unique<TestPictures>();
  pictures->canvasWidth = canvasWidth;
  pictures->canvasHeight = canvasHeight;
  pictures->sourceWidth = sourceWidth;
  pictures->sourceHeight = sourceHeight;
  // Red equals the index, which alone keeps the colours distinct. Index 200 becomes 0xC837E8: red
  // 200, green 55, blue 7400 & 0xFF = 232.
  for (uint32_t i = 0; i < 256; ++i) pictures->palette.push_back(i << 16 | (255 - i) << 8 | ((i * 37) & 0xFF));

  // A canvas full of one colour that no frame leaves behind, so a canvas
  // that was never cleared shows.
  const std::vector<uint8_t> canvas(static_cast<size_t>(canvasWidth * canvasHeight), 200);
  // The source: a frame of index 1, a bar on the left and a wedge in the
  // upper half, so that every turn and mirror of it looks different.
  pictures->source.assign(static_cast<size_t>(sourceWidth * sourceHeight), 0);
  for (int y = 0; y < sourceHeight; ++y) {
    for (int x = 0; x < sourceWidth; ++x) {
      uint8_t value = 0;
      // The order of the tests matters: the frame wins over the bar, and the bar over the wedge.
      // Bar values run from 2 to 51 and wedge values from 60 to 249, so a wrong index tells which
      // shape it came from. In the 61 x 47 source, pixel (20, 15) is in the wedge and gets 60 + 75
      // = 135.
      if (x == 0 || y == 0 || x == sourceWidth - 1 || y == sourceHeight - 1)
        value = 1;
      else if (x < sourceWidth / 5)
        value = static_cast<uint8_t>(2 + y % 50);
      else if (y < sourceHeight / 2 && x < y * 2)
        value = static_cast<uint8_t>(60 + (x * 3 + y) % 190);
      pictures->source[static_cast<size_t>(y * sourceWidth + x)] = value;
    }
  }
  // The directory is checked before anything is written into it. On failure the pictures go out of
  // scope, and QTemporaryDir removes the directory with them; a caller must likewise keep the
  // result alive while the files are in use.
  if (!pictures->dir.isValid() ||
      !Write(pictures->dir.filePath("rotate2.gif"), canvasWidth, canvasHeight, canvas, pictures->palette) ||
      !Write(pictures->dir.filePath("rotate1.Gif"), sourceWidth, sourceHeight, pictures->source, pictures->palette)) {
    return nullptr;
  }
  return pictures;
}

std::vector<uint8_t> ExpectedFrame(const TestPictures& pictures, int position) {
  FormState state;
  FillAngleTables(state);
  ComputeOffsetTables(state, static_cast<float>(pictures.sourceWidth), static_cast<float>(pictures.sourceHeight),
                      static_cast<int16_t>(position));
  const int sourceStride = StrideOf(pictures.sourceWidth);
  std::vector<uint8_t> source(static_cast<size_t>(sourceStride * pictures.sourceHeight), 0);
  // Rows move from the packed layout to the padded one: at width 61, row 2 is read from offset 122
  // and written at 128.
  for (int y = 0; y < pictures.sourceHeight; ++y) {
    std::copy_n(pictures.source.begin() + y * pictures.sourceWidth, pictures.sourceWidth,
                source.begin() + y * sourceStride);
  }
  const int canvasStride = StrideOf(pictures.canvasWidth);
  // Bytes that the remap does not write, row padding included, keep 0xEE.
  std::vector<uint8_t> canvas(static_cast<size_t>(canvasStride * pictures.canvasHeight), 0xEE);
  ReferenceRemap(state, canvas.data(), canvasStride, pictures.canvasHeight, source.data(), sourceStride,
                 pictures.sourceHeight);
  return canvas;
}

std::vector<uint8_t> ConvertedFrame(const QString& path, int position) {
  TurnRequest request;
  request.source = path;
  LoadedTurn loaded = LoadTurn(request);
  if (loaded.failure) return {};
  const TurnPictures& pictures = loaded.pictures;
  TurnFrames frames(*pictures.canvas, *pictures.source, pictures.origin);
  if (!frames.Draw(FrameAngle::Position(position))) return {};
  const Picture& canvas = frames.Frame();
  // Copies the bytes out, since the frames and the loaded pictures end with this call.
  return std::vector<uint8_t>(canvas.Bits(), canvas.Bits() + canvas.ByteCount());
}

std::vector<uint8_t> CanvasBytes(const MainWindow& form) {
  const Picture* canvas = Parts(form).pictureBox->GetPicture();
  if (canvas == nullptr) return {};
  return std::vector<uint8_t>(canvas->Bits(), canvas->Bits() + canvas->ByteCount());
}

QImage PaintedCanvas(const MainWindow& form) {
  return Parts(form)
      .pictureBox->grab(Parts(form).pictureBox->contentsRect())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Needs a full canvas of stride times height bytes; an empty one would be read out of bounds.
QImage CanvasThroughPalette(const TestPictures& pictures, const std::vector<uint8_t>& canvas) {
  QImage image(pictures.canvasWidth, pictures.canvasHeight, QImage::Format_RGB32);
  const int stride = StrideOf(pictures.canvasWidth);
  for (int y = 0; y < pictures.canvasHeight; ++y) {
    for (int x = 0; x < pictures.canvasWidth; ++x) {
      image.setPixel(x, y, 0xFF000000u | pictures.palette[canvas[static_cast<size_t>(y * stride + x)]]);
    }
  }
  return image;
}

DropAnswer DeliverDrop(MainWindow& form, QPoint at, Qt::DropActions actions, const QMimeData& data) {
  QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
  // Starts the event as refused, so that acceptance in the answer can only come from the handler.
  drop.ignore();
  // QWidget makes event() protected while QObject has it public; the virtual call still reaches
  // the window's own handler.
  static_cast<QObject&>(form).event(&drop);
  return {drop.isAccepted(), drop.dropAction()};
}

void AnswerFileDialog(QFileDialog& dialog, const QString& path) {
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // Without that line edit, the dialog is left open and unanswered.
  if (name == nullptr) return;
  name->setText(path);
  // accept() is protected in QFileDialog but public in QDialog, and the virtual call still runs
  // the file dialog's version.
  static_cast<QDialog&>(dialog).accept();
}

// Fills the style option by hand because the bar's own initStyleOption is protected. The
// horizontal state is set regardless, so the bar is expected to be horizontal. The thumb's place
// shapes the page areas too, so ask again after the bar has moved.
QPoint PartCentre(const QScrollBar& bar, BarPart part) {
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.subControls = QStyle::SC_All;
  option.activeSubControls = QStyle::SC_None;
  option.orientation = bar.orientation();
  option.state |= QStyle::State_Horizontal;
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.sliderPosition = bar.sliderPosition();
  option.sliderValue = bar.value();
  option.singleStep = bar.singleStep();
  option.pageStep = bar.pageStep();
  option.upsideDown = bar.invertedAppearance();
  QStyle::SubControl control = QStyle::SC_None;
  switch (part) {
    case BarPart::SubLine:
      control = QStyle::SC_ScrollBarSubLine;
      break;
    case BarPart::AddLine:
      control = QStyle::SC_ScrollBarAddLine;
      break;
    case BarPart::SubPage:
      control = QStyle::SC_ScrollBarSubPage;
      break;
    case BarPart::AddPage:
      control = QStyle::SC_ScrollBarAddPage;
      break;
    case BarPart::Thumb:
      control = QStyle::SC_ScrollBarSlider;
      break;
  }
  return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, control, &bar).center();
}

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  // A move is caused by no button; the one being held is reported only through the held set.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

void MousePress(QWidget* widget, QPoint at) { SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton); }
void MouseMove(QWidget* widget, QPoint to) { SendMouse(widget, QEvent::MouseMove, to, Qt::LeftButton); }
// Qt reports the buttons still down after the event, hence none on release.
void MouseRelease(QWidget* widget, QPoint at) { SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton); }

bool LoadAndShow(MainWindow& form) {
  // A true result from LoadPictures means failure, and the window is then never shown.
  if (form.LoadPictures()) return false;
  form.show();
  return QTest::qWaitForWindowExposed(&form);
}

BoxCloser::BoxCloser() {
  // A modal box runs an event loop of its own, so the timer keeps firing while the code that
  // opened the box waits. Each tick closes at most the active box, leaving one beneath it to a
  // later tick, and other modal widgets are left alone.
  connect(&poll_, &QTimer::timeout, this, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    std::fprintf(stderr, "message: %s\n", box->text().toUtf8().constData());
    std::fflush(stderr);
    box->accept();
  });
  poll_.start(5);
}
