#pragma once
// Where the window's controls go and which font their captions take, worked
// out in one place. The design is in twips (twips.h): each control's
// rectangle comes from the table in main_window_layout.cpp at the screen's logical
// dpi, and the window's inner area, which is also its smallest size, holds
// them all.
//
// The label's and the button's captions take the toolkit's default family
// at the size, from the default size down to kSmallestPointSize in half
// points, at which they fit their boxes: the default when it fits, else the
// size one measurement of the caption at the default size gives, checked
// and made half a point smaller while the check fails (FitCaptions). The
// label's text ends where the button begins (the button lies over the
// label's right end), so no glyph of it lies under the button. When even the
// smallest size leaves the label's lines taller than its box, the label
// grows downward and the window with it (WithCaptions).
//
// The geometry needs no font; the captions are fitted apart from it, since
// the first measurement of any text loads the toolkit's fonts, which a
// window otherwise does only for its first paint.

#include <functional>

#include <QFont>
#include <QRect>
#include <QSize>

class QLabel;
class QPushButton;
class QScrollBar;
class QWidget;

// Below this a caption no longer reads well.
inline constexpr double kSmallestPointSize = 7.0;

struct MainWindowLayout {
  QSize inner;  // the window's inner area
  QRect sweepButton;
  QRect angleSlider;
  QRect pictureBox;
  QRect sourceBox;
  QRect creditLabel;
  // The width of the label's right end that lies under the button: its text
  // area stops short of it.
  int labelUnderButton = 0;
};

// The design at `dpiX` x `dpiY`.
MainWindowLayout LayOutMainWindow(double dpiX, double dpiY);

struct MainWindowCaptions {
  QFont labelFont;
  QFont buttonFont;
  int labelHeight = 0;  // what the label's caption takes in labelFont, beside the button
};

// The fonts for the captions that `label` and `button` hold in `layout`'s
// boxes, measured in the toolkit's default font for each and with the
// button's style for its margins.
MainWindowCaptions FitCaptions(const MainWindowLayout& layout, const QLabel& label, const QPushButton& button);

// `layout` with a label that grows downward where its caption needs more
// than its box, and the window's inner area with it.
MainWindowLayout WithCaptions(MainWindowLayout layout, const MainWindowCaptions& captions);

// What the layout follows of the picture box's size.
enum class Follow {
  // The blocks alone: the shipped canvas keeps the design's places, and one
  // larger than designed grows over the controls below it.
  Blocks,
  // The canvas too: one of one's own is shown whole, the controls under it.
  Canvas,
};

// The layout with a picture box shown `shown` large, in blocks of whole
// device pixels, that the design reckons `unscaled` large (one unit of the
// window a canvas pixel, as at 96 dpi: PictureBox::UnscaledSize).
// - The blocks: the slider, the label and the button move down or up by the
//   height the blocks add to the box or take from it, so that no band opens
//   under the canvas and none of them comes over it, and the window's height
//   follows; a box the window showed whole it still shows whole, with the
//   margin it had right of it. Where the blocks are the scale factor itself
//   (at 96 dpi, at 2 or 3) the two sizes are one and this changes nothing.
// - Follow::Canvas: a box reckoned taller than designed moves them down by
//   as much more (they keep their places under its bottom edge), and the
//   window is wide enough to show the box whole with the design's margin
//   right of it. A box no larger than designed adds nothing to the blocks.
//   In a window wider than designed the slider spans it, as far from its
//   sides as the design has it, the button keeps its distance from the
//   right side, and the label its place at the left.
MainWindowLayout FitToPictureBox(MainWindowLayout layout, QSize unscaled, QSize shown, Follow follow);

// The inner area the design gives the picture box's picture, in units of
// the window: the room a small canvas is shown large in (PictureBox::ShowIn).
QSize PictureRoom(const MainWindowLayout& layout);

// The largest side of a canvas of one's own whose window, laid out around
// it as FitToPictureBox lays it out (Follow::Canvas), fits in `room`, where a
// picture box takes the size `boxFor` gives for a canvas of a given side
// (PictureBox::SizeFor). A room smaller than the design's window counts
// as large as that window. At least 1.
int LargestCanvasSide(const MainWindowLayout& design, QSize room, const std::function<QSize(int side)>& boxFor);

// The window and its five controls.
struct MainWindowControls {
  QWidget* window;
  QPushButton* sweepButton;
  QScrollBar* angleSlider;
  QWidget* pictureBox;
  QWidget* sourceBox;
  QLabel* creditLabel;
};

// Puts each control in its place and sizes the window.
void PlaceControls(const MainWindowLayout& layout, const MainWindowControls& controls);
