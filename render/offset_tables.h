#pragma once
// The table part of a redraw. From the source's size and the slider position
// it sets AngleIdx and fills entries 0..LastX of ColX and ColY and entries
// 0..LastY of RowX and RowY; every other entry keeps what it held. The remap
// then places source pixel (i, j) at canvas column ColX[i] + RowX[j] and
// canvas row ColY[i] - RowY[j].

#include <cstdint>

#include "form_state.h"
#include "wide_tables.h"

// `innerWidth` and `innerHeight` are the source box's inner size in pixels,
// as the toolkit reports it (single precision); `sliderPosition` is the
// slider's signed 16-bit position. Throws Overflow (rounding.h) when a
// rounded value leaves 16 bits, which no source of up to 256 x 256 causes.
void ComputeOffsetTables(FormState& state, float innerWidth, float innerHeight, int16_t sliderPosition);

// The same for the wide tables, for the source they were sized for, with
// the angle tables of `angles` (filled by FillAngleTables): every entry of
// ColX and ColY up to the last pixel column, of RowX and RowY up to the last
// row, each the value ComputeOffsetTables gives where both fit, rounded to
// 32 bits. Throws Overflow when a rounded value leaves 32 bits, which no
// picture that fits in memory causes.
void ComputeWideTables(WideTables& tables, const FormState& angles, int16_t sliderPosition);
