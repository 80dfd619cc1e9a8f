#include "bench_pictures.h"

const std::vector<BenchCase>& BenchCases() {
  static const std::vector<BenchCase> cases = {
      {"150_into_200", 150, 200},
      {"256_into_384", 256, 384},
  };
  return cases;
}

BenchPictures MakeBenchPictures(const BenchCase& which) {
  BenchPictures pictures;
  const int32_t size = which.sourceSize;
  pictures.source = Picture::Create(size, size, 8);
  pictures.canvas = Picture::Create(which.canvasSize, which.canvasSize, 8);

  // A disc of rings and spokes in 2..255, so that neighbouring pixels
  // differ; outside it (and in the row padding) a checker of 0 and 1.
  Picture& source = *pictures.source;
  const int64_t radius = size / 2 - 1;
  const int64_t centre = size / 2;
  for (int32_t row = 0; row < source.Height(); ++row) {
    uint8_t* line = source.Row(row);
    for (int32_t column = 0; column < source.Stride(); ++column) {
      const int64_t dx = column - centre;
      const int64_t dy = row - centre;
      const bool inside = column < size && dx * dx + dy * dy <= radius * radius;
      if (!inside) {
        line[column] = static_cast<uint8_t>((row + column) & 1);
        continue;
      }
      int64_t shade = (dx * 7 + dy * 13 + (dx * dx + dy * dy) / 9) % 254;
      if (shade < 0) shade += 254;
      line[column] = static_cast<uint8_t>(2 + shade);
    }
  }
  Picture::Palette& colours = pictures.canvas->Colors();
  for (uint32_t k = 0; k < 256; ++k) colours[k] = 0xFF000000u | (k << 16) | ((255 - k) << 8) | (k * 7 & 0xFF);
  return pictures;
}
