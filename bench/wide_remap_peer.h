#pragma once
// The peer the benchmarks measure the true turn against: the wide remap
// that turned a picture of one's own before it (each source pixel written
// at its place and one column to the right through rounded tables, the last
// write winning), kept here as the program had it, so that the figures of
// docs/PERFORMANCE.md that set the two side by side stay reproducible. Not
// part of the program.
//
// Its tables and room are sized once per source; a frame allocates nothing:
//
//   WideTables tables;
//   tables.SizeFor(source.Width(), source.Height(), source.Stride());
//   ComputeWideTables(tables, state, position);   // state: SinTab, CosTab filled
//   WideRemap(tables, canvas.Handle(), source.Handle(), messages);

#include <cstdint>

#include "form_state.h"
#include "message_box.h"
#include "wide_tables.h"

namespace wide_peer {

// The offset tables of the 256-entry remap (render/offset_tables.h) formed
// for the source the tables were sized for, with the angle tables of
// `angles` (filled by FillAngleTables), rounded to 32 bits.
void ComputeWideTables(WideTables& tables, const FormState& angles, int16_t sliderPosition);

// A source with many rows is walked band by band of canvas rows, each band
// taking the writes that land in it in the walk's order; the bytes are the
// same either way, `bands` says where and how wide.
struct CanvasBands {
  int64_t fromSourceRows;  // a source with more rows than this is walked in bands
  int32_t rows;            // canvas rows of a band, at least 1
};
inline constexpr CanvasBands kCanvasBands{1280, 256};

// The frame from the wide tables: the canvas (8 bits, else refused with the
// message box) cleared to index 0, and every source byte greater than 1
// copied to canvas (x, y) and (x + 1, y), x = ColX[i] + RowX[j], y = ColY[i]
// - RowY[j], only inside the canvas, the last write winning.
void WideRemap(WideTables& tables, uint32_t canvasHandle, uint32_t sourceHandle, MessageBox& messages,
               CanvasBands bands = kCanvasBands);

// The same on 32-bit pixels (0xAARRGGBB), alpha 0 the background, the canvas
// cleared to 0; false, and nothing touched, unless both are 32 bits.
bool WideRemapTrueColour(WideTables& tables, uint32_t canvasHandle, uint32_t sourceHandle,
                         CanvasBands bands = kCanvasBands);

}  // namespace wide_peer
