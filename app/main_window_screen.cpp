// The window on its screen: a canvas made for a picture of one's own is no
// larger than the window can show whole there, the window's frame and the
// controls under the picture included, so that the window never opens
// larger than the screen's available area. A larger picture is scaled down
// until its canvas fits (picture_turn.h), a photo's in the device pixels it
// is shown at, and the load says so. The export knows no screen: it turns
// the picture at the size asked for.
#include <cmath>

#include <QApplication>
#include <QScreen>
#include <QStyle>

#include "main_window.h"
#include "main_window_layout.h"
#include "picture_box.h"

namespace {

// What a window manager's frame takes around the inner area, before the
// window has been shown and has one: a title bar and a thin border, by the
// style's own measures.
QSize FrameGuess(const QWidget& window) {
  const QStyle* style = window.style();
  const int border = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &window);
  const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
  return QSize(2 * border, title + 2 * border);
}

}  // namespace

TurnRequest MainWindow::FittedToScreen(TurnRequest request) const {
  const QScreen* display = screen();
  // Once shown, the window knows its frame; before, it is guessed.
  const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : FrameGuess(*this);
  const QSize room = display->availableGeometry().size() - frame;
  const double ratio = pictureBox->devicePixelRatioF();
  const MainWindowLayout design = LayOutMainWindow(display->logicalDotsPerInchX(), display->logicalDotsPerInchY());
  request.size.canvasLimit =
      LargestCanvasSide(design, room, [ratio](int side) { return PictureBox::SizeFor(QSize(side, side), ratio); });
  if (ratio > 1) {
    // A photo is shown at the screen's own device pixels (ShownScale), not
    // in blocks: a canvas of its turn at the ratio's scale takes a unit for
    // every `ratio` device pixels, rounded up.
    const int units =
        LargestCanvasSide(design, room, [](int side) { return PictureBox::SizeFor(QSize(side, side), 1.0); });
    request.size.shownScale = ratio;
    request.size.shownCanvasLimit = static_cast<int>(std::floor(units * ratio + 1e-9));
  }
  return request;
}
