#include "photo.h"

#include <QColor>
#include <QPainter>
#include <cmath>

QImage Photo(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  const QRectF inner(width * 0.05, height * 0.05, width * 0.9, height * 0.9);
  painter.fillRect(inner, QColor(120, 180, 235));
  painter.setBrush(QColor(250, 210, 40));
  painter.drawEllipse(QPointF(inner.right() - width * 0.2, inner.top() + height * 0.25), width * 0.1, width * 0.1);
  painter.setBrush(QColor(60, 150, 70));
  painter.drawEllipse(QPointF(inner.left() + width * 0.3, inner.bottom() + height * 0.1), width * 0.5, height * 0.4);
  painter.setBrush(QColor(200, 30, 40));
  painter.drawRect(QRectF(inner.left() + width * 0.25, inner.top() + height * 0.2, width * 0.15, height * 0.1));
  painter.end();
  return image;
}

bool WritePhoto(const QString& path, int width, int height) { return Photo(width, height).save(path, "PNG"); }

QImage ManyColoursPhoto(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const double ripple = std::sin(x * 0.35) * std::cos(y * 0.29);
      row[x] = qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1),
                    static_cast<int>(std::lround(127.5 + 127 * ripple)));
    }
  }
  return image;
}

bool WriteManyColoursPhoto(const QString& path, int width, int height) {
  return ManyColoursPhoto(width, height).save(path, "PNG");
}
