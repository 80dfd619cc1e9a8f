/*
 * Splits a turn into exact quarter turns and a rest done by three shears. The constructor fixes
 * the shear factors, the turned size and the turning point once; SourceColumn and SourceRow then
 * lead a turned pixel back to the picture, so no turned copy is needed here.
 */
#include "shear_plan.h"

#include <cmath>

// The sides swap for an odd number of quarter turns; quarters is declared first, so it is set
// before width and height read it.
ShearPlan::ShearPlan(const TurnAngle& angle, const TurnPlacement& placement)
    : quarters(angle.QuarterTurns()),
      a(std::tan(angle.Rest() / 2)),
      b(-std::sin(angle.Rest())),
      shears(!angle.IsQuarterTurn()),
      width(quarters % 2 == 0 ? placement.PictureWidth() : placement.PictureHeight()),
      height(quarters % 2 == 0 ? placement.PictureHeight() : placement.PictureWidth()),
      pictureWidth(placement.PictureWidth()),
      pictureHeight(placement.PictureHeight()),
      twiceX(placement.TwicePictureX()),
      twiceY(placement.TwicePictureY()),
      twiceCanvasX(placement.TwiceCanvasX()),
      twiceCanvasY(placement.TwiceCanvasY()) {
  // The turning point after the quarter turns: (u, v) -> (v, -u) each.
  const int64_t x = twiceX;
  const int64_t y = twiceY;
  const int64_t w = 2 * int64_t{pictureWidth};
  const int64_t h = 2 * int64_t{pictureHeight};
  // The cases read the copies, as twiceX is overwritten before twiceY is formed. A 5 x 3 picture
  // turning about doubled (5, 3) gets (3, 10 - 5) = (3, 5) in case 1.
  switch (quarters) {
    case 1:
      twiceX = y;
      twiceY = w - x;
      break;
    case 2:
      twiceX = w - x;
      twiceY = h - y;
      break;
    case 3:
      twiceX = h - y;
      twiceY = x;
      break;
    default:
      break;
  }
}

// Undoes the quarter turns; x and y must lie within width x height, which is not checked. With one
// quarter turn of a 5 x 3 picture, turned pixel (0, 0) reads column 4, row 0.
int32_t ShearPlan::SourceColumn(int32_t x, int32_t y) const {
  switch (quarters) {
    case 1:
      return pictureWidth - 1 - y;
    case 2:
      return pictureWidth - 1 - x;
    case 3:
      return y;
    default:
      return x;
  }
}

int32_t ShearPlan::SourceRow(int32_t x, int32_t y) const {
  switch (quarters) {
    case 1:
      return x;
    case 2:
      return pictureHeight - 1 - y;
    case 3:
      return pictureHeight - 1 - x;
    default:
      return y;
  }
}
