#include "exact_turn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "instruction_set.h"
#include "picture.h"
#include "shear_plan.h"
#include "turn_angle.h"
#include "turn_paths.h"
#include "turn_placement.h"

// The three shears on whole pixels, walked backwards from the canvas. Each
// shear moves a line by a shift that depends only on the line, and leaves
// the line's own coordinate alone, so each is undone exactly by moving the
// line back: a canvas pixel (column, row) came from
//
//   i1 = column - s3(row) - dx,   y = row - s2(i1) - dy,   x = i1 - s1(y)
//
// of the turned source, where s1, s2, s3 are the three shifts of
// shear_plan.h (s1 of a row y, s2 of a column i1 = x + s1(y) of the first
// shear's picture, s3 of a canvas row), and dx, dy the turning point's
// place on the canvas less its place in the turned source. The canvas
// pixel shows the picture's pixel (x, y) if that lies in it, and keeps its
// own otherwise: so every canvas pixel is written at most once, and every
// picture pixel lands exactly where the forward walk of shear_plan.h puts
// it (the same shifts, rounded from the same doubles;
// tests/true_turn_against_reference_test.cpp holds the two to each other).
//
// A canvas row's pixels that come from the picture are one run: along the
// row, s2 moves by at most one a pixel (|b| < 1), so y stays in the
// picture over one run of i1, and there x - its distance from the row's
// start - grows by 0, 1 or 2 a pixel (s1 moves by at most one from row to
// row), so it lies in the picture over one run inside it. A table of the
// first i1 of each s2 finds the first run, binary searches the second.
//
// A vector of the canvas at a time, a block (sixteen bytes on SSE2, 16
// pixels in 8 bits or 4 in 32; thirty-two on AVX2): its pixels' i1 are
// consecutive, so their s2 take a few consecutive values, D + 1 at most (D
// = 11 for 16 pixels at 45 degrees, 23 for 32, 0 near rest), and the
// pixels with the same s2 come from one row of the turned source, side by
// side. So a block is D + 1 loads of a vector from the rows it comes
// from, each kept where its s2 is (a mask from a table of each block's s2,
// less their least, made once a frame). A picture turned by a half has its
// rows reversed: the blocks are gathered backwards and reversed once,
// before they are drawn. One turned by an odd number of quarters has the
// picture's columns for rows: it is turned first into a picture of its
// own, tile by tile (16 bytes a side, transposed), so that those rows lie
// side by side. Where a block's loads could reach outside the memory the
// rows lie in (the first and last rows, read past their ends), they are
// taken byte by byte.

