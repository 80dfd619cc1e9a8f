#include "remap.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "bitmap.h"
#include "instruction_set.h"
#include "memory.h"
#include "pixel_view.h"
#include "walk_room.h"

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
//   indices until a write is known to land inside: a pointer is formed only
//   for the target of the first row of a column inside as a whole, or of a
//   block inside, and the other rows' targets lie at offsets from it (the
//   offsets kept per frame, so that a store is one address of a base and an
//   offset, with no sum formed for it).
// - The strip reads the source in blocks of 16 bytes only where they lie
//   inside its memory; bytes past a short strip's columns are never used.
// - Every SSE2 path has a plain one beside it (instruction_set.h) that does
//   the same, and both must pass tests/remap_against_reference_test.cpp,
//   which compares this walk with the plain reference byte for byte.
//
// The walk is written for tables of any width of entry, places, strip
// layout and pixel, as it was when it also drew a picture of one's own
// (the benchmarks keep that remap as their peer, bench/wide_remap_peer.h);
// the program takes it on 16-bit entries only, where a target past 16 bits
// has no place.
//
// docs/PERFORMANCE.md tells how the walk came to be this way, with the
// figures and the variants that were tried and dropped.

namespace {

#if RUOTA_SSE2
constexpr int32_t kTransposeColumns = 8;  // columns of one half of a transpose
#endif
constexpr int32_t kBlocks = kTableSize / kBlockRows;

// A source byte v as the two canvas bytes it writes. Both bytes are equal,
// so byte order plays no part in storing it.
constexpr uint16_t Pair(uint8_t v) { return static_cast<uint16_t>(v * 0x0101u); }

// The two writes of a pixel as one store.
template <typename Pixel>
using PairOf = std::conditional_t<sizeof(Pixel) == 1, uint16_t, uint64_t>;

void ClearCanvas(const BITMAP& header) {
  const int64_t bytes = int64_t{header.bmWidthBytes} * header.bmHeight;
  if (bytes > 0) RtlZeroMemory(header.bmBits, static_cast<size_t>(bytes));
}

// How a walk's strip lays out its bytes (walk_room.h): `groups` sets of
// sixteen neighbouring source byte columns, eight rows at a time.
// Block-major (one group only): the blocks of all sixteen columns for rows
// 8b to 8b + 7 lie together, two neighbouring columns sixteen bytes in a
// row, so a strip is written with one 16-byte store per two columns and
// block. Column-major: all the blocks of one column lie together, so that
// the walk down a column reads a few lines of the strip, not a line per
// block; that counts where a column has thousands of rows.
struct StripLayout {
  int32_t groups;
  bool columnMajor;
};

// Up to 16 x groups neighbouring source byte columns, eight rows at a
// time, in the room's strip: block b of column c holds the bytes of column
// first + c, rows 8b to 8b + 7. From the source's last row to the end of
// its block of eight, and for columns past a short strip, the bytes are 0,
// background. Sixteen columns at least, so that each source line is fetched
// at most four times: with rows 256 bytes apart all the rows of a strip fall
// into a few cache sets and evict each other before the next strip reads
// the rest of their lines.
template <StripLayout kLayout, typename Pixel = uint8_t>
class Strip {
 public:
  static constexpr int32_t kColumns = kStripColumns * kLayout.groups;
  static_assert(sizeof(Pixel) == 1 || kLayout.columnMajor);

  Strip(uint8_t* bytes, int32_t blocks) : bytes_(reinterpret_cast<Pixel*>(bytes)), pitch_(ColumnPitch(blocks)) {}

  // The eight pixels of column c, rows 8b to 8b + 7; those of rows 8b + 8
  // to 8b + 15 lie kBlockStep pixels further.
  const Pixel* Block(int32_t b, int32_t c) const { return BlockAt(b, c); }
  static constexpr ptrdiff_t kBlockStep = kLayout.columnMajor ? kBlockRows : ptrdiff_t{kColumns} * kBlockRows;

