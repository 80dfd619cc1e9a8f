#include "filtered_turn.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "instruction_set.h"
#include "picture.h"
#include "shear_plan.h"
#include "turn_angle.h"
#include "turn_placement.h"

// Each pass moves its lines (rows, then columns, then rows: shear_plan.h)
// and samples every moved pixel at its position t in the line it reads,
// t = floor(t) + f: with n taps, from the line's pixels floor(t) - n/2 + 1
// to floor(t) + n/2, tap k weighing K(k - n/2 + 1 - f) for the kernel K.
// f is the same for every pixel of a line, so the line has one set of
// weights.
//
// Fixed point. The weights of a line are rounded to the nearest 1/16384,
// and the one nearest t takes what their sum lacks of (or has past) 16384,
// so that they sum to exactly one: a line of one colour comes out that
// colour exactly, and nothing drifts however often a picture is turned.
// Values between the passes keep 6 bits more than the picture's (a channel
// 0..255 is 0..16320), signed, so that the kernel's overshoot and
// undershoot are carried, not cut, until the last pass. Each pass rounds
// its sum to nearest, halves up, with one shift: (sum + 2^(s-1)) >> s. The
// last one cuts each channel to 0..255 and each colour to at most alpha.
//
// Edges: colour and coverage. Past its ends a line has no pixels; a pass
// reads the line's first or last pixel in place of each tap past them, so
// that the colour near an edge is the picture's own, and nothing rings
// past it. Where the picture lies is kept apart, as each pixel's coverage:
// 1 inside, the part of a moved pixel that overlaps its line's pixels,
// min(t + 1, n - t) for a line of n, at a line's ends, 0 outside; each
// pass moves the coverage as a straight line between the two pixels
// around t, (1 - f) c(floor t) + f c(floor t + 1), on the pixels of the
// pass before. The last pass multiplies colour by coverage, once: the
// picture's sides come out antialiased by how much of each canvas pixel
// they cover, and a pixel wholly inside keeps its colour exactly. Coverage
// is in 1/16384 too, rounded the same way.

namespace {

constexpr int kMaxTaps = 8;
constexpr int kWeightBits = 14;
constexpr int32_t kOne = 1 << kWeightBits;
constexpr int kCarriedBits = 6;

// One pixel between passes: the four channels in the picture's byte order
// (blue, green, red, alpha), with kCarriedBits more bits.
struct Carried {
  std::array<int16_t, 4> c;
};

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

// Keys' cubic with a = -0.75: interpolating, 4 taps.
double MovingKernel(double x) {
  constexpr double a = -0.75;
  x = std::fabs(x);
  if (x < 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
  if (x < 2) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
  return 0;
}

// Lanczos' windowed sinc of 4 lobes: 8 taps.
double RestingKernel(double x) { return std::fabs(x) < 4 ? Sinc(x) * Sinc(x / 4) : 0.0; }

struct Kernel {
  int taps;
  double (*weight)(double);
};

Kernel KernelFor(TurnQuality quality) {
  return quality == TurnQuality::kMoving ? Kernel{4, MovingKernel} : Kernel{8, RestingKernel};
}

// How a line's pixels are sampled: moved pixel X at t = X + base + f of
// the line read, its colour with `weights` from pixel X + base - taps/2 + 1
// on, its coverage with `part` (f in 1/16384) of pixel X + base + 1 and the
// rest of pixel X + base.
struct LineFilter {
  int64_t base = 0;
  double fraction = 0;
  int32_t part = 0;
  std::array<int16_t, kMaxTaps> weights{};
};

LineFilter MakeFilter(double t0, const Kernel& kernel) {
  LineFilter filter;
  const double base = std::floor(t0);
  filter.base = static_cast<int64_t>(base);
  filter.fraction = t0 - base;
  filter.part = static_cast<int32_t>(std::nearbyint(filter.fraction * kOne));
  std::array<double, kMaxTaps> real{};
  double sum = 0;
  for (int k = 0; k < kernel.taps; ++k) {
    const int offset = k - kernel.taps / 2 + 1;  // of tap k from floor(t)
    real[k] = kernel.weight(offset - filter.fraction);
    sum += real[k];
  }
  int32_t total = 0;
  for (int k = 0; k < kernel.taps; ++k) {
    filter.weights[k] = static_cast<int16_t>(std::nearbyint(real[k] / sum * kOne));
    total += filter.weights[k];
  }
  const int nearest = kernel.taps / 2 - 1 + (filter.fraction >= 0.5 ? 1 : 0);
  filter.weights[nearest] = static_cast<int16_t>(filter.weights[nearest] + (kOne - total));
  return filter;
}

// The moved pixels X that a line of `nodes` pixels reaches at all, t in
// (-1, nodes): from -base - 1 (-base when f is 0) to nodes - base - 1.
int64_t FirstReached(const LineFilter& filter) { return -filter.base - (filter.fraction > 0 ? 1 : 0); }
int64_t LastReached(const LineFilter& filter, int64_t nodes) { return nodes - filter.base - 1; }

int64_t RoundShift(int64_t sum, int shift) { return (sum + (int64_t{1} << (shift - 1))) >> shift; }

int16_t Saturate(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX)); }

