#pragma once
// The table part of a redraw. From the source's size and the slider position
// it sets AngleIdx and fills entries 0..LastX of ColX and ColY and entries
// 0..LastY of RowX and RowY; every other entry keeps what it held. The remap
// then places source pixel (i, j) at canvas column ColX[i] + RowX[j] and
// canvas row ColY[i] - RowY[j].

#include <cstdint>

#include "form_state.h"

// `innerWidth` and `innerHeight` are the source box's inner size in pixels,
// as the toolkit reports it (single precision); `sliderPosition` is the
// slider's signed 16-bit position. Throws Overflow (rounding.h) when a
// rounded value leaves 16 bits, which no source of up to 256 x 256 causes.
void ComputeOffsetTables(FormState& state, float innerWidth, float innerHeight, int16_t sliderPosition);
