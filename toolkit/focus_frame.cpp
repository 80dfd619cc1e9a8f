/*
 * Draws a focus mark, either through the widget's style or as a region filled in a colour chosen
 * by measured contrast. DrawFocusBand takes its colour from FocusMarkColour, which tests
 * candidates with ContrastRatio, itself built on RelativeLuminance. No state is kept between
 * calls.
 */
#include "focus_frame.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

void DrawFocusFrame(QPainter& painter, const QWidget& widget, const QRect& around) {
  if (!widget.hasFocus()) return;
  QStyleOptionFocusRect option;
  option.initFrom(&widget);
  option.rect = around;
  option.backgroundColor = widget.palette().color(widget.backgroundRole());
  widget.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &widget);
}

void DrawFocusBand(QPainter& painter, const QWidget& widget, const QRegion& band) {
  if (!widget.hasFocus() || !widget.window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
  // A widget without a parent is measured against its own background.
  const QWidget& ground = widget.parentWidget() != nullptr ? *widget.parentWidget() : widget;
  const QColor colour = FocusMarkColour(widget.palette(), ground.palette().color(ground.backgroundRole()));
  painter.save();
  // A frame's bounding rectangle also covers its middle, so without this clip the fill would paint
  // over the contents.
  painter.setClipRegion(band);
  painter.fillRect(band.boundingRect(), colour);
  painter.restore();
}

QColor FocusMarkColour(const QPalette& palette, const QColor& background) {
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::WindowText}) {
    const QColor colour = palette.color(role);
    if (ContrastRatio(colour, background) >= kFocusMarkContrast) return colour;
  }
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  // On #777777 black gives about 4.69 and white 4.48, so black is taken.
  return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

double RelativeLuminance(const QColor& colour) {
  const auto linear = [](double channel) {
    // Undoes the sRGB curve: 0x76, about 0.463 of full, becomes about 0.181.
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = colour.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
