#include "main_window_layout.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QTextOption>

#include "picture_box.h"
#include "twips.h"

namespace {

// The window's design, in twips: left, top, width, height of each control
// within the inner area.
struct TwipsBox {
  int left, top, width, height;
};
constexpr int kInnerWidth = 3360;
constexpr int kInnerHeight = 3975;
constexpr TwipsBox kSweepButton{1560, 3490, 1790, 485};
constexpr TwipsBox kAngleSlider{30, 3180, 3060, 300};
constexpr TwipsBox kPictureBox{120, 60, 3060, 3060};
constexpr TwipsBox kSourceBox{120, 75, 3000, 3060};
constexpr TwipsBox kCreditLabel{0, 3510, 1650, 465};

// The caption laid out as a word-wrapping label lays it out, in lines no
// wider than `width`: how many lines, how tall they are together, and
// whether a word had to stick out past the width.
struct Wrapped {
  int lines = 0;
  int height = 0;
  bool overhangs = false;
};

Wrapped Wrap(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  Wrapped wrapped;
  double height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, height));
    height += line.height();
    wrapped.overhangs = wrapped.overhangs || line.naturalTextWidth() > width;
    ++wrapped.lines;
  }
  layout.endLayout();
  wrapped.height = static_cast<int>(std::ceil(height));
  return wrapped;
}

QFont AtPointSize(QFont font, double points) {
  font.setPointSizeF(points);
  return font;
}

// The size for a caption at which `fits` holds, in half points from
// `font`'s own size down to kSmallestPointSize, found from one measurement
// at the default size instead of a font for every size tried: `scale` is how
// much the caption must shrink, by that measurement, to fit its box (the
// widths and heights of text grow with its size). The default size when it
// fits (`scale` at least 1), else the scaled size rounded down to half
// points, checked, and half a point less while the check fails (hinting
// may make a size a little wider than its share); the smallest size when
// none fits. A default already at or below the smallest size is kept as it
// is.
template <typename Fits>
QFont FittedFont(const QFont& font, double scale, Fits fits) {
  const double largest = font.pointSizeF();
  if (largest <= kSmallestPointSize) return font;
  if (scale >= 1.0 && fits(font)) return font;
  const double estimate = std::floor(std::min(scale, 1.0) * largest * 2.0) / 2.0;
  // Halves of a point, which a double holds exactly: the count is exact.
  // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter)
  for (double points = std::min(estimate, largest - 0.5); points > kSmallestPointSize; points -= 0.5) {
    const QFont candidate = AtPointSize(font, points);
    if (fits(candidate)) return candidate;
  }
  return AtPointSize(font, kSmallestPointSize);
}

// How much `caption` in `font` must shrink to fit `width` x `height` in at
// most two lines wrapped at its spaces: the better of one line and of each
// way to break it into two at a run of spaces, each line measured alone.
// (A word-wrapping label breaks at the last space that lets a line fit, and
// so takes two lines wherever any break gives two that fit.)
double LabelScale(const QString& caption, const QFont& font, int width, int height) {
  const QFontMetricsF metrics(font);
  const auto scaleFor = [&](double widest, int lines) {
    return std::min(width / std::max(widest, 1.0), height / (lines * metrics.height()));
  };
  double best = scaleFor(metrics.horizontalAdvance(caption.trimmed()), 1);
  for (qsizetype at = 1; at < caption.size(); ++at) {
    if (caption[at] != ' ' || caption[at - 1] == ' ') continue;
    const double first = metrics.horizontalAdvance(caption.left(at).trimmed());
    const double second = metrics.horizontalAdvance(caption.mid(at).trimmed());
    best = std::max(best, scaleFor(std::max(first, second), 2));
  }
  return best;
}

// The button's caption with the style's margins around it, in `font`, and
// the caption's own size in `text`.
QSize ButtonNeeds(const QPushButton& button, const QFont& font, QSize* text = nullptr) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  option.fontMetrics = QFontMetrics(font);
  const QSize textSize = option.fontMetrics.size(Qt::TextShowMnemonic, option.text);
  if (text != nullptr) *text = textSize;
  return button.style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, &button);
}

}  // namespace

MainWindowLayout LayOutMainWindow(double dpiX, double dpiY) {
  const auto place = [dpiX, dpiY](const TwipsBox& box) {
    return TwipsRect(box.left, box.top, box.width, box.height, dpiX, dpiY);
  };
  MainWindowLayout layout;
  layout.inner = TwipsSize(kInnerWidth, kInnerHeight, dpiX, dpiY);
  layout.sweepButton = place(kSweepButton);
  layout.angleSlider = place(kAngleSlider);
  layout.pictureBox = place(kPictureBox);
  layout.sourceBox = place(kSourceBox);
  layout.creditLabel = place(kCreditLabel);
  layout.labelUnderButton = std::max(0, layout.creditLabel.right() + 1 - layout.sweepButton.left());
  return layout;
}

