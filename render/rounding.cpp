#include "rounding.h"

#include <cmath>

int16_t RoundToInt16(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) throw Overflow("overflow");
  return static_cast<int16_t>(rounded);
}
