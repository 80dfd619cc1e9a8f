#pragma once
// A copy of render/walk_room.h as the wide remap had it (the room its walk
// works in for one frame, with the index its walk in bands of canvas rows
// finds each column's rows by), for the benchmarks' peer
// (wide_remap_peer.h), in a namespace of its own.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wide_peer {

inline constexpr int32_t kStripColumns = 16;    // source byte columns transposed at once
inline constexpr int32_t kBlockRows = 8;        // source rows tested at once
inline constexpr int32_t kWideStripGroups = 4;  // sets of sixteen columns in the wide remap's strip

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
  int64_t* fromFirstRow;    // per row: its share's canvas index less row 0's
  RowBlock* blocks;         // per block
  uint8_t* strip;           // StripBytes(rows, groups)
  int32_t* firstRowAt;      // a walk in bands of canvas rows: per key of a row's share, the first row reaching it
  std::size_t bandEntries;  // entries of firstRowAt; 0 where the walk has no bands
};

// The room of the wide remap, in memory of its own.
struct WideWalkRoom {
  // For a source of `sourceRows` rows whose rows' shares of the canvas row
  // lie within `shareSpan` of each other (the wide tables': within the
  // source's width).
  void SizeFor(int32_t sourceRows, int32_t shareSpan) {
    rows = sourceRows > 0 ? sourceRows : 0;
    const auto perRow = static_cast<std::size_t>(BlocksFor(rows)) * kBlockRows;
    fromFirstRow.assign(perRow, 0);
    blocks.assign(static_cast<std::size_t>(BlocksFor(rows)), RowBlock{});
    strip.assign(StripBytes(rows, kWideStripGroups), 0);
    // Every share from the least to one past the greatest.
    firstRowAt.assign(static_cast<std::size_t>(shareSpan > 0 ? shareSpan : 0) + 2, 0);
  }

  WalkRoom View() { return {fromFirstRow.data(), blocks.data(), strip.data(), firstRowAt.data(), firstRowAt.size()}; }

  int32_t rows = 0;  // the rows it has room for
  std::vector<int64_t> fromFirstRow;
  std::vector<RowBlock> blocks;
  std::vector<uint8_t> strip;
  std::vector<int32_t> firstRowAt;
};

}  // namespace wide_peer
