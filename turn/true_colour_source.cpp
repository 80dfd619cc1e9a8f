#include "true_colour_source.h"

#include <cstring>

#include <QImage>

namespace {

// Half or more transparent: background, as in the 8-bit source.
constexpr int kOpaqueAlpha = 128;

}  // namespace

std::unique_ptr<Picture> MakeTrueColourSource(const QImage& image, QSize drawn, int sourceSide) {
  if (image.isNull() || drawn.isEmpty() || drawn.width() > sourceSide || drawn.height() > sourceSide) return nullptr;
  QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  if (argb.size() != drawn) argb = argb.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (argb.size() != drawn) return nullptr;  // out of memory on the way
  std::unique_ptr<Picture> source = Picture::Create(sourceSide, sourceSide, 32);
  if (!source) return nullptr;
  const int last = sourceSide - 1;
  const int left = (sourceSide - drawn.width()) / 2;
  const int top = (sourceSide - drawn.height()) / 2;
  // Picture row y becomes source column last - (y + top), read downwards
  // from row last - left: each picture row is written one source column,
  // bottom to top as x rises.
  for (int y = 0; y < drawn.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    uint8_t* const column = source->Bits() + int64_t{last - (y + top)} * 4;
    for (int x = 0; x < drawn.width(); ++x) {
      if (qAlpha(row[x]) < kOpaqueAlpha) continue;
      const uint32_t pixel = 0xFF000000u | (row[x] & 0xFFFFFFu);
      std::memcpy(column + int64_t{last - (x + left)} * source->Stride(), &pixel, sizeof pixel);
    }
  }
  return source;
}
