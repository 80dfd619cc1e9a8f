#include "remap.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "bitmap.h"
#include "instruction_set.h"
#include "memory.h"
#include "pixel_view.h"

// The walk makes the plain walk's stores, in its order: source byte columns
// ascending, rows ascending within each, the left write of a byte before its
// right one, each only inside the canvas, so that where writes meet the later
// one stays. Only the bookkeeping around the stores is batched; what a change
// here must keep:
//
// - No store may be merged with another or moved past one. A pair (v, v) is
//   one 16-bit store only where both of its writes land inside.
// - A write outside the canvas is never made: blocks of rows are stored
//   without a test only when the range of their rows' shares keeps every
//   write inside; any other block tests each write. Canvas positions stay
//   indices until a write is known to land inside.
// - The strip reads the source in blocks of 16 bytes only where they lie
//   inside its memory; bytes past a short strip's columns are never used.
// - Every SSE2 path has a plain one beside it (instruction_set.h) that does
//   the same, and both must pass tests/remap_against_reference_test.cpp,
//   which compares this walk with the plain reference byte for byte.
//
// docs/PERFORMANCE.md tells how the walk came to be this way, with the
// figures and the variants that were tried and dropped.

namespace {

constexpr int32_t kStripColumns = 16;  // source byte columns copied at once
constexpr int32_t kTransposeColumns = 8;  // columns of one half of a transpose
constexpr int32_t kBlockRows = 8;     // rows tested at once
constexpr int32_t kBlocks = kTableSize / kBlockRows;

// A source byte v as the two canvas bytes it writes. Both bytes are equal,
// so byte order plays no part in storing it.
constexpr uint16_t Pair(uint8_t v) { return static_cast<uint16_t>(v * 0x0101u); }

void ClearCanvas(const BITMAP& header) {
  const int64_t bytes = int64_t{header.bmWidthBytes} * header.bmHeight;
  if (bytes > 0) RtlZeroMemory(header.bmBits, static_cast<size_t>(bytes));
}

// Up to sixteen neighbouring source byte columns, eight rows at a time:
// blocks[b][c][k] = byte of column first + c, row 8b + k. From the source's
// last row to the end of its block of eight, and for columns past a short
// strip, the bytes are 0, background. Sixteen rather than eight columns, so
// that each source line is fetched half as often: with rows 256 bytes apart
// all the rows of a strip fall into a few cache sets and evict each other
// before the next strip reads the rest of their lines. A block of two
// neighbouring columns is sixteen bytes in a row, so a strip is written
// with one 16-byte store per two columns and block.
struct Strip {
  alignas(16) uint8_t blocks[kBlocks][kStripColumns][kBlockRows];

  // The eight bytes of column c, rows 8b to 8b + 7.
  const uint8_t* Block(int32_t b, int32_t c) const { return blocks[b][c]; }

  // `count` columns from `first` of a source with `rows` rows of `stride` bytes.
  void Fill(const uint8_t* source, int32_t stride, int32_t first, int32_t count, int32_t rows) {
    // Blocks of eight whole rows straight from the picture, sixteen bytes a
    // row, wherever those bytes lie inside its memory. A short strip reads
    // there a little of a row's padding or of the next row, which no column
    // of the walk uses.
    const ptrdiff_t bytes = ptrdiff_t{rows} * stride;
    int32_t j0 = 0;
    for (; j0 + kBlockRows <= rows && ptrdiff_t{j0 + kBlockRows - 1} * stride + first + kStripColumns <= bytes;
         j0 += kBlockRows) {
      TransposeBlock(source + ptrdiff_t{j0} * stride + first, stride, j0 / kBlockRows);
    }
    // The rest through a copy padded with background: the last rows, and
    // the end of a short strip, which never reads past the picture.
    for (; j0 < rows; j0 += kBlockRows) {
      uint8_t block[kBlockRows][kStripColumns] = {};
      for (int32_t k = 0; k < kBlockRows && j0 + k < rows; ++k) {
        CopyRow(block[k], source + ptrdiff_t{j0 + k} * stride + first, count);
      }
      TransposeBlock(block[0], kStripColumns, j0 / kBlockRows);
    }
  }

 private:
  // `count` bytes, 1 to 16, by at most two fixed-size copies that may
  // overlap: no call into the library for every short row.
  static void CopyRow(uint8_t* to, const uint8_t* from, int32_t count) {
    if (count >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count >= 2) {
      std::memcpy(to, from, 2);
      std::memcpy(to + count - 2, from + count - 2, 2);
    } else {
      to[0] = from[0];
    }
  }