namespace {

bool Fits(const Picture& source, const Picture& canvas, const TurnPlacement& placement, uint16_t bits) {
  return source.BitsPerPixel() == bits && canvas.BitsPerPixel() == bits && source.Bits() != nullptr &&
         canvas.Bits() != nullptr && placement.PictureWidth() == source.Width() &&
         placement.PictureHeight() == source.Height();
}

// A shift of a shear: the real one, rounded as shear_plan.h says.
int64_t Shift(double shift) { return static_cast<int64_t>(std::nearbyint(shift)); }

// The three shifts of a pixel, in doubled coordinates relative to the
// turning point: the one expression for each, wherever it is formed.
int64_t FirstShift(const ShearPlan& plan, int64_t v) { return Shift(plan.a * static_cast<double>(v) / 2); }
int64_t SecondShift(const ShearPlan& plan, int64_t u1) { return Shift(plan.b * static_cast<double>(u1) / 2); }
int64_t ThirdShift(const ShearPlan& plan, int64_t v2) { return Shift(plan.a * static_cast<double>(v2) / 2); }

// The first index in [from, to) where `pred`, false then true along it,
// is true; `to` if nowhere.
template <typename Pred>
int64_t FirstWhere(int64_t from, int64_t to, Pred pred) {
  while (from < to) {
    const int64_t middle = from + (to - from) / 2;
    if (pred(middle)) {
      to = middle;
    } else {
      from = middle + 1;
    }
  }
  return from;
}

// What of the 8-bit background the blocks may test fast: a run of indices
// from `least` to `most`, sixteen at a time; any other set index by index.
struct Drawn {
  const TurnBackground* background;
  int least;
  int most;  // below least: not a run
};

Drawn DrawnOf(const TurnBackground& background) {
  Drawn drawn{&background, 0, -1};
  int least = 0;
  while (least < 256 && !background.test(static_cast<size_t>(least))) ++least;
  if (least == 256) return drawn;
  int most = least;
  while (most + 1 < 256 && background.test(static_cast<size_t>(most + 1))) ++most;
  if (background.count() == static_cast<size_t>(most - least + 1)) {
    drawn.least = least;
    drawn.most = most;
  }
  return drawn;
}

template <typename Pixel>
bool IsBackground(Pixel value, const Drawn& drawn) {
  if constexpr (sizeof(Pixel) == 1) {
    return drawn.background->test(value);
  } else {
    return (value >> 24) == 0;
  }
}

// Room for the turned source of a picture turned by an odd number of
// quarters: up to kKeptRoom bytes are kept by each thread from one call to
// the next, so that the frames of a drag or a spin do not each take fresh
// memory from the system and fault its pages in; more is taken for the
// call alone, into `own`.
constexpr size_t kKeptRoom = size_t{16} << 20;

template <typename Pixel>
Pixel* Room(std::unique_ptr<Pixel[]>& own, size_t pixels) {
  if (pixels * sizeof(Pixel) > kKeptRoom) {
    own.reset(new Pixel[pixels]);
    return own.get();
  }
  static thread_local std::unique_ptr<Pixel[]> kept;
  static thread_local size_t keptPixels = 0;
  if (pixels > keptPixels) {
    kept.reset();
    kept.reset(new Pixel[pixels]);
    keptPixels = pixels;
  }
  return kept.get();
}

#if RUOTA_SSE2
// A tile of 16 bytes a side: kTile rows of kTile pixels.
template <typename Pixel>
inline constexpr int64_t kTile = 16 / static_cast<int64_t>(sizeof(Pixel));

// The tile's rows as its columns.
template <typename Pixel>
__attribute__((always_inline)) inline void Transpose(Pixel (&tile)[kTile<Pixel>][kTile<Pixel>]) {
  constexpr int64_t n = kTile<Pixel>;
  __m128i r[n];
  for (int64_t k = 0; k < n; ++k) r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile[k]));
  if constexpr (sizeof(Pixel) == 4) {
    const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]);
    const __m128i t1 = _mm_unpacklo_epi32(r[2], r[3]);
    const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]);
    const __m128i t3 = _mm_unpackhi_epi32(r[2], r[3]);
    r[0] = _mm_unpacklo_epi64(t0, t1);
    r[1] = _mm_unpackhi_epi64(t0, t1);
    r[2] = _mm_unpacklo_epi64(t2, t3);
    r[3] = _mm_unpackhi_epi64(t2, t3);
  } else {
    // Four rounds of interleaving, bytes, then pairs, quads and halves:
    // after round k, register i holds what row and column numbers with bit
    // k swapped held.
    __m128i t[16];
    for (int round = 0; round < 2; ++round) {
      for (int64_t k = 0; k < 8; ++k) {
        t[2 * k] = _mm_unpacklo_epi8(r[k], r[k + 8]);
        t[2 * k + 1] = _mm_unpackhi_epi8(r[k], r[k + 8]);
      }
      for (int64_t k = 0; k < 8; ++k) {
        r[2 * k] = _mm_unpacklo_epi8(t[k], t[k + 8]);
        r[2 * k + 1] = _mm_unpackhi_epi8(t[k], t[k + 8]);
      }
    }
  }
  for (int64_t k = 0; k < n; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(tile[k]), r[k]);
}
#endif

// What the blocks of one frame read, for each path's walk of a canvas row
// (RowBlocksSse2, RowBlocksAvx2). A block is the `lanes` pixels of one
// vector, i1 from firstI1 + B lanes on for block B.
template <typename Pixel>
struct BlockWalk {
  int64_t lanes;
  const Pixel* steps;     // per block, each lane's s2 above the block's least, in the order the lanes are read
  const int64_t* least;   // per block, its least s2
  const int64_t* spread;  // per block, its most s2 less its least
  const int64_t* offset;  // per row y of the turned source: where block 0's lanes of it lie in `rows`
  int64_t step;           // bytes from one block's lanes to the next's
  const uint8_t* rows;    // the memory the rows lie in, `bytes` of it
  int64_t bytes;
  const int64_t* unsafe;  // per row y, the rows before it whose lanes of some block reach outside `rows` (read
                          // byte by byte, the bytes outside as 0); one more for all of them
  int64_t height;         // of the turned source
  int64_t firstI1;
  bool backwards;  // the lanes read in reverse (a picture turned by a half)
  Drawn drawn;
};

// Whether every row a block reads, from `top` - `last` to `top` - `first`,
// lies whole in the rows' memory.
template <typename Pixel>
bool Safe(const BlockWalk<Pixel>& walk, int64_t top, int64_t first, int64_t last) {
  return walk.unsafe[top - first + 1] == walk.unsafe[top - last];
}

