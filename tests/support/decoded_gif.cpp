/*
 * Reads a GIF held in memory through QImageReader, frame by frame with the delays, and works out
 * the pixel a palette index should show as, in the same form, so that the two can be compared
 * directly.
 */
#include "decoded_gif.h"

#include <QBuffer>
#include <QImageReader>

DecodedGif DecodeWithQt(const QByteArray& bytes) {
  DecodedGif decoded;
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return decoded;
  QImageReader reader(&buffer, "gif");
  const int count = reader.imageCount();
  decoded.loopCount = reader.loopCount();
  for (int n = 0; n < count; ++n) {
    QImage frame;
    // `ok` is still false here: a file that breaks part-way keeps its earlier frames but does not
    // count as decoded.
    if (!reader.read(&frame)) return decoded;
    // Every fully transparent pixel is 0, whatever colour a reader leaves in it.
    QImage shown = frame.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
      for (int x = 0; x < shown.width(); ++x) {
        if (qAlpha(row[x]) == 0) row[x] = 0;
      }
    }
    decoded.frames.push_back(shown);
    decoded.delaysMs.push_back(reader.nextImageDelay());
  }
  decoded.ok = count > 0;
  return decoded;
}

uint32_t ShownColour(const uint32_t* palette, uint8_t index, bool transparentBackground) {
  if (transparentBackground && index == 0) return 0;
  return palette[index] | 0xFF000000u;
}
