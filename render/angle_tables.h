#pragma once
#include "form_state.h"

// Fills SinTab and CosTab once at start: entry k holds the sine and cosine of
// (k / 255) * 6.283185. The divisor is 255 and the factor the decimal 6.283185,
// not 2*pi, so entry 255 falls 3.07e-7 short of a full turn.
void FillAngleTables(FormState& state);
