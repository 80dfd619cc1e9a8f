/*
 * Encodes an image into memory through a QBuffer, dropping whatever was already written when the
 * writer reports a failure.
 */
#include "image_bytes.h"

#include <QBuffer>
#include <QImageWriter>

QByteArray ImageBytes(const QImage& image, const char* format, bool progressive, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(progressive);
  writer.setQuality(quality);
  return writer.write(image) ? bytes : QByteArray();
}