  // `count` columns from `first` of a source with `rows` rows of `stride` pixels.
  void Fill(const Pixel* source, int32_t stride, int32_t first, int32_t count, int32_t rows) {
    FillRows<true>(source, stride, first, count, rows, 0, rows);
  }

 private:
  // Both, one body: with kAllRows every block, from row 0 to `rows`.
  template <bool kAllRows>
  __attribute__((always_inline)) void FillRows(const Pixel* source, int32_t stride, int32_t first, int32_t count,
                                               int32_t rows, int32_t firstRow, int32_t endRow) {
    const int32_t start = kAllRows ? 0 : firstRow / kBlockRows * kBlockRows;
    const int32_t stop = kAllRows ? rows : endRow;
    // Block by block of eight rows, all the strip's columns of it at once,
    // so that a source line is read once for the whole strip.
    const ptrdiff_t bytes = ptrdiff_t{rows} * stride;
    for (int32_t j0 = start; j0 < stop; j0 += kBlockRows) {
      const ptrdiff_t blockStart = ptrdiff_t{j0} * stride;
      for (int32_t g = 0; g < kLayout.groups; ++g) {
        const int32_t c0 = g * kStripColumns;
        if (c0 >= count) break;
        const ptrdiff_t from = blockStart + first + c0;
        if (j0 + kBlockRows <= rows && from + ptrdiff_t{kBlockRows - 1} * stride + kStripColumns <= bytes) {
          // Eight whole rows straight from the picture, sixteen bytes a
          // row, where those bytes lie inside its memory. A short strip
          // reads there a little of a row's padding or of the next row,
          // which no column of the walk uses.
          TransposeBlock(source + from, stride, j0 / kBlockRows, c0);
        } else {
          // Through a copy padded with background: the last rows, and the
          // end of a short strip, which never reads past the picture.
          Pixel block[kBlockRows][kStripColumns] = {};
          for (int32_t k = 0; k < kBlockRows && j0 + k < rows; ++k) {
            CopyRow(block[k], source + (from + ptrdiff_t{k} * stride), std::min(kStripColumns, count - c0));
          }
          TransposeBlock(block[0], kStripColumns, j0 / kBlockRows, c0);
        }
      }
    }
  }

  Pixel* BlockAt(int32_t b, int32_t c) const {
    const ptrdiff_t block = kLayout.columnMajor ? ptrdiff_t{c} * pitch_ + b : ptrdiff_t{b} * kColumns + c;
    return bytes_ + block * kBlockRows;
  }

  // Bytes from a block of one column to the same block of the next.
  ptrdiff_t ColumnStep() const { return kLayout.columnMajor ? ptrdiff_t{pitch_} * kBlockRows : kBlockRows; }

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
  // of columns c0 to c0 + 15.
  void TransposeBlock(const uint8_t* block, int32_t stride, int32_t b, int32_t c0) {
#if RUOTA_SSE2
    // A 16 x 8 byte transpose in three rounds of interleaving: the first
    // round pairs rows, columns 0..7 in the low half and 8..15 in the high
    // one, and each half goes on as an 8 x 8 transpose.
    __m128i r[kBlockRows];
#pragma GCC unroll 8
    for (int32_t k = 0; k < kBlockRows; ++k) {
      r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + ptrdiff_t{k} * stride));
    }
    // Block b of column c0 + c lies at first + c * step.
    uint8_t* const first = BlockAt(b, c0);
    const ptrdiff_t step = ColumnStep();
    TransposeHalf(_mm_unpacklo_epi8(r[0], r[1]), _mm_unpacklo_epi8(r[2], r[3]), _mm_unpacklo_epi8(r[4], r[5]),
                  _mm_unpacklo_epi8(r[6], r[7]), first, step);
    TransposeHalf(_mm_unpackhi_epi8(r[0], r[1]), _mm_unpackhi_epi8(r[2], r[3]), _mm_unpackhi_epi8(r[4], r[5]),
                  _mm_unpackhi_epi8(r[6], r[7]), first + kTransposeColumns * step, step);
#else
    for (int32_t c = 0; c < kStripColumns; ++c) {
      uint8_t* const to = BlockAt(b, c0 + c);
      for (int32_t k = 0; k < kBlockRows; ++k) to[k] = block[ptrdiff_t{k} * stride + c];
    }
#endif
  }