  // Eight rows of sixteen bytes from `block`, `stride` apart, into block b
  // of every column.
  void TransposeBlock(const uint8_t* block, int32_t stride, int32_t b) {
#if RUOTA_SSE2
    // A 16 x 8 byte transpose in three rounds of interleaving: the first
    // round pairs rows, columns 0..7 in the low half and 8..15 in the high
    // one, and each half goes on as an 8 x 8 transpose.
    __m128i r[kBlockRows];
#pragma GCC unroll 8
    for (int32_t k = 0; k < kBlockRows; ++k) {
      r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + ptrdiff_t{k} * stride));
    }
    TransposeHalf(_mm_unpacklo_epi8(r[0], r[1]), _mm_unpacklo_epi8(r[2], r[3]), _mm_unpacklo_epi8(r[4], r[5]),
                  _mm_unpacklo_epi8(r[6], r[7]), 0, b);
    TransposeHalf(_mm_unpackhi_epi8(r[0], r[1]), _mm_unpackhi_epi8(r[2], r[3]), _mm_unpackhi_epi8(r[4], r[5]),
                  _mm_unpackhi_epi8(r[6], r[7]), kTransposeColumns, b);
#else
    for (int32_t k = 0; k < kBlockRows; ++k) {
      for (int32_t c = 0; c < kStripColumns; ++c) blocks[b][c][k] = block[ptrdiff_t{k} * stride + c];
    }
#endif
  }

#if RUOTA_SSE2
  // Rows paired byte by byte (p0: rows 0 and 1, ... p3: rows 6 and 7) for
  // columns c0 .. c0 + 7: rows 0..7 of column c0 + c end up as bytes
  // 8(c % 2) .. 8(c % 2) + 7 of t[c / 2], which is just the layout of two
  // neighbouring columns in a block.
  void TransposeHalf(__m128i p0, __m128i p1, __m128i p2, __m128i p3, int32_t c0, int32_t b) {
    const __m128i q0 = _mm_unpacklo_epi16(p0, p1), q1 = _mm_unpackhi_epi16(p0, p1);
    const __m128i q2 = _mm_unpacklo_epi16(p2, p3), q3 = _mm_unpackhi_epi16(p2, p3);
    _mm_store_si128(reinterpret_cast<__m128i*>(blocks[b][c0 + 0]), _mm_unpacklo_epi32(q0, q2));
    _mm_store_si128(reinterpret_cast<__m128i*>(blocks[b][c0 + 2]), _mm_unpackhi_epi32(q0, q2));
    _mm_store_si128(reinterpret_cast<__m128i*>(blocks[b][c0 + 4]), _mm_unpacklo_epi32(q1, q3));
    _mm_store_si128(reinterpret_cast<__m128i*>(blocks[b][c0 + 6]), _mm_unpackhi_epi32(q1, q3));
  }
#endif
};

// The background rows of a block of eight bytes: bit k set when row k is
// background, and bits 8 to 15 always set, so that the two common cases
// are each one comparison.
constexpr unsigned kAllBackground = 0xFFFFu;
constexpr unsigned kNoBackground = 0xFF00u;

inline unsigned BackgroundRows(const uint8_t* bytes) {
#if RUOTA_SSE2
  // A byte v is at most 1 exactly when v - 1, saturated at 0, is 0. The
  // upper eight bytes of the load are 0, background.
  const __m128i values = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
  const __m128i background = _mm_cmpeq_epi8(_mm_subs_epu8(values, _mm_set1_epi8(1)), _mm_setzero_si128());
  return static_cast<unsigned>(_mm_movemask_epi8(background));
#else
  unsigned rows = kNoBackground;
  for (int k = 0; k < kBlockRows; ++k) rows |= (bytes[k] <= 1 ? 1u : 0u) << k;
  return rows;
#endif
}

// The foreground rows of a block from its background rows: bit k for row k.
inline unsigned ForegroundRows(unsigned background) { return ~background & ~kNoBackground & kAllBackground; }

// The eight pairs of a block as two 64-bit words, rows 0..3 and 4..7, each
// row's pair 16 bits above the one before.
inline void LoadPairs(const uint8_t* bytes, uint64_t (&words)[2]) {
#if RUOTA_SSE2 && defined(__x86_64__)
  const __m128i values = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
  const __m128i pairs = _mm_unpacklo_epi8(values, values);
  words[0] = static_cast<uint64_t>(_mm_cvtsi128_si64(pairs));
  words[1] = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(pairs, pairs)));
