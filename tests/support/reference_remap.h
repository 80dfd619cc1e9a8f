#pragma once
// The plainest possible remap, kept as the measure of the real one: the same
// walk written with no cleverness at all, on raw buffers.

#include <cstdint>

#include "form_state.h"

// Clears the canvas and copies every source byte above 1 to canvas
// (x, y) and (x + 1, y), x = ColX[i] + RowX[j], y = ColY[i] - RowY[j],
// byte columns outer and rows inner, each write only inside the canvas.
// Byte columns and rows past 255 have no table entries and are not drawn,
// and neither is a target past 16 bits.
void ReferenceRemap(const FormState& state, uint8_t* canvas, int32_t canvasStride, int32_t canvasRows,
                    const uint8_t* source, int32_t sourceStride, int32_t sourceRows);