// A line's weights two by two, as SSE2's pmaddwd takes them: tap pair p
// is (w[2p], w[2p + 1]) in each 32-bit lane of lanes[p].
struct PairedWeights {
  alignas(16) std::array<std::array<int32_t, 4>, kMaxTaps / 2> lanes{};
};

PairedWeights Paired(const LineFilter& filter) {
  PairedWeights paired;
  for (size_t p = 0; p < paired.lanes.size(); ++p) {
    const auto low = static_cast<uint16_t>(filter.weights[2 * p]);
    const auto high = static_cast<uint16_t>(filter.weights[2 * p + 1]);
    paired.lanes[p].fill(static_cast<int32_t>(low | (uint32_t{high} << 16)));
  }
  return paired;
}

// The fast paths below sum the pixels of a moved line whose taps all lie
// inside the line read and whose coverage is whole: the same sums as
// Sums, in 32 bits (which they fit: at most 1.4 x 16384 x 32767), rounded
// and saturated the same way.

#if RUOTA_SSE2
__m128i Lanes(const PairedWeights& paired, int p) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(paired.lanes[p].data()));
}

__m128i LoadPixels(const Carried* pixel) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel)); }
__m128i LoadPixel(const Carried* pixel) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel)); }

__m128i RoundDown(__m128i sum, int shift) {
  return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (shift - 1))), shift);
}

// The sums of moved pixels i and i + 1, from in[i + k] and in[i + 1 + k].
template <int kTaps>
__attribute__((always_inline)) inline void SumTwo(const Carried* in, const PairedWeights& weights, __m128i& first,
                                                  __m128i& second) {
  first = _mm_setzero_si128();
  second = _mm_setzero_si128();
  for (int k = 0; k < kTaps; k += 2) {
    const __m128i a = LoadPixels(in + k);      // pixels k, k + 1
    const __m128i b = LoadPixels(in + k + 1);  // pixels k + 1, k + 2
    const __m128i w = Lanes(weights, k / 2);
    first = _mm_add_epi32(first, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w));
    second = _mm_add_epi32(second, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w));
  }
}
#endif

// Moved pixels 0..count - 1 of a line, pixel i summed from in[i] to
// in[i + kTaps - 1], rounded `shift` bits down.
template <int kTaps>
void MoveAlong(const Carried* in, Carried* out, int64_t count, const LineFilter& filter, const PairedWeights& weights,
               int shift) {
  int64_t i = 0;
#if RUOTA_SSE2
  for (; i + 2 <= count; i += 2) {
    __m128i first;
    __m128i second;
    SumTwo<kTaps>(in + i, weights, first, second);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_packs_epi32(RoundDown(first, shift), RoundDown(second, shift)));
  }
#else
  (void)weights;
#endif
  for (; i < count; ++i) {
    for (int c = 0; c < 4; ++c) {
      int32_t sum = 0;
      for (int k = 0; k < kTaps; ++k) sum += int32_t{filter.weights[k]} * in[i + k].c[c];
      out[i].c[c] = Saturate(RoundShift(sum, shift));
    }
  }
}

// One moved pixel of a column, from top[0], top[stride], ...
template <int kTaps>
void MoveDown(const Carried* top, int64_t stride, const LineFilter& filter, const PairedWeights& weights,
              Carried& out) {
#if RUOTA_SSE2
  (void)filter;
  __m128i sum = _mm_setzero_si128();
  for (int k = 0; k < kTaps; k += 2) {
    const __m128i rows = _mm_unpacklo_epi16(LoadPixel(top + k * stride), LoadPixel(top + (k + 1) * stride));
    sum = _mm_add_epi32(sum, _mm_madd_epi16(rows, Lanes(weights, k / 2)));
  }
  sum = RoundDown(sum, kWeightBits);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&out), _mm_packs_epi32(sum, sum));
#else
  (void)weights;
  for (int c = 0; c < 4; ++c) {
    int32_t sum = 0;
    for (int k = 0; k < kTaps; ++k) sum += int32_t{filter.weights[k]} * top[k * stride].c[c];
    out.c[c] = Saturate(RoundShift(sum, kWeightBits));
  }
#endif
}

// Two neighbouring columns whose taps start on the same row.
template <int kTaps>
void MoveTwoDown(const Carried* top, int64_t stride, const LineFilter& left, const PairedWeights& leftWeights,
                 const LineFilter& right, const PairedWeights& rightWeights, Carried* out) {
#if RUOTA_SSE2
  (void)left;
  (void)right;
  __m128i first = _mm_setzero_si128();
  __m128i second = _mm_setzero_si128();
  for (int k = 0; k < kTaps; k += 2) {
    const __m128i a = LoadPixels(top + k * stride);
    const __m128i b = LoadPixels(top + (k + 1) * stride);
    first = _mm_add_epi32(first, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), Lanes(leftWeights, k / 2)));
    second = _mm_add_epi32(second, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), Lanes(rightWeights, k / 2)));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_packs_epi32(RoundDown(first, kWeightBits), RoundDown(second, kWeightBits)));
