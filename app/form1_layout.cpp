#include "form1_layout.h"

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

#include "twips.h"

namespace {

// The window's design, in twips: left, top, width, height of each control
// within the inner area.
struct TwipsBox {
  int left, top, width, height;
};
constexpr int kInnerWidth = 3360;
constexpr int kInnerHeight = 3975;
constexpr TwipsBox kCommand1{1560, 3490, 1790, 485};
constexpr TwipsBox kHScroll1{30, 3180, 3060, 300};
constexpr TwipsBox kPictbox{120, 60, 3060, 3060};
constexpr TwipsBox kPictbuf{120, 75, 3000, 3060};
constexpr TwipsBox kLabel1{0, 3510, 1650, 465};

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

// The largest size, from `font`'s own down to kSmallestPointSize in half
// points, at which `fits` holds; the smallest one when none does. A default
// already at or below the smallest size is kept as it is.
template <typename Fits>
QFont FittedFont(const QFont& font, Fits fits) {
  const double largest = font.pointSizeF();
  for (double points = largest; points > kSmallestPointSize; points -= 0.5) {
    const QFont candidate = AtPointSize(font, points);
    if (fits(candidate)) return candidate;
  }
  return AtPointSize(font, std::min(largest, kSmallestPointSize));
}

}  // namespace

Form1Layout LayOutForm1(double dpiX, double dpiY, const QLabel& label, const QPushButton& button) {
  const auto place = [dpiX, dpiY](const TwipsBox& box) {
    return TwipsRect(box.left, box.top, box.width, box.height, dpiX, dpiY);
  };
  Form1Layout layout;
  layout.inner = TwipsSize(kInnerWidth, kInnerHeight, dpiX, dpiY);
  layout.command1 = place(kCommand1);
  layout.hscroll1 = place(kHScroll1);
  layout.pictbox = place(kPictbox);
  layout.pictbuf = place(kPictbuf);
  layout.label1 = place(kLabel1);
  layout.labelUnderButton = std::max(0, layout.label1.right() + 1 - layout.command1.left());

  // The label: its caption in whole lines beside the button. At most two
  // lines, since the caption is one line of title and one of credits.
  const int besideButton = layout.label1.width() - layout.labelUnderButton;
  const QString caption = label.text();
  const int boxHeight = layout.label1.height();
  layout.labelFont = FittedFont(QApplication::font(&label), [&](const QFont& font) {
    const Wrapped wrapped = Wrap(caption, font, besideButton);
    return wrapped.lines <= 2 && !wrapped.overhangs && wrapped.height <= boxHeight;
  });
  const int labelHeight = Wrap(caption, layout.labelFont, besideButton).height;
  if (labelHeight > boxHeight) {
    layout.label1.setHeight(labelHeight);
    layout.inner.setHeight(std::max(layout.inner.height(), layout.label1.bottom() + 1));
  }

  // The button: its caption with the style's margins around it.
  layout.buttonFont = FittedFont(QApplication::font(&button), [&](const QFont& font) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.fontMetrics = QFontMetrics(font);
    const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, option.text);
    const QSize needed = button.style()->sizeFromContents(QStyle::CT_PushButton, &option, text, &button);
    return needed.width() <= layout.command1.width() && needed.height() <= layout.command1.height();
  });
  return layout;
}

Form1Layout FitToPictbox(Form1Layout layout, QSize unscaled, QSize shown, Follow follow) {
  const bool canvas = follow == Follow::Canvas;
  const int designMargin = layout.inner.width() - (layout.pictbox.right() + 1);
  const int unscaledMargin = layout.inner.width() - (layout.pictbox.x() + unscaled.width());
  const int taller = canvas ? std::max(0, unscaled.height() - layout.pictbox.height()) : 0;
  const int byBlocks = shown.height() - unscaled.height();
  for (QRect* below : {&layout.hscroll1, &layout.label1, &layout.command1}) below->translate(0, taller + byBlocks);
  layout.inner.rheight() += taller + byBlocks;
  layout.pictbox.setSize(shown);
  if (canvas || unscaledMargin >= 0) {
    const int margin = canvas ? designMargin : std::min(designMargin, unscaledMargin);
    layout.inner.setWidth(std::max(layout.inner.width(), layout.pictbox.right() + 1 + margin));
  }
  return layout;
}

void PlaceControls(const Form1Layout& layout, const Form1Controls& controls) {
  // The least size first: a window that held a larger canvas may shrink.
  controls.window->setMinimumSize(layout.inner);
  controls.window->resize(layout.inner);
  controls.command1->setGeometry(layout.command1);
  controls.command1->setFont(layout.buttonFont);
  controls.hscroll1->setGeometry(layout.hscroll1);
  controls.pictbox->setGeometry(layout.pictbox);
  controls.pictbuf->setGeometry(layout.pictbuf);
  controls.label1->setGeometry(layout.label1);
  controls.label1->setFont(layout.labelFont);
  controls.label1->setContentsMargins(0, 0, layout.labelUnderButton, 0);
}
