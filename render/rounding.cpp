/*
 * Rounds first and checks the range afterwards, so 32767.4 passes and 32767.5 throws.
 */
#include "rounding.h"

#include <cmath>

int16_t RoundToInt16(double value) {
  const double rounded = std::nearbyint(value);
  // NaN fails both comparisons, so the negated test throws for it too.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) throw Overflow("overflow");
  return static_cast<int16_t>(rounded);
}

int32_t RoundToInt32(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) throw Overflow("overflow");
  return static_cast<int32_t>(rounded);
}