#else
  MoveDown<kTaps>(top, stride, left, leftWeights, out[0]);
  MoveDown<kTaps>(top + 1, stride, right, rightWeights, out[1]);
#endif
}

uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// `pixel` drawn source-over onto `canvas`, both premultiplied.
void DrawOver(uint8_t* canvas, uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  if (alpha == 0) return;
  if (alpha != 255) {
    uint32_t under = 0;
    std::memcpy(&under, canvas, sizeof under);
    uint32_t over = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t sum = ((pixel >> shift) & 0xFF) + Div255(((under >> shift) & 0xFF) * (255 - alpha));
      over |= std::min<uint32_t>(sum, 255) << shift;
    }
    pixel = over;
  }
  std::memcpy(canvas, &pixel, sizeof pixel);
}

// The last pass's pixel from its colour sums, coverage whole: each
// channel rounded to 0..255, each colour at most alpha.
uint32_t Finished(const std::array<int64_t, 4>& value) {
  const auto alpha = static_cast<uint32_t>(std::clamp<int64_t>(value[3], 0, 255));
  uint32_t pixel = alpha << 24;
  for (int c = 0; c < 3; ++c) pixel |= static_cast<uint32_t>(std::clamp<int64_t>(value[c], 0, alpha)) << (8 * c);
  return pixel;
}

// Moved pixels 0..count - 1 of the last pass drawn onto canvas pixels
// 0..count - 1 of a row, pixel i from in[i] to in[i + kTaps - 1].
template <int kTaps>
void DrawAlong(const Carried* in, uint8_t* canvas, int64_t count, const LineFilter& filter,
               const PairedWeights& weights) {
  constexpr int kShift = kWeightBits + kCarriedBits;
  int64_t i = 0;
#if RUOTA_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i most = _mm_set1_epi16(255);
  for (; i + 2 <= count; i += 2) {
    __m128i first;
    __m128i second;
    SumTwo<kTaps>(in + i, weights, first, second);
    const __m128i value = _mm_packs_epi32(RoundDown(first, kShift), RoundDown(second, kShift));
    // Alpha of each pixel in all its lanes, cut to 0..255, and each
    // channel cut to 0..alpha.
    const __m128i alpha =
        _mm_min_epi16(_mm_max_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(value, 0xFF), 0xFF), zero), most);
    const __m128i over = _mm_min_epi16(_mm_max_epi16(value, zero), alpha);
    uint8_t* to = canvas + i * 4;
    const __m128i under = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(to));
    // (under * (255 - alpha) + 128) / 255, rounded as Div255.
    const __m128i kept = _mm_mullo_epi16(_mm_unpacklo_epi8(under, zero), _mm_sub_epi16(most, alpha));
    const __m128i rounded = _mm_add_epi16(kept, _mm_set1_epi16(128));
    const __m128i shown = _mm_srli_epi16(_mm_add_epi16(rounded, _mm_srli_epi16(rounded, 8)), 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(_mm_add_epi16(over, shown), zero));
  }
#else
  (void)weights;
#endif
  for (; i < count; ++i) {
    std::array<int64_t, 4> value{};
    for (int c = 0; c < 4; ++c) {
      int32_t sum = 0;
      for (int k = 0; k < kTaps; ++k) sum += int32_t{filter.weights[k]} * in[i + k].c[c];
      value[c] = RoundShift(sum, kShift);
    }
    DrawOver(canvas + i * 4, Finished(value));
  }
}

// The colour sums of moved pixel X of a line of `nodes` pixels, `at(n)`
// its pixel n, the taps past its ends reading its first or last pixel.
template <typename At>
std::array<int64_t, 4> Sums(const LineFilter& filter, int taps, int64_t x, int64_t nodes, At at) {
  const int64_t first = x + filter.base - taps / 2 + 1;
  const bool inside = first >= 0 && first + taps <= nodes;
  std::array<int64_t, 4> sum{};
  for (int k = 0; k < taps; ++k) {
    const Carried& pixel = at(inside ? first + k : std::clamp<int64_t>(first + k, 0, nodes - 1));
    for (int c = 0; c < 4; ++c) sum[c] += int64_t{filter.weights[k]} * pixel.c[c];
  }
  return sum;
}

// The coverage of moved pixel X, `cover(n)` that of the line's pixel n
// (0 past its ends).
template <typename Cover>
int32_t Moved(const LineFilter& filter, int64_t x, Cover cover) {
  const int64_t n = x + filter.base;
  return static_cast<int32_t>(
      RoundShift(int64_t{kOne - filter.part} * cover(n) + int64_t{filter.part} * cover(n + 1), kWeightBits));
}