// Sixteen or thirty-two bytes `offset` bytes into the rows' memory, those
// of them outside it as 0, byte by byte.
template <typename Pixel, size_t kBytes>
void LoadBytes(const BlockWalk<Pixel>& walk, int64_t offset, uint8_t (&bytes)[kBytes]) {
  for (int64_t k = 0; k < static_cast<int64_t>(kBytes); ++k) {
    bytes[k] = offset + k >= 0 && offset + k < walk.bytes ? walk.rows[offset + k] : 0;
  }
}

// The lanes of `values` whose bit of `mask` (one a byte) is set, onto
// `out`, one pixel at a time: a block at the canvas's edge.
template <typename Pixel>
void StoreLanes(const Pixel* values, int64_t lanes, uint32_t mask, Pixel* out) {
  for (int64_t j = 0; j < lanes; ++j) {
    if ((mask >> (j * static_cast<int64_t>(sizeof(Pixel)))) & 1u) out[j] = values[j];
  }
}

// The lanes of the 8-bit `values` whose index is of the background, as
// bytes of 0xFF: any set of indices, index by index.
template <size_t kBytes>
void MarkBackground(const Drawn& drawn, const uint8_t (&values)[kBytes], uint8_t (&marks)[kBytes]) {
  for (size_t k = 0; k < kBytes; ++k) marks[k] = drawn.background->test(values[k]) ? 0xFF : 0;
}

#if RUOTA_SSE2
template <typename Pixel>
__attribute__((always_inline)) inline __m128i Load16(const BlockWalk<Pixel>& walk, int64_t offset, bool safe) {
  if (safe) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(walk.rows + offset));
  alignas(16) uint8_t bytes[16];
  LoadBytes(walk, offset, bytes);
  return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

// One canvas row's run [from, to) of i1, each i1 drawn at canvas column i1
// + shift of `out`, sixteen bytes a block; `top` is the row less dy.
template <typename Pixel>
void RowBlocksSse2(const BlockWalk<Pixel>& walk, int64_t top, int64_t from, int64_t to, int64_t shift, Pixel* out,
                   int64_t canvasWidth) {
  constexpr bool kIndices = sizeof(Pixel) == 1;
  const int64_t lanes = walk.lanes;
  const __m128i one = kIndices ? _mm_set1_epi8(1) : _mm_set1_epi32(1);
  const __m128i order =
      kIndices ? _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15) : _mm_setr_epi32(0, 1, 2, 3);
  for (int64_t block = (from - walk.firstI1) / lanes; block <= (to - 1 - walk.firstI1) / lanes; ++block) {
    const int64_t i1 = walk.firstI1 + block * lanes;
    // Row y of the lanes of each step d above the block's least s2: blockTop - d.
    const int64_t blockTop = top - walk.least[block];
    const int64_t first = std::max<int64_t>(0, blockTop - (walk.height - 1));
    const int64_t last = std::min(walk.spread[block], blockTop);
    const __m128i steps = _mm_loadu_si128(reinterpret_cast<const __m128i*>(walk.steps + block * lanes));
    __m128i step = kIndices ? _mm_set1_epi8(static_cast<char>(first)) : _mm_set1_epi32(static_cast<int32_t>(first));
    const uint8_t* at = walk.rows + block * walk.step;
    __m128i pixels = _mm_setzero_si128();
    if (Safe(walk, blockTop, first, last)) {
      for (int64_t d = first; d <= last; ++d) {
        const __m128i taken = kIndices ? _mm_cmpeq_epi8(steps, step) : _mm_cmpeq_epi32(steps, step);
        const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + walk.offset[blockTop - d]));
        pixels = _mm_or_si128(pixels, _mm_and_si128(loaded, taken));
        step = kIndices ? _mm_add_epi8(step, one) : _mm_add_epi32(step, one);
      }
    } else {
      for (int64_t d = first; d <= last; ++d) {
        const __m128i taken = kIndices ? _mm_cmpeq_epi8(steps, step) : _mm_cmpeq_epi32(steps, step);
        const int64_t offset = block * walk.step + walk.offset[blockTop - d];
        pixels = _mm_or_si128(pixels, _mm_and_si128(Load16(walk, offset, false), taken));
        step = kIndices ? _mm_add_epi8(step, one) : _mm_add_epi32(step, one);
      }
    }
    if (walk.backwards) {
      pixels = _mm_shuffle_epi32(pixels, 0x1B);
      if constexpr (kIndices) {
        pixels = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, 0xB1), 0xB1);
        pixels = _mm_or_si128(_mm_slli_epi16(pixels, 8), _mm_srli_epi16(pixels, 8));
      }
    }
    // The block's lanes in the row's run, less the background.
    __m128i drawn = _mm_set1_epi8(static_cast<char>(0xFF));
    if (i1 < from || i1 + lanes > to) {
      const int64_t low = std::max<int64_t>(from - i1, 0);
      const int64_t high = std::min<int64_t>(to - 1 - i1, lanes - 1);
      if constexpr (kIndices) {
        drawn = _mm_andnot_si128(_mm_cmpgt_epi8(order, _mm_set1_epi8(static_cast<char>(high))),
                                 _mm_cmpgt_epi8(order, _mm_set1_epi8(static_cast<char>(low - 1))));
      } else {
        drawn = _mm_andnot_si128(_mm_cmpgt_epi32(order, _mm_set1_epi32(static_cast<int32_t>(high))),
                                 _mm_cmpgt_epi32(order, _mm_set1_epi32(static_cast<int32_t>(low - 1))));
      }
    }
    __m128i background;
    if constexpr (kIndices) {
      const Drawn& set = walk.drawn;
      if (set.least <= set.most) {
        const __m128i above = _mm_sub_epi8(pixels, _mm_set1_epi8(static_cast<char>(set.least)));
        const __m128i past = _mm_subs_epu8(above, _mm_set1_epi8(static_cast<char>(set.most - set.least)));
        background = _mm_cmpeq_epi8(past, _mm_setzero_si128());
      } else {
        alignas(16) uint8_t values[16];
        alignas(16) uint8_t marks[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(values), pixels);
        MarkBackground(set, values, marks);
        background = _mm_load_si128(reinterpret_cast<const __m128i*>(marks));
      }
    } else {
      const __m128i alpha = _mm_and_si128(pixels, _mm_set1_epi32(static_cast<int32_t>(0xFF000000u)));
      background = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
    }
    drawn = _mm_andnot_si128(background, drawn);
    const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(drawn));
    if (mask == 0) continue;
    const int64_t column = i1 + shift;
    if (column >= 0 && column + lanes <= canvasWidth) {
      auto* to16 = reinterpret_cast<__m128i*>(out + column);
      const __m128i under = _mm_loadu_si128(to16);
      _mm_storeu_si128(to16, _mm_or_si128(_mm_and_si128(drawn, pixels), _mm_andnot_si128(drawn, under)));
      continue;
    }
    alignas(16) Pixel values[16 / sizeof(Pixel)];
    _mm_store_si128(reinterpret_cast<__m128i*>(values), pixels);
    StoreLanes(values, lanes, mask, out + column);
  }
}
#endif

