#include "wide_remap_peer.h"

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

namespace wide_peer {

// The wide remap as the program had it for a picture of one's own before
// the true turn (render/exact_turn.h) took its place: kept here, unchanged
// but for the 256-entry tables' walk left out, as the peer the benchmarks
// measure the true turn against (true_turn_bench.cpp, frame_bench.cpp).
//
// The walk makes the plain walk's stores, in its order: source byte columns
// ascending, rows ascending within each, the left write of a byte before its
// right one, each only inside the canvas, so that where writes meet the later
// one stays. Only the bookkeeping around the stores is batched; what a change
// here must keep:
//
// - No store may be merged with another or moved past one. A pair (v, v) is
//   one 16-bit store only where both of its writes land inside. The one
//   exception is the walk in bands of canvas rows (RunInBands): stores to
//   bytes of different rows change their order there, but those to one
//   byte never do, and a store made early is always made again in its
//   place.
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
// The remap of the 256-entry tables and the wide remap are one walk over
// tables of two widths: the wide one on 32-bit entries, with a place for
// every column and row a canvas has, the other on 16-bit entries, where a
// target past 16 bits has no place. Where the entries are the same, so are
// the stores. The true-colour remap is the wide walk on pixels of 32 bits:
// positions and offsets count pixels, a pair is one 64-bit store, and the
// strip holds sixteen columns of pixels; every decision of the walk is the
// same, taken on the same tables, so each canvas pixel receives the writes
// its byte receives in the 8-bit walk.
//
// docs/PERFORMANCE.md tells how the walk came to be this way, with the
// figures and the variants that were tried and dropped.

namespace {

#if RUOTA_SSE2
constexpr int32_t kTransposeColumns = 8;  // columns of one half of a transpose
#endif

// A source byte v as the two canvas bytes it writes. Both bytes are equal,
// so byte order plays no part in storing it.
constexpr uint16_t Pair(uint8_t v) { return static_cast<uint16_t>(v * 0x0101u); }
// A 32-bit pixel as the two canvas pixels it writes, one 64-bit store.
constexpr uint64_t Pair(uint32_t v) { return v * uint64_t{0x100000001u}; }

// The two writes of a pixel as one store.
template <typename Pixel>
using PairOf = std::conditional_t<sizeof(Pixel) == 1, uint16_t, uint64_t>;

// A 32-bit pixel is background where its alpha (its top byte, 0xAARRGGBB)
// is 0.
constexpr uint32_t kAlpha = 0xFF000000u;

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
//
// A strip of 32-bit pixels (kTrueColour) holds them the same way, a pixel
// where a byte would be, column-major only: sixteen pixels of a source row
// are one 64-byte line, as sixty-four bytes are.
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

