/*
 * Builds a spin's indices in rising order and reverses them for clockwise.
 */
#include "spin_positions.h"

#include <algorithm>

std::vector<int16_t> SpinPositions(int step, bool clockwise) {
  std::vector<int16_t> positions;
  // A step of 0 would keep the loop below from ending; it gives an empty list.
  if (!IsSpinStep(step)) return positions;
  for (int index = 1; index <= 255; index += step) positions.push_back(static_cast<int16_t>(index));
  if (clockwise) std::reverse(positions.begin(), positions.end());
  return positions;
}