uint32_t PixelOf(const Picture& picture, int32_t x, int32_t y) {
  uint32_t pixel = 0;
  std::memcpy(&pixel, picture.Row(y) + int64_t{x} * 4, sizeof pixel);
  return pixel;
}

// `work(first, end)` for bands of rows first..end - 1 that split rows
// from..to - 1, over `threads` threads, the calling one among them.
template <typename Work>
void InBands(int threads, int64_t from, int64_t to, Work work) {
  const int64_t rows = to - from;
  if (rows <= 0) return;
  const int64_t bands = std::clamp<int64_t>(threads, 1, rows);
  if (bands == 1) {
    work(from, to);
    return;
  }
  std::vector<std::thread> others;
  others.reserve(static_cast<size_t>(bands - 1));
  for (int64_t band = 1; band < bands; ++band) {
    others.emplace_back(work, from + rows * band / bands, from + rows * (band + 1) / bands);
  }
  work(from, from + rows / bands);
  for (std::thread& other : others) other.join();
}

// At rest or at a whole number of quarter turns: each pixel of the turned
// source on its canvas pixel, drawn over.
void QuarterTurn(const Picture& source, Picture& canvas, const ShearPlan& plan, int threads) {
  const int64_t left = (plan.twiceCanvasX - plan.twiceX) / 2;
  const int64_t top = (plan.twiceCanvasY - plan.twiceY) / 2;
  const int64_t firstRow = std::max<int64_t>(0, -top);
  const int64_t endRow = std::min<int64_t>(plan.height, canvas.Height() - top);
  const int64_t firstColumn = std::max<int64_t>(0, -left);
  const int64_t endColumn = std::min<int64_t>(plan.width, canvas.Width() - left);
  InBands(threads, firstRow, endRow, [&](int64_t first, int64_t end) {
    for (int64_t y = first; y < end; ++y) {
      uint8_t* row = canvas.Row(static_cast<int32_t>(y + top));
      for (int64_t x = firstColumn; x < endColumn; ++x) {
        const auto sx = static_cast<int32_t>(x);
        const auto sy = static_cast<int32_t>(y);
        DrawOver(row + (x + left) * 4, PixelOf(source, plan.SourceColumn(sx, sy), plan.SourceRow(sx, sy)));
      }
    }
  });
}

struct Point {
  double u;
  double v;
};

// The range of u over the convex polygon `corners` within v0 <= v <= v1:
// the polygon clipped to the band.
bool RangeInBand(const std::array<Point, 4>& corners, double v0, double v1, double& least, double& most) {
  least = std::numeric_limits<double>::infinity();
  most = -std::numeric_limits<double>::infinity();
  for (size_t n = 0; n < corners.size(); ++n) {
    const Point p = corners[n];
    const Point q = corners[(n + 1) % corners.size()];
    if (p.v >= v0 && p.v <= v1) {
      least = std::min(least, p.u);
      most = std::max(most, p.u);
    }
    for (const double edge : {v0, v1}) {
      if ((p.v < edge && q.v > edge) || (p.v > edge && q.v < edge)) {
        const double u = p.u + (q.u - p.u) * (edge - p.v) / (q.v - p.v);
        least = std::min(least, u);
        most = std::max(most, u);
      }
    }
  }
  return least <= most;
}

// Room for the first pass's `pixels`. Up to kKeptRoom bytes are kept by
// each thread from one call to the next, so that the frames of a drag or
// of a spin do not each take fresh memory from the system and fault its
// pages in again (a 1024-pixel photo's first pass takes 5 MB); more is
// taken for the call alone, into `own`.
constexpr size_t kKeptRoom = size_t{32} << 20;

Carried* FirstPassRoom(size_t pixels, std::unique_ptr<Carried[]>& own) {
  if (pixels * sizeof(Carried) > kKeptRoom) {
    own.reset(new Carried[pixels]);
    return own.get();
  }
  static thread_local std::unique_ptr<Carried[]> kept;
  static thread_local size_t keptPixels = 0;
  if (pixels > keptPixels) {
    kept.reset();
    kept.reset(new Carried[pixels]);
    keptPixels = pixels;
  }
  return kept.get();
}

// A column of the first pass's buffer: the rows of it that reach the
// column, a run, and of them those whose pixel there is wholly covered, a
// run inside it; the canvas rows the second pass reaches with it at all,
// and those it sums the fast way (all taps inside, coverage whole); and
// where, in the buffer, the taps of canvas row 0 would start.
struct Column {
  int64_t first = 0;
  int64_t last = -1;
  int64_t firstWhole = 0;
  int64_t lastWhole = -1;
  int64_t reachFrom = 0;
  int64_t reachTo = -1;
  int64_t fastFrom = 0;
  int64_t fastTo = -1;
  int64_t offset = 0;
};

