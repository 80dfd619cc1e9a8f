#include "turn_placement.h"

#include <algorithm>
#include <cmath>

#include "shear_plan.h"

namespace {

struct TurningPoint {
  int64_t x;  // doubled
  int64_t y;
};

TurningPoint TurningPointOf(int32_t width, int32_t height) {
  TurningPoint point{width, height};
  if (width % 2 != height % 2) {
    // The even side's centre, a corner's coordinate, half a pixel back.
    if (width % 2 == 0) {
      point.x -= 1;
    } else {
      point.y -= 1;
    }
  }
  return point;
}

}  // namespace

TurnCanvasSize CanvasForTurn(int32_t width, int32_t height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const TurningPoint point = TurningPointOf(width, height);
  // From the turning point to the farthest pixel corner and to the farthest
  // pixel centre, and the most that a turn strays from the true rotation
  // of either (shear_plan.h), gives the farthest canvas pixel centre a turn
  // writes, from the canvas's centre.
  const double cornerX = static_cast<double>(std::max(point.x, 2 * int64_t{width} - point.x)) / 2;
  const double cornerY = static_cast<double>(std::max(point.y, 2 * int64_t{height} - point.y)) / 2;
  const double corner = std::hypot(cornerX, cornerY);
  const double centre = std::hypot(cornerX - 0.5, cornerY - 0.5);
  const double reach = std::max(centre + kExactTurnStray, corner + kFilteredTurnStray);
  // The canvas's pixel centres lie at whole distances from the centre of
  // an odd side, at whole ones and a half from that of an even side.
  const bool odd = point.x % 2 != 0;
  const double farthest = odd ? std::floor(reach) : std::floor(reach - 0.5) + 0.5;
  const auto side = static_cast<int32_t>(std::lround(2 * farthest + 1));
  return {side, side};
}

TurnPlacement TurnPlacement::Centred(int32_t pictureWidth, int32_t pictureHeight, int32_t canvasWidth,
                                     int32_t canvasHeight) {
  pictureWidth = std::max(pictureWidth, 1);
  pictureHeight = std::max(pictureHeight, 1);
  const TurningPoint point = TurningPointOf(pictureWidth, pictureHeight);
  const int64_t kind = point.x % 2;  // 1: a pixel's centre, 0: a corner
  int64_t x = canvasWidth;
  int64_t y = canvasHeight;
  if ((x & 1) != kind) x -= 1;
  if ((y & 1) != kind) y -= 1;
  return {pictureWidth, pictureHeight, point.x, point.y, x, y};
}
