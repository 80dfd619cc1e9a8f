#pragma once
// The wide turn: the same turn as the tables of 256 entries (render/form_state.h),
// for a source of any size. The angle tables are the same ones (SinTab and
// CosTab of the form state), and the offset tables are formed by the same
// operations in the same order and rounded the same way (render/offset_tables.cpp),
// but to 32 bits, and each is as long as the source's side. For a source of
// at most 256 pixels a side their entries are those of the 256-entry
// tables, and the wide remap (wide_remap_peer.h) draws the very same bytes.
//
// The tables and the remap's room are sized once per source (SizeFor); a
// frame allocates nothing:
//
//   WideTables tables;
//   tables.SizeFor(source.Width(), source.Height(), source.Stride());
//   ComputeWideTables(tables, state, position);   // state: SinTab, CosTab filled
//   WideRemap(tables, canvas.Handle(), source.Handle(), messages);
//
// A 32-bit source has no padding and a column a pixel: its tables are sized
// with SizeFor(width, height, width), and WideRemapTrueColour draws from
// them (tables sized for the 8-bit source of the same size serve as well:
// their columns past the width are never read).

#include <cstdint>
#include <vector>

#include "wide_walk_room.h"

namespace wide_peer {

struct WideTables {
  // For a source of `width` x `height` pixels whose rows take `byteColumns`
  // bytes (its stride): every entry 0, AngleIdx 0. The remap reads ColX and
  // ColY for every byte column, and the entries past the last pixel column
  // stay 0, as those of the 256-entry tables do.
  void SizeFor(int32_t width, int32_t height, int32_t byteColumns);

  int32_t width = 0;  // the source's size the tables are for
  int32_t height = 0;
  uint8_t AngleIdx = 0;       // angle index of the frame computed last
  std::vector<int32_t> ColX;  // per source byte column: sine term of the canvas column
  std::vector<int32_t> ColY;  // per source byte column: cosine term plus centre, of the canvas row
  std::vector<int32_t> RowX;  // per source row: cosine term plus centre, added to the canvas column
  std::vector<int32_t> RowY;  // per source row: sine term, subtracted from the canvas row
  WideWalkRoom room;          // the remap's, for the source's rows
};

}  // namespace wide_peer