#if RUOTA_SSE2
  // Rows paired byte by byte (p0: rows 0 and 1, ... p3: rows 6 and 7) for
  // columns c0 .. c0 + 7: rows 0..7 of column c0 + c end up as bytes
  // 8(c % 2) .. 8(c % 2) + 7 of t[c / 2], the blocks of two neighbouring
  // columns.
  // The blocks of the eight columns go to first, first + step, ...
  static void TransposeHalf(__m128i p0, __m128i p1, __m128i p2, __m128i p3, uint8_t* first, ptrdiff_t step) {
    const __m128i q0 = _mm_unpacklo_epi16(p0, p1), q1 = _mm_unpackhi_epi16(p0, p1);
    const __m128i q2 = _mm_unpacklo_epi16(p2, p3), q3 = _mm_unpackhi_epi16(p2, p3);
    StoreTwoColumns(first, step, _mm_unpacklo_epi32(q0, q2));
    StoreTwoColumns(first + 2 * step, step, _mm_unpackhi_epi32(q0, q2));
    StoreTwoColumns(first + 4 * step, step, _mm_unpacklo_epi32(q1, q3));
    StoreTwoColumns(first + 6 * step, step, _mm_unpackhi_epi32(q1, q3));
  }

  // The blocks of two neighbouring columns, the low and the high eight bytes.
  static void StoreTwoColumns(uint8_t* first, ptrdiff_t step, __m128i blocks) {
    if (kLayout.columnMajor) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(first), blocks);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(first + step), _mm_unpackhi_epi64(blocks, blocks));
    } else {
      _mm_store_si128(reinterpret_cast<__m128i*>(first), blocks);
    }
  }
#endif

  Pixel* bytes_;   // the room's strip
  int32_t pitch_;  // column-major: blocks from one column to the next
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

// The offset tables a walk reads: ColX and ColY for byte columns 0 to
// columns - 1, RowX and RowY for rows 0 to rows - 1.
template <typename Entry>
struct Tables {
  const Entry* colX;
  const Entry* colY;
  const Entry* rowX;
  const Entry* rowY;
  int32_t columns;
  int32_t rows;
};

// A view's memory as rows of pixels: a byte column of an 8-bit view is a
// pixel, four of a 32-bit one (whose stride is four bytes a pixel, no
// padding) are one.
template <typename Pixel>
struct Plane {
  explicit Plane(const PixelView& view)
      : data(reinterpret_cast<Pixel*>(view.Data())),
        columns(view.Columns() / static_cast<int32_t>(sizeof(Pixel))),
        rows(view.Rows()) {}

  Pixel* data;
  int32_t columns;
  int32_t rows;
};

