/*
 * Scales an image between two format conversions.
 */
#include "photo_scaling.h"

#include <QImage>

QImage ScaledSmoothly(const QImage& image, const QSize& size) {
  // Stretches to exactly `size`; callers keep the aspect.
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
      .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}