#else
  for (int32_t w = 0; w < 2; ++w) {
    words[w] = 0;
    for (int32_t k = 0; k < 4; ++k) words[w] |= uint64_t{Pair(bytes[4 * w + k])} << (16 * k);
  }
#endif
}

// Range of the rows' shares of the targets over some rows.
struct Range {
  int32_t minX = 65536, maxX = -65536, minY = 65536, maxY = -65536;  // empty

  void Add(int32_t x, int32_t y) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
};

// The walk of one frame over views that both have memory, on a canvas with
// at least one byte.
class Walk {
 public:
  Walk(const FormState& state, const PixelView& canvas, const PixelView& source)
      : state_(state),
        canvas_(canvas.Data()),
        stride_(canvas.Columns()),
        // A write lands only inside the canvas, and a target that leaves
        // signed 16 bits has no place on any canvas: the left write of x
        // needs 0 <= x <= lastColumn_, the right one 0 <= x + 1 <=
        // lastColumn_, and both need 0 <= y <= lastRow_.
        lastColumn_(std::min(canvas.Columns() - 1, 32767)),
        lastRow_(std::min(canvas.Rows() - 1, 32767)),
        source_(source.Data()),
        sourceStride_(source.Columns()),
        // The tables have no entries past 255: a larger source is drawn in part.
        columns_(std::min(source.Columns(), kTableSize)),
        rows_(std::min(source.Rows(), kTableSize)),
        blocks_((rows_ + kBlockRows - 1) / kBlockRows) {
    for (int32_t b = 0; b < blocks_; ++b) {
      // Formed in a local, which stays in registers, then kept.
      Range range;
      for (int32_t j = b * kBlockRows; j < std::min(rows_, (b + 1) * kBlockRows); ++j) {
        const int32_t x = RowX(j);
        const int32_t y = MinusRowY(j);
        rowIndex_[static_cast<size_t>(j)] = ptrdiff_t{y} * stride_ + x;
        range.Add(x, y);
      }
      blockRange_[b] = range;
      allRows_.Add(range.minX, range.minY);
      allRows_.Add(range.maxX, range.maxY);
    }
  }

  void Run() {
    for (int32_t first = 0; first < columns_; first += kStripColumns) {
      const int32_t count = std::min(kStripColumns, columns_ - first);
      strip_.Fill(source_, sourceStride_, first, count, rows_);
      for (int32_t c = 0; c < count; ++c) Column(first + c, c);
    }
  }

 private:
  // Whether every write of a pixel of column (columnX, columnY) and a row
  // within `rows` lands inside, both bytes of the pair.
  bool Inside(int32_t columnX, int32_t columnY, const Range& rows) const {
    return columnX + rows.minX >= 0 && columnX + rows.maxX <= lastColumn_ - 1 && columnY + rows.minY >= 0 &&
           columnY + rows.maxY <= lastRow_;
  }

  // Source byte column i, column c of the strip.
  void Column(int32_t i, int32_t c) const {
    const int32_t columnX = state_.ColX[static_cast<size_t>(i)];
    const int32_t columnY = state_.ColY[static_cast<size_t>(i)];
    // The canvas index of this column's share; with a row's share added it
    // is the index of a target. On its own it may lie outside the canvas, so
    // it stays an index: a pointer is formed only for a write inside.
    const ptrdiff_t columnIndex = ptrdiff_t{columnY} * stride_ + columnX;
    // Most columns lie inside as a whole; their loop has no test per block.
    if (Inside(columnX, columnY, allRows_)) {
      Blocks<true>(columnX, columnY, columnIndex, c);
    } else {
      Blocks<false>(columnX, columnY, columnIndex, c);
    }
  }