// The walk of one frame over views that both have memory, on a canvas with
// at least one pixel, with tables of `Entry` and targets placed up to
// kLastPlace in each direction. A source column is a byte column for 8-bit
// pixels, a pixel column for 32-bit ones; canvas positions and offsets
// count pixels.
template <typename Entry, int32_t kLastPlace, StripLayout kLayout, typename Pixel = uint8_t>
class Walk {
 public:
  Walk(const Tables<Entry>& tables, const WalkRoom& room, const Plane<Pixel>& canvas, const Plane<const Pixel>& source)
      : tables_(tables),
        canvas_(canvas.data),
        stride_(canvas.columns),
        // A write lands only inside the canvas, and a target past the last
        // place has no place on any canvas: the left write of x needs 0 <=
        // x <= lastColumn_, the right one 0 <= x + 1 <= lastColumn_, and
        // both need 0 <= y <= lastRow_.
        lastColumn_(std::min(canvas.columns - 1, kLastPlace)),
        lastRow_(std::min(canvas.rows - 1, kLastPlace)),
        source_(source.data),
        sourceStride_(source.columns),
        // The tables have no entries past their ends: a larger source is
        // drawn in part.
        columns_(std::min(source.columns, tables.columns)),
        rows_(std::min(source.rows, tables.rows)),
        blocks_(BlocksFor(rows_)),
        fromFirstRow_(room.fromFirstRow),
        rowBlocks_(room.blocks),
        strip_(room.strip, blocks_) {
    int64_t firstRow = 0;
    for (int32_t b = 0; b < blocks_; ++b) {
      // Formed in locals, which stay in registers, then kept.
      ShareRange range;
      const int32_t j0 = b * kBlockRows;
      const int64_t blockFirst = Index(j0);
      if (b == 0) firstRow = blockFirst;
      for (int32_t j = j0; j < std::min(rows_, j0 + kBlockRows); ++j) {
        const int64_t index = Index(j);
        fromFirstRow_[j] = index - firstRow;
        range.Add(RowX(j), MinusRowY(j));
      }
      rowBlocks_[b] = {blockFirst, range};
      allRows_.Add(range.minX, range.minY);
      allRows_.Add(range.maxX, range.maxY);
    }
  }

  void Run() {
    if (blocks_ == 0) return;
    for (int32_t first = 0; first < columns_; first += StripType::kColumns) {
      const int32_t count = std::min(StripType::kColumns, columns_ - first);
      strip_.Fill(source_, sourceStride_, first, count, rows_);
      for (int32_t c = 0; c < count; ++c) Column(first + c, c);
    }
  }

 private:
  using StripType = Strip<kLayout, Pixel>;
  using PairType = PairOf<Pixel>;

  // Whether every write of a pixel of column (columnX, columnY) and a row
  // within `rows` lands inside, both bytes of the pair.
  bool Inside(int64_t columnX, int64_t columnY, const ShareRange& rows) const {
    return columnX + rows.minX >= 0 && columnX + rows.maxX <= lastColumn_ - 1 && columnY + rows.minY >= 0 &&
           columnY + rows.maxY <= lastRow_;
  }

  // Source byte column i, column c of the strip: all its rows, or rows j0
  // to the end of the block of row j1 - 1 (j0 < j1).
  void Column(int32_t i, int32_t c) const { Rows<true>(i, c, 0, rows_); }

  template <bool kAllRows>
  void Rows(int32_t i, int32_t c, int32_t j0, int32_t j1) const {
    const int64_t columnX = tables_.colX[i];
    const int64_t columnY = tables_.colY[i];
    // The canvas index of this column's share; with a row's share added it
    // is the index of a target. On its own it may lie outside the canvas, so
    // it stays an index: a pointer is formed only for a write inside.
    const int64_t columnIndex = columnY * stride_ + columnX;
    // Most columns lie inside as a whole; their loop has no test per block.
    if (Inside(columnX, columnY, allRows_)) {
      Blocks<true, kAllRows>(columnX, columnY, columnIndex, c, j0, j1);
    } else {
      Blocks<false, kAllRows>(columnX, columnY, columnIndex, c, j0, j1);
    }
  }