  // The same for the blocks of rows `firstRow` to `endRow` - 1 only, 0 <=
  // firstRow < endRow <= rows, whole blocks: from that of row `firstRow` to
  // that of row endRow - 1.
  void FillBlocks(const Pixel* source, int32_t stride, int32_t first, int32_t count, int32_t rows, int32_t firstRow,
                  int32_t endRow) {
    FillRows<false>(source, stride, first, count, rows, firstRow, endRow);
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
  static void CopyRow(uint32_t* to, const uint32_t* from, int32_t count) {
    std::memcpy(to, from, static_cast<size_t>(count) * sizeof(uint32_t));
  }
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

  // Eight rows of sixteen pixels from `block`, `stride` apart, into block b
  // of columns c0 to c0 + 15.
  void TransposeBlock(const uint32_t* block, int32_t stride, int32_t b, int32_t c0) {
#if RUOTA_SSE2
    // Eight 4 x 4 transposes, of four columns and four rows each: two
    // rounds of interleaving, 32-bit then 64-bit. Column c0 + c's rows
    // 4h to 4h + 3 end up in one register, stored where its block holds them.
    for (int32_t h = 0; h < kBlockRows / 4; ++h) {
      const uint32_t* const rows = block + ptrdiff_t{4 * h} * stride;
#pragma GCC unroll 4
      for (int32_t g = 0; g < kStripColumns / 4; ++g) {
        __m128i r[4];
#pragma GCC unroll 4
        for (int32_t k = 0; k < 4; ++k) {
          r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + ptrdiff_t{k} * stride + 4 * g));
        }
        const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpacklo_epi32(r[2], r[3]);
        const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
        const int32_t c = c0 + 4 * g;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(BlockAt(b, c) + 4 * h), _mm_unpacklo_epi64(t0, t1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(BlockAt(b, c + 1) + 4 * h), _mm_unpackhi_epi64(t0, t1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(BlockAt(b, c + 2) + 4 * h), _mm_unpacklo_epi64(t2, t3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(BlockAt(b, c + 3) + 4 * h), _mm_unpackhi_epi64(t2, t3));
      }
    }
#else
    for (int32_t c = 0; c < kStripColumns; ++c) {
      uint32_t* const to = BlockAt(b, c0 + c);
      for (int32_t k = 0; k < kBlockRows; ++k) to[k] = block[ptrdiff_t{k} * stride + c];
    }
#endif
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

// The same for a block of eight 32-bit pixels.
inline unsigned BackgroundRows(const uint32_t* pixels) {
#if RUOTA_SSE2
  const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(kAlpha));
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4));
  const __m128i lowBackground = _mm_cmpeq_epi32(_mm_and_si128(low, alpha), _mm_setzero_si128());
  const __m128i highBackground = _mm_cmpeq_epi32(_mm_and_si128(high, alpha), _mm_setzero_si128());
  // One bit per 32-bit lane, from its top bit.
  const auto rows = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(lowBackground)) |
                                          (_mm_movemask_ps(_mm_castsi128_ps(highBackground)) << 4));
  return rows | kNoBackground;