#if RUOTA_AVX2
template <typename Pixel>
RUOTA_AVX2_INLINE __m256i Load32(const BlockWalk<Pixel>& walk, int64_t offset) {
  alignas(32) uint8_t bytes[32];
  LoadBytes(walk, offset, bytes);
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// As RowBlocksSse2, thirty-two bytes a block.
template <typename Pixel>
RUOTA_AVX2_FUNCTION void RowBlocksAvx2(const BlockWalk<Pixel>& walk, int64_t top, int64_t from, int64_t to,
                                       int64_t shift, Pixel* out, int64_t canvasWidth) {
  constexpr bool kIndices = sizeof(Pixel) == 1;
  const int64_t lanes = walk.lanes;
  const __m256i one = kIndices ? _mm256_set1_epi8(1) : _mm256_set1_epi32(1);
  const __m256i order = kIndices ? _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                                    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31)
                                 : _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int64_t block = (from - walk.firstI1) / lanes; block <= (to - 1 - walk.firstI1) / lanes; ++block) {
    const int64_t i1 = walk.firstI1 + block * lanes;
    const int64_t blockTop = top - walk.least[block];
    const int64_t first = std::max<int64_t>(0, blockTop - (walk.height - 1));
    const int64_t last = std::min(walk.spread[block], blockTop);
    const __m256i steps = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(walk.steps + block * lanes));
    __m256i step =
        kIndices ? _mm256_set1_epi8(static_cast<char>(first)) : _mm256_set1_epi32(static_cast<int32_t>(first));
    const uint8_t* at = walk.rows + block * walk.step;
    __m256i pixels = _mm256_setzero_si256();
    if (Safe(walk, blockTop, first, last)) {
      for (int64_t d = first; d <= last; ++d) {
        const __m256i taken = kIndices ? _mm256_cmpeq_epi8(steps, step) : _mm256_cmpeq_epi32(steps, step);
        const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + walk.offset[blockTop - d]));
        pixels = _mm256_or_si256(pixels, _mm256_and_si256(loaded, taken));
        step = kIndices ? _mm256_add_epi8(step, one) : _mm256_add_epi32(step, one);
      }
    } else {
      for (int64_t d = first; d <= last; ++d) {
        const __m256i taken = kIndices ? _mm256_cmpeq_epi8(steps, step) : _mm256_cmpeq_epi32(steps, step);
        const int64_t offset = block * walk.step + walk.offset[blockTop - d];
        pixels = _mm256_or_si256(pixels, _mm256_and_si256(Load32(walk, offset), taken));
        step = kIndices ? _mm256_add_epi8(step, one) : _mm256_add_epi32(step, one);
      }
    }
    if (walk.backwards) {
      if constexpr (kIndices) {
        const __m256i reversed = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12,
                                                  11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        pixels = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(pixels, reversed), 0x4E);
      } else {
        pixels = _mm256_permutevar8x32_epi32(pixels, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
      }
    }
    __m256i drawn = _mm256_set1_epi8(static_cast<char>(0xFF));
    if (i1 < from || i1 + lanes > to) {
      const int64_t low = std::max<int64_t>(from - i1, 0);
      const int64_t high = std::min<int64_t>(to - 1 - i1, lanes - 1);
      if constexpr (kIndices) {
        drawn = _mm256_andnot_si256(_mm256_cmpgt_epi8(order, _mm256_set1_epi8(static_cast<char>(high))),
                                    _mm256_cmpgt_epi8(order, _mm256_set1_epi8(static_cast<char>(low - 1))));
      } else {
        drawn = _mm256_andnot_si256(_mm256_cmpgt_epi32(order, _mm256_set1_epi32(static_cast<int32_t>(high))),
                                    _mm256_cmpgt_epi32(order, _mm256_set1_epi32(static_cast<int32_t>(low - 1))));
      }
    }
    __m256i background;
    if constexpr (kIndices) {
      const Drawn& set = walk.drawn;
      if (set.least <= set.most) {
        const __m256i above = _mm256_sub_epi8(pixels, _mm256_set1_epi8(static_cast<char>(set.least)));
        const __m256i past = _mm256_subs_epu8(above, _mm256_set1_epi8(static_cast<char>(set.most - set.least)));
        background = _mm256_cmpeq_epi8(past, _mm256_setzero_si256());
      } else {
        alignas(32) uint8_t values[32];
        alignas(32) uint8_t marks[32];
        _mm256_store_si256(reinterpret_cast<__m256i*>(values), pixels);
        MarkBackground(set, values, marks);
        background = _mm256_load_si256(reinterpret_cast<const __m256i*>(marks));
      }
    } else {
      const __m256i alpha = _mm256_and_si256(pixels, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)));
      background = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256());
    }
    drawn = _mm256_andnot_si256(background, drawn);
    const auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(drawn));
    if (mask == 0) continue;
    const int64_t column = i1 + shift;
    if (column >= 0 && column + lanes <= canvasWidth) {
      auto* to32 = reinterpret_cast<__m256i*>(out + column);
      const __m256i under = _mm256_loadu_si256(to32);
      _mm256_storeu_si256(to32, _mm256_blendv_epi8(under, pixels, drawn));
      continue;
    }
    alignas(32) Pixel values[32 / sizeof(Pixel)];
    _mm256_store_si256(reinterpret_cast<__m256i*>(values), pixels);
    StoreLanes(values, lanes, mask, out + column);
  }
}
#endif