MainWindowCaptions FitCaptions(const MainWindowLayout& layout, const QLabel& label, const QPushButton& button) {
  MainWindowCaptions captions;
  // The label: its caption in whole lines beside the button. At most two
  // lines, since the caption is one line of title and one of credits.
  const int besideButton = layout.creditLabel.width() - layout.labelUnderButton;
  const QString caption = label.text();
  const int boxHeight = layout.creditLabel.height();
  const QFont labelDefault = QApplication::font(&label);
  captions.labelFont =
      FittedFont(labelDefault, LabelScale(caption, labelDefault, besideButton, boxHeight), [&](const QFont& font) {
        const Wrapped wrapped = Wrap(caption, font, besideButton);
        return wrapped.lines <= 2 && !wrapped.overhangs && wrapped.height <= boxHeight;
      });
  captions.labelHeight = Wrap(caption, captions.labelFont, besideButton).height;

  // The button: its caption with the style's margins around it, which do
  // not shrink with the caption.
  const QFont buttonDefault = QApplication::font(&button);
  QSize text;
  const QSize margins = ButtonNeeds(button, buttonDefault, &text) - text;
  const QSize room = layout.sweepButton.size() - margins;
  const double buttonScale = std::min(static_cast<double>(room.width()) / std::max(text.width(), 1),
                                      static_cast<double>(room.height()) / std::max(text.height(), 1));
  captions.buttonFont = FittedFont(buttonDefault, buttonScale, [&](const QFont& font) {
    const QSize needed = ButtonNeeds(button, font);
    return needed.width() <= layout.sweepButton.width() && needed.height() <= layout.sweepButton.height();
  });
  return captions;
}

MainWindowLayout WithCaptions(MainWindowLayout layout, const MainWindowCaptions& captions) {
  if (captions.labelHeight > layout.creditLabel.height()) {
    layout.creditLabel.setHeight(captions.labelHeight);
    layout.inner.setHeight(std::max(layout.inner.height(), layout.creditLabel.bottom() + 1));
  }
  return layout;
}

MainWindowLayout FitToPictureBox(MainWindowLayout layout, QSize unscaled, QSize shown, Follow follow) {
  const bool canvas = follow == Follow::Canvas;
  const int designWidth = layout.inner.width();
  const int designMargin = designWidth - (layout.pictureBox.right() + 1);
  const int unscaledMargin = designWidth - (layout.pictureBox.x() + unscaled.width());
  const int taller = canvas ? std::max(0, unscaled.height() - layout.pictureBox.height()) : 0;
  const int byBlocks = shown.height() - unscaled.height();
  for (QRect* below : {&layout.angleSlider, &layout.creditLabel, &layout.sweepButton})
    below->translate(0, taller + byBlocks);
  layout.inner.rheight() += taller + byBlocks;
  layout.pictureBox.setSize(shown);
  if (canvas || unscaledMargin >= 0) {
    const int margin = canvas ? designMargin : std::min(designMargin, unscaledMargin);
    layout.inner.setWidth(std::max(layout.inner.width(), layout.pictureBox.right() + 1 + margin));
  }
  if (canvas) {
    // Under a box wider than designed, the slider keeps the design's
    // distances from both sides of the window and the button its distance
    // from the right one; the label stays at the left, and its text area
    // as designed, so the captions fitted once fit whatever comes later.
    const int wider = layout.inner.width() - designWidth;
    layout.angleSlider.setWidth(layout.angleSlider.width() + wider);
    layout.sweepButton.translate(wider, 0);
  }
  return layout;
}

QSize PictureRoom(const MainWindowLayout& layout) {
  return layout.pictureBox.size() - QSize(2 * PictureBox::kFrameWidth, 2 * PictureBox::kFrameWidth);
}

int LargestCanvasSide(const MainWindowLayout& design, QSize room, const std::function<QSize(int side)>& boxFor) {
  const int frame = 2 * PictureBox::kFrameWidth;
  // On a screen too small for the design itself, a canvas that leaves the
  // design as it is fits as well as the design does.
  room = room.expandedTo(design.inner);
  const auto fits = [&](int side) {
    const QSize inner = FitToPictureBox(design, QSize(side + frame, side + frame), boxFor(side), Follow::Canvas).inner;
    return inner.width() <= room.width() && inner.height() <= room.height();
  };
  // The window grows with the canvas in both directions, so the sides that
  // fit run from 1 up to the largest. A canvas pixel takes at least 2/3 of
  // a unit (a block of 1 device pixel at a ratio just under 1.5).
  int fitting = 1;
  int tooLarge = 2 * std::max(room.width(), room.height()) + 2;
  while (tooLarge - fitting > 1) {
    const int side = fitting + (tooLarge - fitting) / 2;
    (fits(side) ? fitting : tooLarge) = side;
  }
  return fitting;
}

void PlaceControls(const MainWindowLayout& layout, const MainWindowControls& controls) {
  // The least size first: a window that held a larger canvas may shrink.
  controls.window->setMinimumSize(layout.inner);
  controls.window->resize(layout.inner);
  controls.sweepButton->setGeometry(layout.sweepButton);
  controls.angleSlider->setGeometry(layout.angleSlider);
  controls.pictureBox->setGeometry(layout.pictureBox);
  controls.sourceBox->setGeometry(layout.sourceBox);
  controls.creditLabel->setGeometry(layout.creditLabel);
  controls.creditLabel->setContentsMargins(0, 0, layout.labelUnderButton, 0);
}
