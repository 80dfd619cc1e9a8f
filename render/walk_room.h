#pragma once
// The room the remap's walk (remap.cpp) works in for one frame: what it forms
// once a frame for each source row and each block of eight rows, and the
// strip, a copy of sixteen source byte columns at a time laid out for the
// walk down each column. The remap keeps it on its stack, so that no frame
// allocates.

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kStripColumns = 16;  // source byte columns transposed at once
inline constexpr int32_t kBlockRows = 8;      // source rows tested at once

// Blocks of eight rows that `rows` source rows take.
constexpr int32_t BlocksFor(int32_t rows) { return rows > 0 ? (rows + kBlockRows - 1) / kBlockRows : 0; }

// The range of the rows' shares of the targets (a canvas column and a canvas
// row) over some rows; empty, it holds no share.
struct ShareRange {
  static constexpr int64_t kNone = int64_t{1} << 40;  // past any share
  int64_t minX = kNone, maxX = -kNone, minY = kNone, maxY = -kNone;

  void Add(int64_t x, int64_t y) {
    minX = x < minX ? x : minX;
    maxX = x > maxX ? x : maxX;
    minY = y < minY ? y : minY;
    maxY = y > maxY ? y : maxY;
  }
};

// Rows 8b to 8b + 7: the canvas index of the share of its first row, and the
// range of its rows' shares.
struct RowBlock {
  int64_t first = 0;
  ShareRange range;
};

// Blocks of eight bytes from one column of a column-major strip to the
// next: odd, so that the same block of neighbouring columns falls into
// different cache sets, however many rows there are.
constexpr int32_t ColumnPitch(int32_t blocks) { return blocks | 1; }

// Bytes of a strip for `rows` source rows and `groups` sets of sixteen
// columns, whichever way it lays them out (the walk's strip says how).
constexpr std::size_t StripBytes(int32_t rows, int32_t groups) {
  return static_cast<std::size_t>(ColumnPitch(BlocksFor(rows))) *
         static_cast<std::size_t>(groups * kStripColumns * kBlockRows);
}

// The room as the walk reaches it, for `rows` rows (whole blocks of them).
struct WalkRoom {
  int64_t* fromFirstRow;  // per row: its share's canvas index less row 0's
  RowBlock* blocks;       // per block
  uint8_t* strip;         // StripBytes(rows, groups)
};