class ShearTurn {
 public:
  ShearTurn(const Picture& source, Picture& canvas, const ShearPlan& plan, const Kernel& kernel)
      : source_(source), canvas_(canvas), plan_(plan), kernel_(kernel) {}

  void Run(int threads) {
    if (kernel_.taps == 4) {
      RunWith<4>(threads);
    } else {
      RunWith<8>(threads);
    }
  }

 private:
  template <int kTaps>
  void RunWith(int threads) {
    // The first pass's buffer: u1 from U(0) - margin, so that every row's
    // moved pixels fit, whatever its shift.
    double farthest = 0;
    for (const int32_t y : {0, plan_.height - 1}) farthest = std::max(farthest, std::fabs(plan_.V(y)));
    const int64_t margin = static_cast<int64_t>(std::ceil(std::fabs(plan_.a) * farthest)) + 2;
    firstU_ = plan_.U(0) - static_cast<double>(margin);
    columns_ = plan_.width + 2 * margin + 1;
    rowFilters_.resize(static_cast<size_t>(plan_.height));
    lows_.resize(static_cast<size_t>(plan_.height));
    highs_.resize(static_cast<size_t>(plan_.height));
    for (int32_t y = 0; y < plan_.height; ++y) {
      rowFilters_[y] = MakeFilter(-static_cast<double>(margin) - plan_.a * plan_.V(y), kernel_);
      lows_[y] = FirstReached(rowFilters_[y]);
      highs_[y] = LastReached(rowFilters_[y], plan_.width);
    }
    firstBuf_ = FirstPassRoom(static_cast<size_t>(plan_.height * columns_), room_);
    InBands(threads, 0, plan_.height, [this](int64_t first, int64_t end) { FirstPass<kTaps>(first, end); });

    ColumnsOfFirstPass();
    const int64_t firstRow = std::max<int64_t>(0, static_cast<int64_t>(std::floor(lowestRow_)) - 2);
    const int64_t endRow = std::min<int64_t>(canvas_.Height(), static_cast<int64_t>(std::ceil(highestRow_)) + 3);
    InBands(threads, firstRow, endRow, [this](int64_t first, int64_t end) { LastPasses<kTaps>(first, end); });
  }

  // Rows y to y + count - 1 of the turned source as carried pixels, each
  // `lines` apart: rows of the picture, or columns, either way round. The
  // rows of a picture turned by an odd number of quarters are its columns:
  // they are read side by side, each row of the picture once for all of
  // them, not once for each (a picture's rows lie thousands of bytes
  // apart, and a walk down one column would fetch a line of memory for
  // every pixel).
  void SourceLines(int64_t y, int64_t count, Carried* lines, int64_t stride) const {
    const auto row = static_cast<int32_t>(y);
    const int32_t x0 = plan_.SourceColumn(0, row);
    const int32_t y0 = plan_.SourceRow(0, row);
    const uint8_t* bits = source_.Bits();
    const int64_t start = int64_t{y0} * source_.Stride() + int64_t{x0} * 4;
    // In bytes: from one pixel of a line to the next, and from one line to
    // the next (0 for a line, or a picture, of one pixel).
    const int64_t along =
        (int64_t{plan_.SourceRow(1, row)} - y0) * source_.Stride() + (int64_t{plan_.SourceColumn(1, row)} - x0) * 4;
    const int64_t across = (int64_t{plan_.SourceRow(0, row + 1)} - y0) * source_.Stride() +
                           (int64_t{plan_.SourceColumn(0, row + 1)} - x0) * 4;
    if (count == 1 && (along == 4 || along == -4)) {
      // A row of the picture, either way round.
      int64_t x = 0;
#if RUOTA_SSE2
      const __m128i zero = _mm_setzero_si128();
      for (; x + 4 <= plan_.width; x += 4) {
        const int64_t at = start + x * along;
        __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bits + (along > 0 ? at : at - 12)));
        if (along < 0) four = _mm_shuffle_epi32(four, 0x1B);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lines + x), _mm_unpacklo_epi8(four, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lines + x + 2), _mm_unpackhi_epi8(four, zero));
      }
#endif
      for (; x < plan_.width; ++x) {
        for (int c = 0; c < 4; ++c) lines[x].c[c] = bits[start + x * along + c];
      }
      return;
    }
    for (int64_t x = 0; x < plan_.width; ++x) {
      int64_t at = start + x * along;
      int64_t j = 0;
#if RUOTA_SSE2
      if (across == 4 || across == -4) {
        // Four pixels side by side in the picture: one load for four lines.
        const __m128i zero = _mm_setzero_si128();
        for (; j + 4 <= count; j += 4, at += 4 * across) {
          __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bits + (across > 0 ? at : at - 12)));
          if (across < 0) four = _mm_shuffle_epi32(four, 0x1B);
          const __m128i low = _mm_unpacklo_epi8(four, zero);
          const __m128i high = _mm_unpackhi_epi8(four, zero);
          _mm_storel_epi64(reinterpret_cast<__m128i*>(lines + j * stride + x), low);
          _mm_storel_epi64(reinterpret_cast<__m128i*>(lines + (j + 1) * stride + x), _mm_unpackhi_epi64(low, low));
          _mm_storel_epi64(reinterpret_cast<__m128i*>(lines + (j + 2) * stride + x), high);
          _mm_storel_epi64(reinterpret_cast<__m128i*>(lines + (j + 3) * stride + x), _mm_unpackhi_epi64(high, high));
        }
      }
