/*
 * Counts unequal neighbours to the right and below, taking only pairs whose first coordinate has
 * the given parity.
 */
#include "pixel_blocks.h"

int DifferingNeighbours(const QImage& image, int parity) {
  int differing = 0;
  for (int y = 0; y + 1 < image.height(); ++y) {
    for (int x = 0; x + 1 < image.width(); ++x) {
      if (x % 2 == parity) differing += image.pixel(x, y) != image.pixel(x + 1, y);
      if (y % 2 == parity) differing += image.pixel(x, y) != image.pixel(x, y + 1);
    }
  }
  return differing;
}