  // The blocks from that of row j0 to that of row j1 - 1, all of them with
  // kAllRows. The rows of the first block before j0 count as background.
  template <bool kColumnInside, bool kAllRows>
  void Blocks(int64_t columnX, int64_t columnY, int64_t columnIndex, int32_t c, int32_t j0, int32_t j1) const {
    // In locals: a store through a byte pointer could change any member,
    // so a member would be read again after every store.
    Pixel* const canvas = canvas_;
    const RowBlock* const rowBlocks = rowBlocks_;
    // With the column inside as a whole, the target of row 0 is a place in
    // the canvas, and those of the other rows lie at their offsets from it;
    // otherwise, where a block lies inside, the target of its first row is
    // one, and those of its rows lie at their offsets from that.
    Pixel* const columnFirst = kColumnInside ? canvas + (columnIndex + rowBlocks[0].first) : nullptr;
    const int64_t* const rowOffsets = fromFirstRow_;
    const Pixel* const column = strip_.Block(0, c);
    // Where the stores of rows left out go, for StoreRows without branches.
    PairType spare = 0;
    // Block b, with the rows of `skipped` (bit k for row 8b + k) taken as background.
    const auto block = [&](int32_t b, unsigned skipped) __attribute__((always_inline)) {
      // Both from b alone, so that one count steps through both.
      const int64_t* const offsets = rowOffsets + ptrdiff_t{b} * kBlockRows;
      const Pixel* const bytes = column + ptrdiff_t{b} * StripType::kBlockStep;
      const unsigned background = BackgroundRows(bytes) | skipped;
      if (background == kAllBackground) return;
      if (kColumnInside || Inside(columnX, columnY, rowBlocks[b].range)) {
        // The offsets from row 0 less that of the block's first row are
        // the offsets from the latter.
        Pixel* const first = kColumnInside ? columnFirst : canvas + (columnIndex + rowBlocks[b].first);
        const int64_t less = kColumnInside ? 0 : offsets[0];
        // A full block stores all eight rows with no test; a partial one
        // tests each row in turn, branches the predictor follows well
        // (a block at the end of a run of foreground is background on one
        // side), better than it follows the count of a loop over the
        // foreground rows.
        if (background == kNoBackground) {
          StoreRows<true, kColumnInside>(first, offsets, less, bytes, background);
        } else if (skipped != 0) {
          // The first block of a run, which starts anywhere in it: no
          // branch to mispredict at each of its rows.
          StoreRows<false, kColumnInside, true>(first, offsets, less, bytes, background, &spare);
        } else {
          StoreRows<false, kColumnInside>(first, offsets, less, bytes, background);
        }
      } else {
        const int32_t jb = b * kBlockRows;
        for (unsigned rows = ForegroundRows(background); rows != 0; rows &= rows - 1) {
          const int32_t j = jb + std::countr_zero(rows);
          StoreAtEdge(columnX + RowX(j), columnY + MinusRowY(j), Pair(bytes[j - jb]));
        }
      }
    };
    if constexpr (kAllRows) {
      const int32_t blocks = blocks_;
      for (int32_t b = 0; b < blocks; ++b) block(b, 0);
    } else {
      const int32_t b0 = j0 / kBlockRows, b1 = (j1 - 1) / kBlockRows;
      block(b0, (1u << (j0 - b0 * kBlockRows)) - 1u);
      for (int32_t b = b0 + 1; b <= b1; ++b) block(b, 0);
    }
  }

  // The foreground rows of a block inside the canvas, in ascending order,
  // each at its offset from `first`. Its pairs come in one load and are
  // taken apart in registers: loads from the strip between the canvas
  // stores cost more than the shifts. With kNoBranch every row is stored,
  // that of a background row into `spare`, with no branch per row.
  template <bool kFull, bool kFromRowZero, bool kNoBranch = false>
  static void StoreRows(uint8_t* first, const int64_t* offsets, int64_t less, const uint8_t* bytes, unsigned background,
                        uint16_t* spare = nullptr) {
    uint64_t words[2];
    LoadPairs(bytes, words);
#pragma GCC unroll 2
    for (int32_t w = 0; w < 2; ++w) {
      uint64_t word = words[w];
#pragma GCC unroll 4
      for (int32_t k = 0; k < 4; ++k, word >>= 16) {
        const int32_t row = 4 * w + k;
        uint8_t* const target = first + (kFromRowZero ? offsets[row] : offsets[row] - less);
        if constexpr (kNoBranch) {
          const uintptr_t away = uintptr_t{0} - ((background >> row) & 1u);  // all ones for a row left out
          const uintptr_t to =
              (reinterpret_cast<uintptr_t>(target) & ~away) | (reinterpret_cast<uintptr_t>(spare) & away);
          // The mask picks one of two real pointers, `target` or `spare`, with
          // no branch per row (kNoBranch above).
          // NOLINTNEXTLINE(performance-no-int-to-ptr)
          StorePair(reinterpret_cast<uint8_t*>(to), static_cast<uint16_t>(word));
        } else if (kFull || ((background >> row) & 1u) == 0) {
          StorePair(target, static_cast<uint16_t>(word));
        }
      }
    }
  }