#endif
      for (; j < count; ++j, at += across) {
        for (int c = 0; c < 4; ++c) lines[j * stride + x].c[c] = bits[at + c];
      }
    }
  }

  // Rows of the turned source, each moved along itself into the buffer.
  template <int kTaps>
  void FirstPass(int64_t firstRow, int64_t endRow) {
    constexpr int kShift = kWeightBits - kCarriedBits;
    // A row of the picture at a time, or sixteen of its columns.
    const int64_t group = plan_.quarters % 2 == 0 ? 1 : 16;
    std::vector<Carried> lines(static_cast<size_t>(group * plan_.width));
    for (int64_t y0 = firstRow; y0 < endRow; y0 += group) {
      const int64_t count = std::min(group, endRow - y0);
      SourceLines(y0, count, lines.data(), plan_.width);
      for (int64_t y = y0; y < y0 + count; ++y) {
        const Carried* line = lines.data() + (y - y0) * plan_.width;
        const LineFilter& filter = rowFilters_[y];
        Carried* out = firstBuf_ + y * columns_;
        // Pixel x's taps start at x + base - kTaps/2 + 1.
        const int64_t lead = filter.base - kTaps / 2 + 1;
        const int64_t fastFrom = std::max(lows_[y], -lead);
        const int64_t fastTo = std::min(highs_[y], plan_.width - kTaps - lead);
        const auto slow = [&](int64_t x) {
          const auto sum = Sums(filter, kTaps, x, plan_.width, [&](int64_t n) -> const Carried& { return line[n]; });
          for (int c = 0; c < 4; ++c) out[x].c[c] = Saturate(RoundShift(sum[c], kShift));
        };
        if (fastFrom > fastTo) {
          for (int64_t x = lows_[y]; x <= highs_[y]; ++x) slow(x);
          continue;
        }
        for (int64_t x = lows_[y]; x < fastFrom; ++x) slow(x);
        MoveAlong<kTaps>(line + fastFrom + lead, out + fastFrom, fastTo - fastFrom + 1, filter, Paired(filter), kShift);
        for (int64_t x = fastTo + 1; x <= highs_[y]; ++x) slow(x);
      }
    }
  }

  // The coverage of the first pass's pixel in column x, row y.
  int32_t FirstCover(int64_t x, int64_t y) const {
    if (y < 0 || y >= plan_.height || x < lows_[y] || x > highs_[y]) return 0;
    const LineFilter& filter = rowFilters_[y];
    if (filter.part == 0) return kOne;
    if (x == lows_[y]) return filter.part;
    if (x == highs_[y]) return kOne - filter.part;
    return kOne;
  }

  // Each column of the first pass's buffer: the rows that reach it, its
  // filter down the canvas's rows, and the canvas rows it reaches.
  void ColumnsOfFirstPass() {
    const auto n = static_cast<size_t>(columns_);
    columnRows_.resize(n);
    columnFilters_.resize(n);
    columnWeights_.resize(n);
    // Each row's moved pixels run from lows_ to highs_, and both ends move
    // the same way from row to row, so the rows reaching a column are a
    // run, and of them those where the column is not a row's end: binary
    // searches find each end.
    const bool rising = lows_.back() >= lows_.front();
    const auto firstWith = [](const std::vector<int64_t>& ends, auto before) {
      return std::partition_point(ends.begin(), ends.end(), before) - ends.begin();
    };
    const double v0 = plan_.V(0);
    const double canvasV0 = plan_.CanvasV(0);
    const int64_t taps = kernel_.taps;
    for (int64_t x = 0; x < columns_; ++x) {
      Column& rows = columnRows_[x];
      if (rising) {
        rows.first = firstWith(highs_, [x](int64_t h) { return h < x; });
        rows.last = firstWith(lows_, [x](int64_t l) { return l <= x; }) - 1;
        rows.firstWhole = firstWith(highs_, [x](int64_t h) { return h <= x; });
        rows.lastWhole = firstWith(lows_, [x](int64_t l) { return l < x; }) - 1;
      } else {
        rows.first = firstWith(lows_, [x](int64_t l) { return l > x; });
        rows.last = firstWith(highs_, [x](int64_t h) { return h >= x; }) - 1;
        rows.firstWhole = firstWith(lows_, [x](int64_t l) { return l >= x; });
        rows.lastWhole = firstWith(highs_, [x](int64_t h) { return h > x; }) - 1;
      }
      const double u1 = firstU_ + static_cast<double>(x);
      // Canvas row R samples the column at t = R + canvasV0 - b u1 - v0.
      const LineFilter& filter = columnFilters_[x] = MakeFilter(canvasV0 - plan_.b * u1 - v0, kernel_);
      columnWeights_[x] = Paired(filter);
      const int64_t nodes = rows.last - rows.first + 1;
      if (nodes > 0) {
        rows.reachFrom = rows.first + FirstReached(filter);
        rows.reachTo = rows.first + LastReached(filter, nodes);
      }
      // Canvas row R's taps start on row R + base - taps/2 + 1, and its
      // coverage is moved from rows R + base and R + base + 1.
      const int64_t lead = filter.base - taps / 2 + 1;
      rows.fastFrom = std::max({rows.reachFrom, rows.first - lead, rows.firstWhole - filter.base});
      rows.fastTo = std::min({rows.reachTo, rows.last - taps + 1 - lead, rows.lastWhole - 1 - filter.base});
      rows.offset = lead * columns_ + x;
    }
    // The first pass's pixels lie in the parallelogram of its first and
    // last rows' ends, a pixel wider; the second pass moves its columns.
    const auto last = static_cast<int32_t>(plan_.height - 1);
    const std::array<Point, 4> corners = {
        Point{firstU_ + static_cast<double>(lows_.front()) - 1, v0},
        Point{firstU_ + static_cast<double>(highs_.front()) + 1, v0},
        Point{firstU_ + static_cast<double>(highs_.back()) + 1, plan_.V(last)},
        Point{firstU_ + static_cast<double>(lows_.back()) - 1, plan_.V(last)},
    };
    lowestRow_ = std::numeric_limits<double>::infinity();
    highestRow_ = -std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < corners.size(); ++k) {
      moved_[k] = {corners[k].u, corners[k].v + plan_.b * corners[k].u};
      lowestRow_ = std::min(lowestRow_, moved_[k].v - canvasV0);
      highestRow_ = std::max(highestRow_, moved_[k].v - canvasV0);
    }
  }

  // Canvas rows: the second pass down each column into one row, then the
  // third along it onto the canvas.
  template <int kTaps>
  void LastPasses(int64_t firstRow, int64_t endRow) {
    std::vector<Carried> line(static_cast<size_t>(columns_));
    std::vector<int32_t> cover(static_cast<size_t>(columns_));
    const Carried* buffer = firstBuf_;
    for (int64_t row = firstRow; row < endRow; ++row) {
      const double v2 = plan_.CanvasV(row);
      double least = 0;
      double most = 0;
      if (!RangeInBand(moved_, v2 - 1.5, v2 + 1.5, least, most)) continue;
      const int64_t from = std::max<int64_t>(0, static_cast<int64_t>(std::floor(least - firstU_)) - 1);
      const int64_t to = std::min<int64_t>(columns_ - 1, static_cast<int64_t>(std::ceil(most - firstU_)) + 1);
      int64_t first = -1;
      int64_t last = -1;
      // The run of wholly covered pixels in the row, if they are one.
      int64_t firstWhole = -1;
      int64_t lastWhole = -1;
      int64_t wholes = 0;
      for (int64_t x = from; x <= to; ++x) {
        const Column& rows = columnRows_[x];
        if (row < rows.reachFrom || row > rows.reachTo) {
          line[x] = Carried{};
          cover[x] = 0;
          continue;
        }
        if (first < 0) first = x;
        last = x;
        if (row >= rows.fastFrom && row <= rows.fastTo) {
          const Carried* top = buffer + rows.offset + row * columns_;
          if (x < to && row >= columnRows_[x + 1].fastFrom && row <= columnRows_[x + 1].fastTo &&
              columnRows_[x + 1].offset == rows.offset + 1) {
            MoveTwoDown<kTaps>(top, columns_, columnFilters_[x], columnWeights_[x], columnFilters_[x + 1],
                               columnWeights_[x + 1], &line[x]);
            cover[x] = cover[x + 1] = kOne;
            if (firstWhole < 0) firstWhole = x;
            lastWhole = x + 1;
            wholes += 2;
            last = ++x;
            continue;
          }
          MoveDown<kTaps>(top, columns_, columnFilters_[x], columnWeights_[x], line[x]);
          cover[x] = kOne;
        } else {
          const LineFilter& filter = columnFilters_[x];
          const int64_t nodes = rows.last - rows.first + 1;
          // The canvas row in the column, as a line of its own from its
          // first row.
          const int64_t r = row - rows.first;
          const Carried* column = buffer + rows.first * columns_ + x;
          const auto sum =
              Sums(filter, kTaps, r, nodes, [&](int64_t n) -> const Carried& { return column[n * columns_]; });
          for (int c = 0; c < 4; ++c) line[x].c[c] = Saturate(RoundShift(sum[c], kWeightBits));
          cover[x] = Moved(filter, r, [&](int64_t n) { return FirstCover(x, n + rows.first); });
        }
        if (cover[x] == kOne) {
          if (firstWhole < 0) firstWhole = x;
          lastWhole = x;
          ++wholes;
        }
      }
      if (first < 0) continue;
      if (wholes != lastWhole - firstWhole + 1) firstWhole = lastWhole = -1;  // not one run: all the slow way
      DrawRow<kTaps>(row, line.data() + first, cover.data() + first, first, last - first + 1,
                     firstWhole < 0 ? -1 : firstWhole - first, lastWhole < 0 ? -1 : lastWhole - first);
    }
  }

  // The third pass of one canvas row: the second pass's `nodes` pixels
  // `line` from the buffer's column `first` on, with their coverage, those
  // from `firstWhole` to `lastWhole` of them wholly covered (-1: none
  // taken so).
  template <int kTaps>
  void DrawRow(int64_t row, const Carried* line, const int32_t* cover, int64_t first, int64_t nodes, int64_t firstWhole,
               int64_t lastWhole) {
    const LineFilter filter =
        MakeFilter(plan_.CanvasU(0) - firstU_ - plan_.a * plan_.CanvasV(row) - static_cast<double>(first), kernel_);
    const int64_t fromColumn = std::max<int64_t>(0, FirstReached(filter));
    const int64_t toColumn = std::min<int64_t>(canvas_.Width() - 1, LastReached(filter, nodes));
    uint8_t* out = canvas_.Row(static_cast<int32_t>(row));
    const auto slow = [&](int64_t column) {
      const auto sum = Sums(filter, kTaps, column, nodes, [&](int64_t n) -> const Carried& { return line[n]; });
      const int32_t covered = Moved(filter, column, [&](int64_t n) { return n < 0 || n >= nodes ? 0 : cover[n]; });
      std::array<int64_t, 4> value{};
      for (int c = 0; c < 4; ++c) {
        value[c] = covered == kOne
                       ? RoundShift(sum[c], kWeightBits + kCarriedBits)
                       : RoundShift(RoundShift(RoundShift(sum[c], kWeightBits) * covered, kWeightBits), kCarriedBits);
      }
      DrawOver(out + column * 4, Finished(value));
    };
    // Column C's taps start at C + base - kTaps/2 + 1, and its coverage is
    // moved from pixels C + base and C + base + 1.
    const int64_t lead = filter.base - kTaps / 2 + 1;
    int64_t fastFrom = std::max({fromColumn, -lead, firstWhole - filter.base});
    int64_t fastTo = std::min({toColumn, nodes - kTaps - lead, lastWhole - 1 - filter.base});
    if (firstWhole < 0 || fastFrom > fastTo) {
      fastFrom = toColumn + 1;
      fastTo = toColumn;
    }
    for (int64_t column = fromColumn; column < fastFrom; ++column) slow(column);
    if (fastFrom <= fastTo) {
      DrawAlong<kTaps>(line + fastFrom + lead, out + fastFrom * 4, fastTo - fastFrom + 1, filter, Paired(filter));
    }
    for (int64_t column = fastTo + 1; column <= toColumn; ++column) slow(column);
  }

  const Picture& source_;
  Picture& canvas_;
  const ShearPlan& plan_;
  Kernel kernel_;
  double firstU_ = 0;  // u1 of the buffer's column 0
  int64_t columns_ = 0;
  std::vector<LineFilter> rowFilters_;
  std::vector<int64_t> lows_;  // per row: the first and last moved pixels it reaches
  std::vector<int64_t> highs_;
  Carried* firstBuf_ = nullptr;      // the first pass: height x columns_, written where rows reach
  std::unique_ptr<Carried[]> room_;  // it, when not the thread's kept room
  std::vector<Column> columnRows_;
  std::vector<LineFilter> columnFilters_;
  std::vector<PairedWeights> columnWeights_;
  std::array<Point, 4> moved_{};  // the first pass's parallelogram after the second shear, (u1, v2)
  double lowestRow_ = 0;          // its rows, as canvas rows
  double highestRow_ = 0;
};

}  // namespace

bool FilteredTurn(const Picture& source, Picture& canvas, const TurnAngle& angle, const TurnPlacement& placement,
                  TurnQuality quality, int threads) {
  if (source.BitsPerPixel() != 32 || canvas.BitsPerPixel() != 32 || source.Bits() == nullptr ||
      canvas.Bits() == nullptr || placement.PictureWidth() != source.Width() ||
      placement.PictureHeight() != source.Height()) {
    return false;
  }
  const ShearPlan plan(angle, placement);
  if (!plan.shears) {
    QuarterTurn(source, canvas, plan, threads);
    return true;
  }
  ShearTurn turn(source, canvas, plan, KernelFor(quality));
  turn.Run(threads);
  return true;
}