template <typename Pixel>
class InverseTurn {
 public:
  InverseTurn(const Picture& source, Picture& canvas, const ShearPlan& plan, const Drawn& drawn, TurnPath path)
      : source_(source),
        canvas_(canvas),
        plan_(plan),
        drawn_(drawn),
        path_(path),
        lanes_((path == TurnPath::kAvx2 ? 32 : 16) / static_cast<int64_t>(sizeof(Pixel))) {}

  void Run() {
    Shifts();
    Reaching();
    const int64_t firstRow = std::max<int64_t>(0, dy_ + leastSecond_);
    const int64_t endRow = std::min<int64_t>(canvas_.Height(), dy_ + mostSecond_ + plan_.height);
    if (path_ == TurnPath::kPlain) {
      for (int64_t row = firstRow; row < endRow; ++row) RowByPixels(row);
      return;
    }
#if RUOTA_SSE2
    Blocks();
    const BlockWalk<Pixel> walk{lanes_,
                                blockSteps_.data(),
                                blockLeast_.data(),
                                blockSpread_.data(),
                                offset_.data(),
                                step_,
                                rows_,
                                bytes_,
                                unsafe_.data(),
                                plan_.height,
                                firstI1_,
                                plan_.quarters == 2,
                                drawn_};
    for (int64_t row = firstRow; row < endRow; ++row) {
      int64_t from = 0;
      int64_t to = 0;
      int64_t shift = 0;
      if (!RunOf(row, &from, &to, &shift)) continue;
      auto* out = reinterpret_cast<Pixel*>(canvas_.Row(static_cast<int32_t>(row)));
#if RUOTA_AVX2
      if (path_ == TurnPath::kAvx2) {
        RowBlocksAvx2(walk, row - dy_, from, to, shift, out, canvas_.Width());
        continue;
      }
#endif
      RowBlocksSse2(walk, row - dy_, from, to, shift, out, canvas_.Width());
    }
#endif
  }

