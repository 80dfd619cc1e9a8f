/*
 * Draws a synthetic disc into a new 8-bit source and gives a new canvas its palette, either at the
 * sizes of a fixed case or at those FitWideTurn works out. Only the source gets pixels here; the
 * canvas gets colours alone.
 */
#include "bench_pictures.h"

#include "turn_geometry.h"

namespace {

// A disc of rings and spokes in 2..255 of `size` pixels across, its
// top-left corner at (left, top), so that neighbouring pixels differ;
// outside it (and in the row padding) a checker of 0 and 1.
void DrawDisc(Picture& source, int32_t size, int32_t left, int32_t top) {
  const int64_t radius = size / 2 - 1;
  const int64_t centre = size / 2;
  for (int32_t row = 0; row < source.Height(); ++row) {
    uint8_t* line = source.Row(row);
    for (int32_t column = 0; column < source.Stride(); ++column) {
      const int64_t dx = column - left - centre;
      const int64_t dy = row - top - centre;
      const bool inside = column < source.Width() && dx * dx + dy * dy <= radius * radius;
      if (!inside) {
        line[column] = static_cast<uint8_t>((row + column) & 1);
        continue;
      }
      // The remainder takes the sign of the sum, so negatives are lifted by 254 to land in 0..253.
      // At dx = -10, dy = 0: -70 + 11 = -59, then 195, stored as 197.
      int64_t shade = (dx * 7 + dy * 13 + (dx * dx + dy * dy) / 9) % 254;
      if (shade < 0) shade += 254;
      line[column] = static_cast<uint8_t>(2 + shade);
    }
  }
}

void FillPalette(Picture& canvas) {
  Picture::Palette& colours = canvas.Colors();
  // Red climbs as green falls, so no two entries match; entry 10 is 0xFF0AF546.
  for (uint32_t k = 0; k < 256; ++k) colours[k] = 0xFF000000u | (k << 16) | ((255 - k) << 8) | (k * 7 & 0xFF);
}

}  // namespace

const std::vector<BenchCase>& BenchCases() {
  // Static, because the frame benchmarks keep references to the entries until they run. The
  // largest case must stay last: the wide rows take it with back().
  static const std::vector<BenchCase> cases = {
      {"150_into_200", 150, 200},
      {"256_into_384", 256, 384},
  };
  return cases;
}

BenchPictures MakeBenchPictures(const BenchCase& which) {
  BenchPictures pictures;
  pictures.source = Picture::Create(which.sourceSize, which.sourceSize, 8);
  pictures.canvas = Picture::Create(which.canvasSize, which.canvasSize, 8);
  DrawDisc(*pictures.source, which.sourceSize, 0, 0);
  FillPalette(*pictures.canvas);
  return pictures;
}

BenchPictures MakeWidePictures(int32_t side, int32_t canvasSide) {
  const TurnGeometry fit = FitWideTurn(side, side);
  BenchPictures pictures;
  pictures.source = Picture::Create(fit.sourceSide, fit.sourceSide, 8);
  const int32_t canvas = canvasSide > 0 ? canvasSide : fit.canvasSide;
  pictures.canvas = Picture::Create(canvas, canvas, 8);
  const int32_t margin = (fit.sourceSide - side) / 2;
  DrawDisc(*pictures.source, side, margin, margin);
  FillPalette(*pictures.canvas);
  return pictures;
}