  // Row j's share of a target: canvas column ColX[i] + RowX(j), canvas row
  // ColY[i] + MinusRowY(j), MinusRowY(j) being -RowY[j].
  int64_t RowX(int32_t j) const { return tables_.rowX[j]; }
  int64_t MinusRowY(int32_t j) const { return -int64_t{tables_.rowY[j]}; }

  // The canvas index of row j's share: y * stride + x, from which the index
  // of a target is (ColY[i] * stride + ColX[i]) + Index(j).
  int64_t Index(int32_t j) const { return MinusRowY(j) * stride_ + RowX(j); }

  static void StorePair(Pixel* target, PairType pair) { std::memcpy(target, &pair, sizeof pair); }
  static void StorePixel(Pixel* target, Pixel pixel) { std::memcpy(target, &pixel, sizeof pixel); }

  // A pixel near an edge: each of its two writes is tested.
  void StoreAtEdge(int64_t x, int64_t y, PairType pair) const {
    if (y < 0 || y > lastRow_) return;
    Pixel* const row = canvas_ + y * stride_;
    if (x >= 0 && x < lastColumn_) {
      StorePair(row + x, pair);
    } else if (x == -1) {
      StorePixel(row, static_cast<Pixel>(pair));  // only the right write is inside
    } else if (x == lastColumn_) {
      StorePixel(row + x, static_cast<Pixel>(pair));  // only the left write is inside
    }
  }

  const Tables<Entry> tables_;
  Pixel* canvas_;
  int32_t stride_;
  int32_t lastColumn_;
  int32_t lastRow_;
  const Pixel* source_;
  int32_t sourceStride_;
  int32_t columns_;
  int32_t rows_;
  int32_t blocks_;
  int64_t* fromFirstRow_;
  RowBlock* rowBlocks_;
  ShareRange allRows_;
  StripType strip_;
};

// The room of the 256-entry tables' walk, on its stack.
struct NarrowRoom {
  int64_t fromFirstRow[kTableSize];
  RowBlock blocks[kBlocks];
  alignas(16) uint8_t strip[StripBytes(kTableSize, 1)];  // aligned for the 16-byte stores of its layout

  WalkRoom View() { return {fromFirstRow, blocks, strip}; }
};

// What the remap does with the two headers before its walk: the refusal
// of a canvas that is not 8 bits per pixel, then the clear. Runs `walk` on
// the two views where both have memory and the canvas has a byte.
template <typename RunWalk>
void Remap(uint32_t canvasHandle, uint32_t sourceHandle, MessageBox& messages, const RunWalk& walk) {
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
  walk(Plane<uint8_t>(canvas), Plane<const uint8_t>(source));
}

}  // namespace

void RemapFrame(const FormState& state, uint32_t canvasHandle, uint32_t sourceHandle, MessageBox& messages) {
  Remap(canvasHandle, sourceHandle, messages,
        [&state](const Plane<uint8_t>& canvas, const Plane<const uint8_t>& source) {
          // A target that leaves signed 16 bits has no place on any canvas.
          NarrowRoom room;
          const Tables<int16_t> tables{state.ColX.data(), state.ColY.data(), state.RowX.data(),
                                       state.RowY.data(), kTableSize,        kTableSize};
          Walk<int16_t, 32767, StripLayout{1, false}>(tables, room.View(), canvas, source).Run();
        });
}