#else
  unsigned rows = kNoBackground;
  for (int k = 0; k < kBlockRows; ++k) rows |= ((pixels[k] & kAlpha) == 0 ? 1u : 0u) << k;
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

  // The same stores, in bands of `bandRows` canvas rows: for each strip,
  // the walk over its columns once per band, each column making the writes
  // whose canvas row lies in the band. A byte's row fixes its band, so every
  // byte receives the very writes of Run in their order, and the last one
  // still wins; but the lines of the canvas a strip writes stay few enough
  // for the first-level cache, where a column crossing the canvas's rows in
  // one walk touches a line per row. The rows of a column landing in a band
  // are one run, found without visiting the others, where the rows' shares
  // of the canvas row rise or fall from row 0 on, as they do for every angle
  // (RowY is one rounding of a value linear in the row); for tables where
  // they do not, this is Run.
  //
  // The bands go the way the rows of a column go down the canvas, so that
  // the rows after a column's run land in bands still to come. Its last
  // block is then stored whole: its rows past the run are written early,
  // before the writes that precede theirs in Run, and again in their own
  // band, in their place, so the last write to every byte is still the same.
  // Only the rows of its first block before the run, which belong to bands
  // done already, are left out.
  //
  // RunBandByBand is the same with the bands outermost, each band's canvas
  // rows cleared just before its writes: a band's lines then stay in the
  // cache from the clear to the last write, where a canvas larger than the
  // cache, cleared whole and then written, goes to memory twice. For each
  // band, a strip is filled only with the blocks of the rows of its columns
  // that land there (and not at all where none does); for every angle those
  // are about the band's share of the rows, so that the source is read about
  // once in all. The early writes of a run's last block land in bands still
  // to come, which are cleared after them and written again in their place.
  // False, with nothing cleared or drawn, for tables that allow no bands.
  bool RunBandByBand(int32_t bandRows, int32_t* firstRowAt, std::size_t bandEntries) {
    if (blocks_ == 0) return false;
    const std::optional<Bands> bands = BandsOf(bandRows, firstRowAt, bandEntries);
    if (!bands) return false;
    const int64_t bandCount = (int64_t{lastRow_} + bandRows) / bandRows;
    for (int64_t n = 0; n < bandCount; ++n) {
      const int64_t top = (bands->Rising() ? n : bandCount - 1 - n) * bandRows;
      const int64_t end = std::min<int64_t>(top + bandRows, int64_t{lastRow_} + 1);
      RtlZeroMemory(canvas_ + top * stride_, static_cast<size_t>((end - top) * stride_) * sizeof(Pixel));
      for (int32_t first = 0; first < columns_; first += StripType::kColumns) {
        const int32_t count = std::min(StripType::kColumns, columns_ - first);
        int32_t from = rows_, to = 0;
        for (int32_t c = 0; c < count; ++c) {
          const auto [j0, j1] = bands->Landing(top, end, tables_.colY[first + c]);
          if (j0 < j1) from = std::min(from, j0), to = std::max(to, j1);
        }
        if (from >= to) continue;
        strip_.FillBlocks(source_, sourceStride_, first, count, rows_, from, to);
        for (int32_t c = 0; c < count; ++c) {
          const int32_t i = first + c;
          const auto [j0, j1] = bands->Landing(top, end, tables_.colY[i]);
          if (j0 < j1) ColumnRows(i, c, j0, j1);
        }
      }
    }
    return true;
  }

  void RunInBands(int32_t bandRows, int32_t* firstRowAt, std::size_t bandEntries) {
    if (blocks_ == 0) return;
    const std::optional<Bands> bands = BandsOf(bandRows, firstRowAt, bandEntries);
    if (!bands) {
      Run();
      return;
    }
    const int64_t bandCount = (int64_t{lastRow_} + bandRows) / bandRows;
    for (int32_t first = 0; first < columns_; first += StripType::kColumns) {
      const int32_t count = std::min(StripType::kColumns, columns_ - first);
      strip_.Fill(source_, sourceStride_, first, count, rows_);
      for (int64_t n = 0; n < bandCount; ++n) {
        const int64_t top = (bands->Rising() ? n : bandCount - 1 - n) * bandRows;
        const int64_t end = std::min<int64_t>(top + bandRows, int64_t{lastRow_} + 1);
        for (int32_t c = 0; c < count; ++c) {
          const int32_t i = first + c;
          const auto [j0, j1] = bands->Landing(top, end, tables_.colY[i]);
          if (j0 < j1) ColumnRows(i, c, j0, j1);
        }
      }
    }
  }

 private:
  using StripType = Strip<kLayout, Pixel>;
  using PairType = PairOf<Pixel>;

  // The rows' shares of the canvas row as a key that never falls from one
  // row to the next: the share itself, or the share negated.
  class Bands {
   public:
    Bands(int32_t* firstRowAt, int64_t least, int64_t greatest, bool rising, int32_t rows)
        : firstRowAt_(firstRowAt), least_(least), greatest_(greatest), rising_(rising), rows_(rows) {}

    // Rows j0 to j1 - 1 of a column with this ColY: those whose targets
    // lie in canvas rows top to end - 1, a target's row being ColY plus
    // the row's share.
    std::pair<int32_t, int32_t> Landing(int64_t top, int64_t end, int64_t columnY) const {
      // Rising, the rows from FirstWithKey(row - columnY) on land at `row`
      // or below; falling, those before FirstWithKey(columnY - row + 1).
      if (rising_) return {FirstWithKey(top - columnY), FirstWithKey(end - columnY)};
      return {FirstWithKey(columnY - end + 1), FirstWithKey(columnY - top + 1)};
    }

    bool Rising() const { return rising_; }

   private:
    // The first row with a key of at least `key`.
    int32_t FirstWithKey(int64_t key) const {
      if (key <= least_) return 0;
      if (key > greatest_) return rows_;
      return firstRowAt_[key - least_];
    }

    const int32_t* firstRowAt_;  // per key from `least_` to `greatest_`, the first row with a key at least that
    int64_t least_;              // the keys of the first and the last row
    int64_t greatest_;
    bool rising_;
    int32_t rows_;
  };

  // The keys' index for this frame, in the room's memory, or none: bands of
  // no rows, a room without it, shares that rise and fall, or too many
  // keys for the room.
  std::optional<Bands> BandsOf(int32_t bandRows, int32_t* firstRowAt, std::size_t bandEntries) const {
    if (bandRows <= 0 || firstRowAt == nullptr) return std::nullopt;
    const bool rising = MinusRowY(rows_ - 1) >= MinusRowY(0);
    const auto key = [this, rising](int32_t j) { return rising ? MinusRowY(j) : -MinusRowY(j); };
    for (int32_t j = 1; j < rows_; ++j) {
      if (key(j) < key(j - 1)) return std::nullopt;
    }
    const int64_t least = key(0), greatest = key(rows_ - 1);
    if (greatest - least + 2 > static_cast<int64_t>(bandEntries)) return std::nullopt;
    int32_t j = 0;
    for (int64_t k = least; k <= greatest + 1; ++k) {
      while (j < rows_ && key(j) < k) ++j;
      firstRowAt[k - least] = j;
    }
    return Bands(firstRowAt, least, greatest, rising, rows_);
  }

  // Whether every write of a pixel of column (columnX, columnY) and a row
  // within `rows` lands inside, both bytes of the pair.
  bool Inside(int64_t columnX, int64_t columnY, const ShareRange& rows) const {
    return columnX + rows.minX >= 0 && columnX + rows.maxX <= lastColumn_ - 1 && columnY + rows.minY >= 0 &&
           columnY + rows.maxY <= lastRow_;
  }

  // Source byte column i, column c of the strip: all its rows, or rows j0
  // to the end of the block of row j1 - 1 (j0 < j1).
  void Column(int32_t i, int32_t c) const { Rows<true>(i, c, 0, rows_); }
  void ColumnRows(int32_t i, int32_t c, int32_t j0, int32_t j1) const { Rows<false>(i, c, j0, j1); }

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

  // The same for a block of 32-bit pixels, each stored as its pair
  // straight from the strip: a pair takes a whole 64-bit register.
  template <bool kFull, bool kFromRowZero, bool kNoBranch = false>
  static void StoreRows(uint32_t* first, const int64_t* offsets, int64_t less, const uint32_t* pixels,
                        unsigned background, uint64_t* spare = nullptr) {
#if RUOTA_SSE2
    // The pairs of two rows in one register, each pixel doubled: no pair is
    // formed in the general registers.
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4));
    const __m128i pairs[4] = {_mm_unpacklo_epi32(low, low), _mm_unpackhi_epi32(low, low),
                              _mm_unpacklo_epi32(high, high), _mm_unpackhi_epi32(high, high)};
    // The high halves moved down: the one store of a high half that takes
    // any address (movhps through _mm_storeh_pd stores a double) would ask
    // for eight-byte alignment.
    const __m128i seconds[4] = {_mm_unpackhi_epi64(pairs[0], pairs[0]), _mm_unpackhi_epi64(pairs[1], pairs[1]),
                                _mm_unpackhi_epi64(pairs[2], pairs[2]), _mm_unpackhi_epi64(pairs[3], pairs[3])};
