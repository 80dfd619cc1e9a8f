#pragma once
// One frame of the turned picture, drawn in place in the canvas's own pixel
// memory.
//
// Both bitmap headers are read through their handles. A canvas that is not 8
// bits per pixel (or whose header cannot be read) is refused with the
// message box and left untouched. Otherwise the canvas is cleared to index 0
// and every source byte greater than 1 (0 and 1 are background) is copied
// unchanged to canvas (x, y) and (x + 1, y), with x = ColX[i] + RowX[j] and
// y = ColY[i] - RowY[j] for source byte column i and row j. Byte columns run
// over the whole stride, padding included; columns are the outer loop, rows
// the inner one; each write lands only inside the canvas, so the last write
// to a byte wins. Nothing that fails leaves the routine.
//
// The walk is the plain one made fast (remap.cpp says how); it draws the same
// bytes as the reference in tests/support for every input. It allocates
// nothing: all it needs lives on the stack for the one call.

#include <cstdint>

#include "form_state.h"
#include "message_box.h"

void RemapFrame(const FormState& state, uint32_t canvasHandle, uint32_t sourceHandle, MessageBox& messages);