 private:
  int64_t Second(int64_t i1) const { return second_[static_cast<size_t>(i1 - firstI1_)]; }

  // The shifts of the turned source's rows, s1, and of the first shear's
  // columns, s2, whole blocks of them.
  void Shifts() {
    const int64_t h = plan_.height;
    const int64_t w = plan_.width;
    first_.resize(static_cast<size_t>(h));
    for (int64_t y = 0; y < h; ++y) first_[y] = FirstShift(plan_, 2 * y + 1 - plan_.twiceY);
    const auto [least, most] = std::minmax_element(first_.begin(), first_.end());
    firstI1_ = *least;
    endI1_ = *most + w;
    blocks_ = (endI1_ - firstI1_ + lanes_ - 1) / lanes_;
    second_.resize(static_cast<size_t>(blocks_ * lanes_));
    for (size_t i = 0; i < second_.size(); ++i) {
      second_[i] = SecondShift(plan_, 2 * (static_cast<int64_t>(i) + firstI1_) + 1 - plan_.twiceX);
    }
    const auto [leastSecond, mostSecond] = std::minmax_element(second_.begin(), second_.end());
    leastSecond_ = *leastSecond;
    mostSecond_ = *mostSecond;
    rising_ = second_.back() >= second_.front();
    dx_ = (plan_.twiceCanvasX - plan_.twiceX) / 2;
    dy_ = (plan_.twiceCanvasY - plan_.twiceY) / 2;
  }

  // What the blocks read: each block's least s2 and the rest of each of its
  // lanes' above it, and where row y's pixels for the lanes of block B lie,
  // rows_ + offset_[y] + B step_ bytes.
  void Blocks() {
    blockLeast_.resize(static_cast<size_t>(blocks_));
    blockSpread_.resize(static_cast<size_t>(blocks_));
    blockSteps_.resize(static_cast<size_t>(blocks_ * lanes_));
    for (int64_t block = 0; block < blocks_; ++block) {
      const auto from = second_.begin() + block * lanes_;
      const auto [low, high] = std::minmax_element(from, from + lanes_);
      blockLeast_[block] = *low;
      blockSpread_[block] = *high - *low;
      Pixel* steps = blockSteps_.data() + block * lanes_;
      for (int64_t j = 0; j < lanes_; ++j) {
        // Backwards for a picture turned by a half (see below).
        const int64_t lane = plan_.quarters == 2 ? lanes_ - 1 - j : j;
        steps[lane] = static_cast<Pixel>(from[j] - *low);
      }
    }
    const int64_t h = plan_.height;
    const int64_t w = plan_.width;
    const auto size = static_cast<int64_t>(sizeof(Pixel));
    offset_.resize(static_cast<size_t>(h));
    if (plan_.quarters % 2 == 0) {
      const int64_t stride = source_.Stride();
      rows_ = source_.Bits();
      bytes_ = source_.ByteCount();
      for (int64_t y = 0; y < h; ++y) {
        if (plan_.quarters == 0) {
          // Lane j: x = B lanes + j + firstI1 - s1(y), of the picture's row y.
          offset_[y] = y * stride + (firstI1_ - first_[y]) * size;
        } else {
          // Turned by a half: lane j holds i1 = B lanes + lanes - 1 - j,
          // x = that - s1(y), the picture's pixel (W - 1 - x, H - 1 - y):
          // the lanes read the picture's row forwards.
          offset_[y] = (h - 1 - y) * stride + (w - lanes_ - firstI1_ + first_[y]) * size;
        }
      }
      step_ = plan_.quarters == 0 ? lanes_ * size : -lanes_ * size;
    } else {
      TurnSource();
      for (int64_t y = 0; y < h; ++y) offset_[y] = (y * w + firstI1_ - first_[y]) * size;
      step_ = lanes_ * size;
    }
    // The rows some block's lanes of which reach outside the rows' memory,
    // counted: unsafe_[y] of them before row y.
    const int64_t reach = (blocks_ - 1) * step_;
    unsafe_.resize(static_cast<size_t>(h + 1));
    unsafe_[0] = 0;
    for (int64_t y = 0; y < h; ++y) {
      const bool outside = offset_[y] + std::min<int64_t>(0, reach) < 0 ||
                           offset_[y] + std::max<int64_t>(0, reach) + lanes_ * size > bytes_;
      unsafe_[y + 1] = unsafe_[y] + (outside ? 1 : 0);
    }
  }

