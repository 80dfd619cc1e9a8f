/*
 * Paints the wheel from one set of shapes at whatever pixel size is asked for. The painter is
 * first set to wheel units with the origin in the middle; the wood, the hub and the pin then go on
 * in that order, later parts covering earlier ones.
 */
#include "wheel_paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "wheel_shapes.h"

namespace {

QColor Colour(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb)); }

// The gradient's end points are in wheel units, not relative to each shape, so the shading runs
// across the whole part instead of starting again on every spoke or grip.
QBrush GradientBrush(WheelShape::Part part) {
  const WheelGradient g = WheelGradientOf(part);
  QLinearGradient gradient(g.from.x, g.from.y, g.to.x, g.to.y);
  gradient.setColorAt(0, Colour(g.light));
  gradient.setColorAt(1, Colour(g.dark));
  return gradient;
}

void Draw(QPainter& painter, const WheelShape& shape) {
  switch (shape.kind) {
    case WheelShape::Kind::Disc:
      painter.drawEllipse(QPointF(shape.centre.x, shape.centre.y), shape.radius, shape.radius);
      break;
    case WheelShape::Kind::Ring: {
      QPainterPath ring;
      // Points inside the inner circle lie within both ellipses, an even count, so they stay
      // unfilled and the ring keeps its hole.
      ring.setFillRule(Qt::OddEvenFill);
      ring.addEllipse(QPointF(shape.centre.x, shape.centre.y), shape.radius, shape.radius);
      ring.addEllipse(QPointF(shape.centre.x, shape.centre.y), shape.inner, shape.inner);
      painter.drawPath(ring);
      break;
    }
    case WheelShape::Kind::Polygon: {
      QPolygonF polygon;
      for (const WheelPoint& p : shape.corners) polygon << QPointF(p.x, p.y);
      painter.drawPolygon(polygon);
      break;
    }
  }
}

// Every shape of `part`: with the outline first when `outline` is set, then
// filled with `brush`; in the same order as the SVG's groups.
void DrawPart(QPainter& painter, const std::vector<WheelShape>& shapes, WheelShape::Part part, bool outline,
              const QBrush& brush) {
  // All outlines go down before any fill, so where shapes of a part overlap the fills hide the
  // lines between them. The pen straddles each edge, which leaves about half its width showing
  // outside the fill.
  if (outline) {
    QPen pen(Colour(kWheelOutline), kWheelOutlineWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Colour(kWheelOutline));
    for (const WheelShape& shape : shapes) {
      if (shape.part == part) Draw(painter, shape);
    }
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  for (const WheelShape& shape : shapes) {
    if (shape.part == part) Draw(painter, shape);
  }
}

}  // namespace

QImage PaintWheel(int size) {
  using Part = WheelShape::Part;
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Together with the translation below, this maps -kWheelExtent to pixel 0 and +kWheelExtent to
  // the full size on both axes.
  painter.scale(size / (2 * kWheelExtent), size / (2 * kWheelExtent));
  painter.translate(kWheelExtent, kWheelExtent);
  const std::vector<WheelShape> shapes = WheelShapes();
  DrawPart(painter, shapes, Part::Wood, true, GradientBrush(Part::Wood));
  DrawPart(painter, shapes, Part::Hub, true, GradientBrush(Part::Hub));
  DrawPart(painter, shapes, Part::Pin, false, Colour(kWheelPin));
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}
