/*
 * Turns a picture by three shears one pixel at a time, for 8-bit indexed and 32-bit pictures. Both
 * overloads check the pictures with Fits, build a ShearPlan and hand Walk a callback that copies
 * one pixel. Walk does the geometry and the clipping; the callbacks decide which pixels count as
 * background and leave the canvas as it was there.
 */
#include "reference_turn.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "picture.h"
#include "shear_plan.h"
#include "turn_angle.h"
#include "turn_placement.h"

namespace exact {
namespace {

// The placement must be made for this source's size, since Walk takes its loop bounds and source
// positions from the plan and checks only canvas positions.
bool Fits(const Picture& source, const Picture& canvas, const TurnPlacement& placement, uint16_t bits) {
  return source.BitsPerPixel() == bits && canvas.BitsPerPixel() == bits && source.Bits() != nullptr &&
         canvas.Bits() != nullptr && placement.PictureWidth() == source.Width() &&
         placement.PictureHeight() == source.Height();
}

// A shift of a shear: the real one, rounded as shear_plan.h says.
int64_t Shift(double shift) { return static_cast<int64_t>(std::nearbyint(shift)); }

// Every pixel of the turned source through the three shears, in doubled
// coordinates (U, V) relative to the turning point, to its canvas pixel;
// `draw(sourceColumn, sourceRow, canvasColumn, canvasRow)` for those that
// land inside the canvas.
template <typename Draw>
void Walk(const ShearPlan& plan, int32_t canvasWidth, int32_t canvasHeight, Draw draw) {
  for (int32_t y = 0; y < plan.height; ++y) {
    const int64_t v = 2 * int64_t{y} + 1 - plan.twiceY;
    // v is doubled, so it is halved for the shear and the rounded shift doubled again: a = -0.5
    // and v = 3 give -0.75, rounded to -1, so first = -2. It depends on the row alone.
    const int64_t first = 2 * Shift(plan.a * static_cast<double>(v) / 2);
    for (int32_t x = 0; x < plan.width; ++x) {
      const int64_t u1 = 2 * int64_t{x} + 1 - plan.twiceX + first;
      // Each shear reads the coordinate the previous one moved, so the three cannot be reordered.
      const int64_t v2 = v + 2 * Shift(plan.b * static_cast<double>(u1) / 2);
      const int64_t u3 = u1 + 2 * Shift(plan.a * static_cast<double>(v2) / 2);
      const int64_t column = (u3 + plan.twiceCanvasX - 1) / 2;
      const int64_t row = (v2 + plan.twiceCanvasY - 1) / 2;
      if (column < 0 || row < 0 || column >= canvasWidth || row >= canvasHeight) continue;
      draw(plan.SourceColumn(x, y), plan.SourceRow(x, y), static_cast<int32_t>(column), static_cast<int32_t>(row));
    }
  }
}

}  // namespace
}  // namespace exact

bool ReferenceExactTurn(const Picture& source, const TurnBackground& background, Picture& canvas,
                        const TurnAngle& angle, const TurnPlacement& placement) {
  using namespace exact;
  if (!Fits(source, canvas, placement, 8)) return false;
  const ShearPlan plan(angle, placement);
  Walk(plan, canvas.Width(), canvas.Height(), [&](int32_t x, int32_t y, int32_t column, int32_t row) {
    const uint8_t index = source.Row(y)[x];
    if (!background.test(index)) canvas.Row(row)[column] = index;
  });
  return true;
}

bool ReferenceExactTurn(const Picture& source, Picture& canvas, const TurnAngle& angle,
                        const TurnPlacement& placement) {
  using namespace exact;
  if (!Fits(source, canvas, placement, 32)) return false;
  const ShearPlan plan(angle, placement);
  Walk(plan, canvas.Width(), canvas.Height(), [&](int32_t x, int32_t y, int32_t column, int32_t row) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, source.Row(y) + int64_t{x} * 4, sizeof pixel);
    // Any alpha but 0 replaces the canvas pixel whole, with no blending.
    if ((pixel >> 24) != 0) std::memcpy(canvas.Row(row) + int64_t{column} * 4, &pixel, sizeof pixel);
  });
  return true;
}