  // The turned source of a picture turned by an odd number of quarters,
  // tile by tile: for a quarter, turned (x, y) is picture (W - 1 - y, x),
  // so picture row x0 + k at columns W - y0 - T on gives, transposed,
  // turned rows y0 + T - 1 down to y0; for three quarters, turned (x, y) is
  // picture (y, H - 1 - x), so picture row H - 1 - x0 - k at columns y0 on
  // gives, transposed, turned rows y0 on.
  void TurnSource() {
    const int64_t w = plan_.width;
    const int64_t h = plan_.height;
    const int64_t pictureWidth = plan_.pictureWidth;
    const int64_t pictureHeight = plan_.pictureHeight;
    Pixel* turned = Room(turnedRoom_, static_cast<size_t>(w * h));
    rows_ = reinterpret_cast<const uint8_t*>(turned);
    bytes_ = w * h * static_cast<int64_t>(sizeof(Pixel));
    const auto from = [this](int64_t x, int64_t y) {
      return reinterpret_cast<const Pixel*>(source_.Row(static_cast<int32_t>(y)))[x];
    };
    const auto one = [&](int64_t x, int64_t y) {
      turned[y * w + x] = plan_.quarters == 1 ? from(pictureWidth - 1 - y, x) : from(y, pictureHeight - 1 - x);
    };
#if RUOTA_SSE2
    constexpr int64_t T = kTile<Pixel>;
    Pixel tile[T][T];
    for (int64_t y0 = 0; y0 < h; y0 += T) {
      for (int64_t x0 = 0; x0 < w; x0 += T) {
        if (x0 + T > w || y0 + T > h) {
          for (int64_t y = y0; y < std::min(y0 + T, h); ++y) {
            for (int64_t x = x0; x < std::min(x0 + T, w); ++x) one(x, y);
          }
          continue;
        }
        for (int64_t k = 0; k < T; ++k) {
          const Pixel* in =
              plan_.quarters == 1
                  ? reinterpret_cast<const Pixel*>(source_.Row(static_cast<int32_t>(x0 + k))) + pictureWidth - y0 - T
                  : reinterpret_cast<const Pixel*>(source_.Row(static_cast<int32_t>(pictureHeight - 1 - x0 - k))) + y0;
          std::memcpy(tile[k], in, sizeof tile[k]);
        }
        Transpose(tile);
        for (int64_t c = 0; c < T; ++c) {
          const int64_t y = plan_.quarters == 1 ? y0 + T - 1 - c : y0 + c;
          std::memcpy(turned + y * w + x0, tile[c], sizeof tile[c]);
        }
      }
    }
#else
    for (int64_t y = 0; y < h; ++y) {
      for (int64_t x = 0; x < w; ++x) one(x, y);
    }
#endif
  }

  // For each s2 from the least on (from the most down where s2 falls with
  // i1), the first i1 whose s2 reaches it.
  void Reaching() {
    reaching_.assign(static_cast<size_t>(mostSecond_ - leastSecond_ + 1), endI1_);
    size_t next = 0;
    for (int64_t i1 = firstI1_; i1 < endI1_; ++i1) {
      const int64_t past = rising_ ? Second(i1) - leastSecond_ : mostSecond_ - Second(i1);
      for (; static_cast<int64_t>(next) <= past; ++next) reaching_[next] = i1;
    }
  }

  // The first i1 whose s2 is at least `second` (at most, where s2 falls),
  // endI1_ if none.
  int64_t FirstReaching(int64_t second) const {
    const int64_t past = rising_ ? second - leastSecond_ : mostSecond_ - second;
    if (past <= 0) return firstI1_;
    if (past >= static_cast<int64_t>(reaching_.size())) return endI1_;
    return reaching_[static_cast<size_t>(past)];
  }

  // The run of i1 whose pixel in canvas row `row` comes from the picture,
  // [*from, *to), as above: its rows found in the table of Reaching, its
  // columns by binary searches.
  void Span(int64_t row, int64_t* from, int64_t* to) const {
    const int64_t h = plan_.height;
    const int64_t w = plan_.width;
    // y = row - dy - s2(i1) in 0..h - 1: s2 from row - dy - h + 1 to row - dy.
    const int64_t high = row - dy_;
    const int64_t low = high - h + 1;
    const int64_t first = rising_ ? FirstReaching(low) : FirstReaching(high);
    const int64_t end = std::max(first, rising_ ? FirstReaching(high + 1) : FirstReaching(low - 1));
    // x = i1 - s1(y) in 0..w - 1.
    const auto x = [&](int64_t i1) { return i1 - first_[static_cast<size_t>(high - Second(i1))]; };
    *from = FirstWhere(first, end, [&](int64_t i1) { return x(i1) >= 0; });
    *to = FirstWhere(*from, end, [&](int64_t i1) { return x(i1) >= w; });
  }

