/*
 * Precomputes the sines and cosines that SpansOf looks up by AngleIdx.
 */
#include "angle_tables.h"

#include <cmath>

void FillAngleTables(FormState& state) {
  for (int k = 0; k < kTableSize; ++k) {
    // Entry 64 gives about 1.577, just past a quarter turn.
    const double angle = (static_cast<double>(k) / 255.0) * 6.283185;  // division first
    state.SinTab[static_cast<size_t>(k)] = std::sin(angle);
    state.CosTab[static_cast<size_t>(k)] = std::cos(angle);
  }
}
