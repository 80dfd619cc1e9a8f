// The window on its screen: a canvas made for a picture of one's own is no
// larger than the window can show whole there, the window's frame and the
// controls under the picture included, so that the window never opens
// larger than the screen's available area. A larger picture is scaled down
// until its canvas fits (picture_turn.h), and the load says so. The export
// knows no screen: it turns the picture at the size asked for.
#include <QApplication>
#include <QScreen>
#include <QStyle>

#include "form1.h"
#include "form1_layout.h"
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

TurnRequest Form1::FittedToScreen(TurnRequest request) const {
  const QScreen* display = screen();
  // Once shown, the window knows its frame; before, it is guessed.
  const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : FrameGuess(*this);
  const QSize room = display->availableGeometry().size() - frame;
  const double ratio = Pictbox->devicePixelRatioF();
  request.size.canvasLimit =
      LargestCanvasSide(LayOutForm1(display->logicalDotsPerInchX(), display->logicalDotsPerInchY()), room,
                        [ratio](int side) { return PictureBox::SizeFor(QSize(side, side), ratio); });
  return request;
}