#endif
#pragma GCC unroll 8
    for (int32_t row = 0; row < kBlockRows; ++row) {
      uint32_t* target = first + (kFromRowZero ? offsets[row] : offsets[row] - less);
      if constexpr (kNoBranch) {
        const uintptr_t away = uintptr_t{0} - ((background >> row) & 1u);  // all ones for a row left out
        // The mask picks one of two real pointers, `target` or `spare`, as
        // the 8-bit walk does.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        target = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(target) & ~away) |
                                             (reinterpret_cast<uintptr_t>(spare) & away));
      } else if (!kFull && ((background >> row) & 1u) != 0) {
        continue;
      }
#if RUOTA_SSE2
      _mm_storel_epi64(reinterpret_cast<__m128i*>(target), row % 2 == 0 ? pairs[row / 2] : seconds[row / 2]);
#else
      StorePair(target, Pair(pixels[row]));
#endif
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

// What both remaps do with the two headers before their walks: the refusal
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

// The wide walk of one frame over planes of `Pixel`, in bands where the
// source has more rows than `bands` says. With `clear`, the walk clears the
// canvas itself: band by band where it walks in bands (RunBandByBand), else
// by `clear` before it starts.
template <typename Pixel, StripLayout kLayout, typename Clear = std::nullptr_t>
void WideWalk(WideTables& tables, const Plane<Pixel>& canvas, const Plane<const Pixel>& source, CanvasBands bands,
              Clear clear = nullptr) {
  // Columns and rows only as far as every table and the room reach.
  const auto columns = std::min(tables.ColX.size(), tables.ColY.size());
  const auto rows = std::min({tables.RowX.size(), tables.RowY.size(), static_cast<size_t>(tables.room.rows)});
  const Tables<int32_t> view{tables.ColX.data(),
                             tables.ColY.data(),
                             tables.RowX.data(),
                             tables.RowY.data(),
                             static_cast<int32_t>(columns),
                             static_cast<int32_t>(rows)};
  const WalkRoom room = tables.room.View();
  Walk<int32_t, std::numeric_limits<int32_t>::max(), kLayout, Pixel> walk(view, room, canvas, source);
  if constexpr (!std::is_same_v<Clear, std::nullptr_t>) {
    if (static_cast<int64_t>(rows) > bands.fromSourceRows &&
        walk.RunBandByBand(bands.rows, room.firstRowAt, room.bandEntries)) {
      return;
    }
    clear();
    walk.Run();
  } else if (static_cast<int64_t>(rows) > bands.fromSourceRows) {
    walk.RunInBands(bands.rows, room.firstRowAt, room.bandEntries);
  } else {
    walk.Run();
  }
}

