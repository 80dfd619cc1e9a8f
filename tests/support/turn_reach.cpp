/*
 * Finds the box that a wide turn writes into: it fills the angle tables, derives the wide tables
 * for one position and takes the extremes over the source bytes it draws. Nothing is clipped, so
 * the edges may be negative.
 */
#include "turn_reach.h"

#include <algorithm>

#include "angle_tables.h"
#include "form_state.h"
#include "offset_tables.h"
#include "wide_tables.h"

TurnReach WideTurnReach(const uint8_t* source, int32_t stride, int32_t width, int32_t height, int16_t position) {
  FormState angles;
  FillAngleTables(angles);
  WideTables tables;
  tables.SizeFor(width, height, stride);
  ComputeWideTables(tables, angles, position);
  TurnReach reach;
  for (int32_t i = 0; i < width; ++i) {
    for (int32_t j = 0; j < height; ++j) {
      if (source[static_cast<size_t>(j) * static_cast<size_t>(stride) + static_cast<size_t>(i)] <= 1) continue;
      const int x = tables.ColX[static_cast<size_t>(i)] + tables.RowX[static_cast<size_t>(j)];
      const int y = tables.ColY[static_cast<size_t>(i)] - tables.RowY[static_cast<size_t>(j)];
      if (reach.Empty()) {
        // The first drawn byte sets the box itself, as min and max against the empty box's 0 and
        // -1 would pull it towards the origin.
        reach = {x, y, x + 1, y};
        continue;
      }
      reach.left = std::min(reach.left, x);
      reach.right = std::max(reach.right, x + 1);
      reach.top = std::min(reach.top, y);
      reach.bottom = std::max(reach.bottom, y);
    }
  }
  return reach;
}