  template <bool kColumnInside>
  void Blocks(int32_t columnX, int32_t columnY, ptrdiff_t columnIndex, int32_t c) const {
    // In a local: a store through a byte pointer could change any member,
    // so a member would be read again after every store.
    uint8_t* const canvas = canvas_;
    for (int32_t b = 0; b < blocks_; ++b) {
      const uint8_t* const bytes = strip_.Block(b, c);
      const unsigned background = BackgroundRows(bytes);
      if (background == kAllBackground) continue;
      const int32_t j0 = b * kBlockRows;
      const ptrdiff_t* const rowIndex = rowIndex_ + j0;
      if (kColumnInside || Inside(columnX, columnY, blockRange_[b])) {
        // A full block stores all eight rows with no test; a partial one
        // tests each row in turn, branches the predictor follows well
        // (a block at the end of a run of foreground is background on one
        // side), better than it follows the count of a loop over the
        // foreground rows.
        if (background == kNoBackground) {
          StoreRows<true>(canvas, columnIndex, rowIndex, bytes, background);
        } else {
          StoreRows<false>(canvas, columnIndex, rowIndex, bytes, background);
        }
      } else {
        for (unsigned rows = ForegroundRows(background); rows != 0; rows &= rows - 1) {
          const int32_t j = j0 + std::countr_zero(rows);
          StoreAtEdge(columnX + RowX(j), columnY + MinusRowY(j), Pair(bytes[j - j0]));
        }
      }
    }
  }

  // The foreground rows of a block inside the canvas, in ascending order.
  // Its pairs come in one load and are taken apart in registers: loads from
  // the strip between the canvas stores cost more than the shifts.
  template <bool kFull>
  static void StoreRows(uint8_t* canvas, ptrdiff_t columnIndex, const ptrdiff_t* rowIndex, const uint8_t* bytes,
                        unsigned background) {
    uint64_t words[2];
    LoadPairs(bytes, words);
#pragma GCC unroll 2
    for (int32_t w = 0; w < 2; ++w) {
      uint64_t word = words[w];
#pragma GCC unroll 4
      for (int32_t k = 0; k < 4; ++k, word >>= 16) {
        const int32_t row = 4 * w + k;
        if (kFull || ((background >> row) & 1u) == 0) {
          StorePair(canvas + (columnIndex + rowIndex[row]), static_cast<uint16_t>(word));
        }
      }
    }
  }

  // Row j's share of a target: canvas column ColX[i] + RowX(j), canvas row
  // ColY[i] + MinusRowY(j), MinusRowY(j) being -RowY[j].
  int32_t RowX(int32_t j) const { return state_.RowX[static_cast<size_t>(j)]; }
  int32_t MinusRowY(int32_t j) const { return -int32_t{state_.RowY[static_cast<size_t>(j)]}; }

  static void StorePair(uint8_t* target, uint16_t pair) { std::memcpy(target, &pair, sizeof pair); }

  // A pixel near an edge: each of its two writes is tested.
  void StoreAtEdge(int32_t x, int32_t y, uint16_t pair) const {
    if (static_cast<uint32_t>(y) > static_cast<uint32_t>(lastRow_)) return;
    uint8_t* const row = canvas_ + ptrdiff_t{y} * stride_;
    if (static_cast<uint32_t>(x) < static_cast<uint32_t>(lastColumn_)) {
      StorePair(row + x, pair);
    } else if (x == -1) {
      row[0] = static_cast<uint8_t>(pair);  // only the right write is inside
    } else if (x == lastColumn_) {
      row[x] = static_cast<uint8_t>(pair);  // only the left write is inside
    }
  }

  const FormState& state_;
  uint8_t* canvas_;
  int32_t stride_;
  int32_t lastColumn_;
  int32_t lastRow_;
  const uint8_t* source_;
  int32_t sourceStride_;
  int32_t columns_;
  int32_t rows_;
  int32_t blocks_;
  // Each row's share of a target's canvas index: y * stride + x =
  // (ColY[i] * stride + ColX[i]) + rowIndex_[j].
  ptrdiff_t rowIndex_[kTableSize];
  Range blockRange_[kBlocks];
  Range allRows_;
  Strip strip_;
};

}  // namespace

void DoImagePro(const FormState& state, uint32_t canvasHandle, uint32_t sourceHandle, MessageBox& messages) {
  BITMAP canvasHeader{};
  BITMAP sourceHeader{};
  GetObjectA(canvasHandle, static_cast<int>(sizeof(BITMAP)), &canvasHeader);
  GetObjectA(sourceHandle, static_cast<int>(sizeof(BITMAP)), &sourceHeader);

  // Only the canvas's depth is tested; the source is read byte by byte
  // whatever its depth.
  if (canvasHeader.bmBitsPixel != 8) {
    messages.Show(kEightBitOnly, MessageStyle::CriticalStop);
    return;
  }

  const PixelView canvas(canvasHeader);
  const PixelView source(sourceHeader);
  ClearCanvas(canvasHeader);
  if (!canvas.HasMemory() || !source.HasMemory()) return;
  if (canvas.Columns() == 0 || canvas.Rows() == 0) return;  // no write can land
  Walk(state, canvas, source).Run();
}
