/*
 * Reduces 32-bit pixels to background or opaque colour, and counts distinct colours up to a limit.
 * Counting and sampling share one threshold rule, so a colour found only in pixels below it
 * neither counts nor appears in the samples. Nothing is kept between calls.
 */
#include "picture_sampling.h"

#include <QImage>

namespace {

uint32_t Sampled(QRgb pixel) { return qAlpha(pixel) < kOpaqueAlpha ? 0 : 0xFF000000u | (pixel & 0xFFFFFFu); }

}  // namespace

bool HasMoreColoursThan(const QImage& image, int count) {
  // A set of colours, open addressing in a table four times the count
  // (a power of two); 0 marks an empty slot, so keys carry the opaque alpha.
  size_t size = 1;
  while (size < 4 * static_cast<size_t>(count + 1)) size *= 2;
  // At most count + 1 keys are ever stored, so the table stays at most a quarter full and probing
  // meets an empty slot; a count of 254 gives 1024 slots.
  std::vector<uint32_t> seen(size, 0);
  int found = 0;
  uint32_t last = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const uint32_t key = Sampled(row[x]);
      // Background is not counted, and a run of one colour skips the lookup.
      if (key == 0 || key == last) continue;
      last = key;
      size_t at = (key * 0x9E3779B1u) & (size - 1);
      while (seen[at] != 0 && seen[at] != key) at = (at + 1) & (size - 1);
      if (seen[at] == key) continue;
      seen[at] = key;
      if (++found > count) return true;
    }
  }
  return false;
}

std::vector<uint32_t> SampleForTurn(const QImage& image, const QSize& size) {
  const int width = size.width(), height = size.height();
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (size == image.size()) {
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      uint32_t* to = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
      for (int x = 0; x < width; ++x) to[x] = Sampled(row[x]);
    }
    return pixels;
  }
  for (int y = 0; y < height; ++y) {
    // The centre of row y in integers: 10 rows sampled to 3 take rows 1, 5 and 8. The result stays
    // below the image's height.
    const int from = static_cast<int>((2 * qint64{y} + 1) * image.height() / (2 * qint64{height}));
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(from));
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          Sampled(row[(2 * qint64{x} + 1) * image.width() / (2 * qint64{width})]);
    }
  }
  return pixels;
}
