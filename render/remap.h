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
#include "wide_tables.h"

void DoImagePro(const FormState& state, uint32_t canvasHandle, uint32_t sourceHandle, MessageBox& messages);

// The same frame from the wide tables (wide_tables.h), computed for this
// source by ComputeWideTables: the same refusal, clear, walk and writes,
// with targets formed from 32-bit entries (canvas offsets in 64 bits), so
// that a source and canvas of any size are drawn whole. Its walk works in
// the tables' room, so it allocates nothing either. For a source of at most
// 256 pixels a side it draws exactly what DoImagePro draws from the
// 256-entry tables.
//
// A source with many rows is walked band by band of canvas rows, each band
// taking the writes that land in it in the walk's order, so that the canvas
// lines a column crossing the canvas's rows writes stay in the first-level
// cache (remap.cpp says how; docs/PERFORMANCE.md gives the figures). The
// bytes are the same either way; `bands` says where and how wide.
struct CanvasBands {
  int64_t fromSourceRows;  // a source with more rows than this is walked in bands
  int32_t rows;            // canvas rows of a band, at least 1
};
// Up to 1280 rows one walk costs no more (a 1024-pixel picture's 1089
// rows); at 2048 bands of 256 rows take a fifth off the frame.
inline constexpr CanvasBands kCanvasBands{1280, 256};

void WideRemap(WideTables& tables, uint32_t canvasHandle, uint32_t sourceHandle, MessageBox& messages,
               CanvasBands bands = kCanvasBands);

// The same frame on 32-bit pixels, for a true-colour source and canvas:
// the same tables, the same walk, the same two writes of every pixel of the
// source to canvas pixels (x, y) and (x + 1, y), only inside the canvas, the
// last write winning. A pixel is a 32-bit word, 0xAARRGGBB (picture.h),
// copied unchanged, and a pixel whose alpha is 0 is background: it is not
// copied, as source bytes 0 and 1 are not in the 8-bit turn. The
// canvas is cleared to 0, transparent black. Columns are pixel columns (a
// 32-bit row has no padding), so for tables sized with the source's width
// each canvas pixel receives the writes that the same canvas byte receives
// in the 8-bit turn of a source of the same size: the frame's geometry is
// the 8-bit frame's, pixel for pixel.
//
// Unless both bitmaps are 32 bits per pixel it returns false and leaves
// the canvas untouched (no message: the program never asks it to; a canvas
// given by the user reaches only the 8-bit turn, which refuses it aloud).
// It allocates nothing.
bool WideRemapTrueColour(WideTables& tables, uint32_t canvasHandle, uint32_t sourceHandle,
                         CanvasBands bands = kCanvasBands);
