#include "turn_geometry.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "form_state.h"

namespace {

double HalfDiagonal(int width, int height) {
  return std::hypot(static_cast<double>(width), static_cast<double>(height)) / 2.0;
}

// At rest, a side whose last index is an odd multiple of 3 folds two lines.
bool FoldsAtRest(int side) { return (side - 1) % 6 == 3; }

int SourceSide(int width, int height) {
  const double r = HalfDiagonal(width, height);
  const int last = static_cast<int>(std::ceil(1.5 * (r + 1.0)));
  int side = std::max({width, height, last + 1});
  while (FoldsAtRest(side)) ++side;
  return side;
}

// The most of `rows` canvas rows, `stride` bytes apart, whose bytes in one
// column lie in lines of the same set of a cache with `sets` sets of 64-byte
// lines.
int LinesPerSet(int stride, int rows, int sets) {
  std::vector<int> lines(static_cast<size_t>(sets), 0);
  int most = 0;
  for (int row = 0; row < rows; ++row) {
    const auto set = static_cast<size_t>((int64_t{row} * stride / 64) % sets);
    most = std::max(most, ++lines[set]);
  }
  return most;
}

// Whether the lines a column of the source, turned on its side, writes down
// a canvas of this side spread over the sets of a first-level cache (64
// sets) and of a second-level one (2048): never more to a set than 8 (the
// ways of the smaller such caches) or than an even share and one.
bool SpreadsOverTheCaches(int side, int rows) {
  const int stride = (side + 3) / 4 * 4;
  for (const int sets : {64, 2048}) {
    if (LinesPerSet(stride, rows, sets) > std::max(8, (rows + sets - 1) / sets + 1)) return false;
  }
  return true;
}

int CanvasSide(int sourceSide, int width, int height, bool wide) {
  const double centre = (sourceSide - 1) / 1.5;
  int side = static_cast<int>(std::ceil(centre + HalfDiagonal(width, height) + 3.0));
  // Less than one side further on average, and at most 44 for the pictures
  // of up to 4096 pixels a side; past 64 the side is taken as it stands.
  for (int tries = 0; wide && tries < 64 && !SpreadsOverTheCaches(side, sourceSide); ++tries) ++side;
  return side;
}

// The picture's size with `longer` pixels on its longer side, keeping its
// aspect: the shorter side rounded, and at least 1.
TurnGeometry ScaledTo(int width, int height, int longer) {
  const bool wide = width >= height;
  const double shorter = wide ? height : width;
  const int other = std::max(1, static_cast<int>(std::lround(shorter * longer / (wide ? width : height))));
  return {wide ? longer : other, wide ? other : longer, 0, 0};
}

}  // namespace

TurnGeometry FitTurn(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  TurnGeometry fit{width, height, SourceSide(width, height), 0};
  if (fit.sourceSide > kTableSize) {
    // The longer side from the largest that may fit down.
    for (int side = std::min(std::max(width, height), kTableSize); side >= 1; --side) {
      const TurnGeometry scaled = ScaledTo(width, height, side);
      fit.width = scaled.width;
      fit.height = scaled.height;
      fit.sourceSide = SourceSide(fit.width, fit.height);
      if (fit.sourceSide <= kTableSize) break;
    }
  }
  fit.canvasSide = CanvasSide(fit.sourceSide, fit.width, fit.height, false);
  return fit;
}

TurnGeometry FitWideTurn(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int sourceSide = SourceSide(width, height);
  return {width, height, sourceSide, CanvasSide(sourceSide, width, height, true)};
}

TurnGeometry FitWideTurnAt(int width, int height, int longerSide) {
  const TurnGeometry scaled = ScaledTo(std::max(width, 1), std::max(height, 1), std::max(longerSide, 1));
  return FitWideTurn(scaled.width, scaled.height);
}

TurnGeometry FitWideTurnWithin(int width, int height, int canvasSide) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const TurnGeometry own = FitWideTurn(width, height);
  if (own.canvasSide <= canvasSide) return own;
  // The canvas grows with the longer side, but not strictly (the side the
  // caches ask for adds a few pixels here and there), so the search keeps
  // a size known to fit, and checks each one it takes.
  int fits = 1;
  TurnGeometry best = FitWideTurnAt(width, height, 1);
  int tooLarge = std::max(width, height);
  while (tooLarge - fits > 1) {
    const int side = fits + (tooLarge - fits) / 2;
    const TurnGeometry fit = FitWideTurnAt(width, height, side);
    if (fit.canvasSide <= canvasSide) {
      fits = side;
      best = fit;
    } else {
      tooLarge = side;
    }
  }
  return best;
}

namespace {

// The turn's centre, c = L / 1.5, for a source of this side.
double CentreOf(int sourceSide) { return (sourceSide - 1) / 1.5; }

// Whether a turn about `centre` of a picture of half diagonal `r` stays on
// a canvas of `width` x `height` (the bounds of the header, on each edge).
bool StaysOn(double centre, double r, int width, int height) {
  return centre - r - 1.0 >= 0.0 && centre + r + 2.0 <= width - 1 && centre + r + 1.0 <= height - 1;
}

}  // namespace

TurnGeometry WideTurnOnCanvas(int width, int height, int canvasWidth, int canvasHeight) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const double r = HalfDiagonal(width, height);
  const double sought = (canvasWidth + canvasHeight - 3) / 4.0;
  // Where along the diagonal the turn stays on the canvas; when it cannot,
  // the centre sought.
  const double least = r + 1.0;
  const double most = std::min(canvasWidth - 3.0 - r, canvasHeight - 2.0 - r);
  const double centre = least <= most ? std::clamp(sought, least, most) : sought;
  // Of the two whole numbers either side of 1.5 centre, those that do not
  // fold: the one on which the turn fits; of two that both fit or both do
  // not, the one whose side leaves the picture's middle on the source's (the
  // same parity as the picture's sides, where those have one), or else the
  // nearer.
  const double exact = 1.5 * centre;
  const auto Rank = [&](int side) {
    const TurnGeometry fit{width, height, side, 0};
    const int middle = ((side - width) % 2 == 0) + ((side - height) % 2 == 0);
    return std::make_tuple(TurnFitsCanvas(fit, canvasWidth, canvasHeight), middle, -std::abs(side - 1 - exact));
  };
  TurnGeometry best;
  for (const int last : {static_cast<int>(std::floor(exact)), static_cast<int>(std::floor(exact)) + 1}) {
    if (last < 0 || FoldsAtRest(last + 1)) continue;
    if (best.sourceSide == 0 || Rank(last + 1) > Rank(best.sourceSide)) best = {width, height, last + 1, 0};
  }
  return best;
}

bool TurnFitsCanvas(const TurnGeometry& fit, int canvasWidth, int canvasHeight) {
  return std::max(fit.width, fit.height) <= fit.sourceSide &&
         StaysOn(CentreOf(fit.sourceSide), HalfDiagonal(fit.width, fit.height), canvasWidth, canvasHeight);
}

TurnGeometry FitWideTurnOnCanvas(int width, int height, int canvasWidth, int canvasHeight) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // The longer side from the picture's own down; no more than a few
  // thousand sizes, each tried in a few steps.
  for (int side = std::max(width, height); side > 1; --side) {
    const TurnGeometry scaled = ScaledTo(width, height, side);
    const TurnGeometry fit = WideTurnOnCanvas(scaled.width, scaled.height, canvasWidth, canvasHeight);
    if (TurnFitsCanvas(fit, canvasWidth, canvasHeight)) return fit;
  }
  return WideTurnOnCanvas(1, 1, canvasWidth, canvasHeight);
}
