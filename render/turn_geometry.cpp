#include "turn_geometry.h"

#include <algorithm>
#include <cmath>

#include "form_state.h"

namespace {

double HalfDiagonal(int width, int height) { return std::hypot(static_cast<double>(width), static_cast<double>(height)) / 2.0; }

// At rest, a side whose last index is an odd multiple of 3 folds two lines.
bool FoldsAtRest(int side) { return (side - 1) % 6 == 3; }

// A row of `side` 8-bit pixels, padded to 4 bytes, takes an odd number of
// 4-byte words.
bool OddWords(int side) { return ((side + 3) / 4) % 2 == 1; }

int SourceSide(int width, int height, bool wide) {
  const double r = HalfDiagonal(width, height);
  const int last = static_cast<int>(std::ceil(1.5 * (r + 1.0)));
  int side = std::max({width, height, last + 1});
  while (FoldsAtRest(side) || (wide && !OddWords(side))) ++side;
  return side;
}

int CanvasSide(int sourceSide, int width, int height, bool wide) {
  const double centre = (sourceSide - 1) / 1.5;
  int side = static_cast<int>(std::ceil(centre + HalfDiagonal(width, height) + 3.0));
  while (wide && !OddWords(side)) ++side;
  return side;
}

}  // namespace

TurnGeometry FitTurn(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  TurnGeometry fit{width, height, SourceSide(width, height, false), 0};
  if (fit.sourceSide > kTableSize) {
    // The longer side from the largest that may fit down; the shorter one
    // keeps the aspect, rounded, and at least 1.
    const bool wide = width >= height;
    const int longer = wide ? width : height;
    const int shorter = wide ? height : width;
    for (int side = std::min(longer, kTableSize); side >= 1; --side) {
      const int other = std::max(1, static_cast<int>(std::lround(static_cast<double>(shorter) * side / longer)));
      fit.width = wide ? side : other;
      fit.height = wide ? other : side;
      fit.sourceSide = SourceSide(fit.width, fit.height, false);
      if (fit.sourceSide <= kTableSize) break;
    }
  }
  fit.canvasSide = CanvasSide(fit.sourceSide, fit.width, fit.height, false);
  return fit;
}

TurnGeometry FitWideTurn(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int sourceSide = SourceSide(width, height, true);
  return {width, height, sourceSide, CanvasSide(sourceSide, width, height, true)};
}