  // The run of canvas row `row`, cut to the canvas, and the canvas column
  // less i1 there; false where none of it is on the canvas.
  bool RunOf(int64_t row, int64_t* from, int64_t* to, int64_t* shift) const {
    Span(row, from, to);
    *shift = ThirdShift(plan_, 2 * row + 1 - plan_.twiceCanvasY) + dx_;
    *from = std::max(*from, -*shift);
    *to = std::min(*to, canvas_.Width() - *shift);
    return *from < *to;
  }

  void RowByPixels(int64_t row) {
    int64_t from = 0;
    int64_t to = 0;
    int64_t shift = 0;
    if (!RunOf(row, &from, &to, &shift)) return;
    auto* out = reinterpret_cast<Pixel*>(canvas_.Row(static_cast<int32_t>(row)));
    for (int64_t i1 = from; i1 < to; ++i1) {
      const auto y = static_cast<int32_t>(row - dy_ - Second(i1));
      const auto x = static_cast<int32_t>(i1 - first_[y]);
      const Pixel value = reinterpret_cast<const Pixel*>(source_.Row(plan_.SourceRow(x, y)))[plan_.SourceColumn(x, y)];
      if (!IsBackground(value, drawn_)) out[i1 + shift] = value;
    }
  }

  const Picture& source_;
  Picture& canvas_;
  const ShearPlan& plan_;
  Drawn drawn_;
  TurnPath path_;
  int64_t lanes_;                // pixels a block: one vector of the path
  std::vector<int64_t> first_;   // s1 of each row of the turned source
  std::vector<int64_t> second_;  // s2 of each i1 from firstI1_ on, whole blocks of them
  int64_t firstI1_ = 0;          // the first shear's columns: i1 from firstI1_ to endI1_ - 1
  int64_t endI1_ = 0;
  int64_t blocks_ = 0;
  bool rising_ = true;  // whether s2 grows with i1
  int64_t leastSecond_ = 0;
  int64_t mostSecond_ = 0;
  int64_t dx_ = 0;
  int64_t dy_ = 0;
  std::vector<int64_t> reaching_;     // Reaching's table
  std::vector<int64_t> blockLeast_;   // each block's least s2
  std::vector<int64_t> blockSpread_;  // and its most less it
  std::vector<Pixel> blockSteps_;     // each lane's s2 above the least, lanes_ a block
  const uint8_t* rows_ = nullptr;     // the memory the blocks' rows lie in, bytes_ of it
  int64_t bytes_ = 0;
  std::vector<int64_t> unsafe_;
  std::vector<int64_t> offset_;
  int64_t step_ = 0;
  std::unique_ptr<Pixel[]> turnedRoom_;
};

template <typename Pixel>
bool TurnOn(TurnPath path, const Picture& source, Picture& canvas, const TurnAngle& angle,
            const TurnPlacement& placement, const Drawn& drawn) {
  if (!CanTake(path) || !Fits(source, canvas, placement, sizeof(Pixel) * 8)) return false;
  const ShearPlan plan(angle, placement);
  InverseTurn<Pixel>(source, canvas, plan, drawn, path).Run();
  return true;
}

}  // namespace

bool ExactTurnOn(TurnPath path, const Picture& source, const TurnBackground& background, Picture& canvas,
                 const TurnAngle& angle, const TurnPlacement& placement) {
  return TurnOn<uint8_t>(path, source, canvas, angle, placement, DrawnOf(background));
}

bool ExactTurnOn(TurnPath path, const Picture& source, Picture& canvas, const TurnAngle& angle,
                 const TurnPlacement& placement) {
  return TurnOn<uint32_t>(path, source, canvas, angle, placement, Drawn{nullptr, 0, -1});
}

bool ExactTurn(const Picture& source, const TurnBackground& background, Picture& canvas, const TurnAngle& angle,
               const TurnPlacement& placement) {
  return ExactTurnOn(FastestTurnPath(), source, background, canvas, angle, placement);
}

bool ExactTurn(const Picture& source, Picture& canvas, const TurnAngle& angle, const TurnPlacement& placement) {
  return ExactTurnOn(FastestTurnPath(), source, canvas, angle, placement);
}