// The true-colour walk's strip: sixteen columns of 32-bit pixels, the same
// bytes a column as the wide strip's sixty-four of 8-bit ones, so the
// room's strip (walk_room.h) holds it.
constexpr StripLayout kTrueColourStrip{1, true};
static_assert(kTrueColourStrip.groups * static_cast<int32_t>(sizeof(uint32_t)) <= kWideStripGroups);

}  // namespace

void WideRemap(WideTables& tables, uint32_t canvasHandle, uint32_t sourceHandle, MessageBox& messages,
               CanvasBands bands) {
  Remap(canvasHandle, sourceHandle, messages,
        [&tables, bands](const Plane<uint8_t>& canvas, const Plane<const uint8_t>& source) {
          WideWalk<uint8_t, StripLayout{kWideStripGroups, true}>(tables, canvas, source, bands);
        });
}

bool WideRemapTrueColour(WideTables& tables, uint32_t canvasHandle, uint32_t sourceHandle, CanvasBands bands) {
  BITMAP canvasHeader{};
  BITMAP sourceHeader{};
  GetObjectA(canvasHandle, static_cast<int>(sizeof(BITMAP)), &canvasHeader);
  GetObjectA(sourceHandle, static_cast<int>(sizeof(BITMAP)), &sourceHeader);
  if (canvasHeader.bmBitsPixel != 32 || sourceHeader.bmBitsPixel != 32) return false;

  const PixelView canvas(canvasHeader);
  const PixelView source(sourceHeader);
  const Plane<uint32_t> canvasPixels(canvas);
  if (!canvas.HasMemory() || !source.HasMemory() || canvasPixels.columns == 0 || canvasPixels.rows == 0) {
    ClearCanvas(canvasHeader);  // and no write can land
    return true;
  }
  WideWalk<uint32_t, kTrueColourStrip>(tables, canvasPixels, Plane<const uint32_t>(source), bands,
                                       [&canvasHeader] { ClearCanvas(canvasHeader); });
  return true;
}

}  // namespace wide_peer
