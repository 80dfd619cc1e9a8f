#include "turn_geometry.h"

#include <algorithm>
#include <cmath>

#include "form_state.h"

namespace {

double HalfDiagonal(int width, int height) { return std::hypot(static_cast<double>(width), static_cast<double>(height)) / 2.0; }

int SourceSide(int width, int height) {
  const double r = HalfDiagonal(width, height);
  const int last = static_cast<int>(std::ceil(1.5 * (r + 1.0)));
  return std::max({width, height, last + 1});
}

int CanvasSide(int sourceSide, int width, int height) {
  const double centre = (sourceSide - 1) / 1.5;
  return static_cast<int>(std::ceil(centre + HalfDiagonal(width, height) + 3.0));
}

}  // namespace

TurnGeometry FitTurn(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  TurnGeometry fit{width, height, SourceSide(width, height), 0};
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
      fit.sourceSide = SourceSide(fit.width, fit.height);
      if (fit.sourceSide <= kTableSize) break;
    }
  }
  fit.canvasSide = CanvasSide(fit.sourceSide, fit.width, fit.height);
  return fit;
}
