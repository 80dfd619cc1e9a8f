#include "filtered_turn.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <type_traits>
#include <vector>

#include "band_pool.h"
#include "filtered_lines.h"
#include "instruction_set.h"
#include "picture.h"
#include "shear_plan.h"
#include "turn_angle.h"
#include "turn_paths.h"
#include "turn_placement.h"

// Each pass moves its lines (rows, then columns, then rows: shear_plan.h)
// and samples every moved pixel at its position t in the line it reads,
// t = floor(t) + f: with n taps, from the line's pixels floor(t) - n/2 + 1
// to floor(t) + n/2, tap k weighing K(k - n/2 + 1 - f) for the kernel K.
// f is the same for every pixel of a line, so the line has one set of
// weights.
//
// Fixed point, at rest. The weights of a line are rounded to the nearest
// 1/16384, and the one nearest t takes what their sum lacks of (or has
// past) 16384, so that they sum to exactly one: a line of one colour comes
// out that colour exactly, and nothing drifts however often a picture is
// turned. Values between the passes keep 6 bits more than the picture's (a
// channel 0..255 is 0..16320), signed, so that the kernel's overshoot and
// undershoot are carried, not cut, until the last pass. Each pass rounds
// its sum to nearest, halves up, with one shift: (sum + 2^(s-1)) >> s. The
// last one cuts each channel to 0..255 and each colour to at most alpha.
//
// Fixed point, moving. The same, but for the weights, rounded to 1/64 (the
// nearest one taking the rest as above), and the values between the
// passes, which are the picture's own bytes: each pass rounds its sum 6
// bits down and cuts each channel to 0..255. Three passes of 4 taps then
// multiply bytes by bytes (filtered_lines.h). On the photos of
// docs/PERFORMANCE.md the round trip by 30 degrees lost 0.1 to 0.4 dB
// beside the fixed point at rest with the same kernel, and stayed 3 dB or
// more above Qt's smooth drawImage.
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
// is in 1/16384, rounded the same way: at rest the last pass's colour sum
// is rounded 14 bits down, multiplied by it and rounded 14 and then 6
// bits down; moving, its colour, rounded and cut to 0..255 as a wholly
// covered pixel's, is multiplied by it and rounded 14 bits down.
//
// In memory every pass runs along lines that lie side by side, four lines
// at a time (filtered_lines.h), so that its taps are loads of whole pixels
// one after the other:
//
//   1. The turned source's rows, each copied into a line of carried values
//      with its first and last pixel repeated past its ends (so that a tap
//      past an end reads it, as above), are moved into the first pass's
//      buffer laid out by columns: its line x holds the first pass's column
//      x, row after row, each column's first and last pixel repeated past
//      its ends once all rows are in. A picture turned by an odd number of
//      quarters has its columns for rows: four of them are read side by
//      side, a row of the picture at a time.
//   2. Bands of 16 canvas rows: each column of the buffer that reaches the
//      band is moved along itself into a strip of 16 rows (the four
//      columns' results transposed on the way), then
//   3. each of the strip's rows, its first and last reaching pixel
//      repeated past its ends, is moved along itself onto the canvas: the
//      pixels it covers wholly the fast way, those at the picture's edges
//      one by one, with their coverage.
//
// Only the pixels each pass's lines reach are summed, never the whole
// canvas. The bands of passes 1 and 2 are spread over the band pool's
// threads (band_pool.h).

namespace {

using filtered::ByteKernels;
using filtered::Carried;
using filtered::kByteWeightBits;
using filtered::kCarriedBits;
using filtered::kMaxTaps;
using filtered::kOne;
using filtered::kWeightBits;
using filtered::LineKernels;
using filtered::Weights;

// std::nearbyint and std::floor without a call to the library, for
// values below 2^51 in magnitude: adding 1.5 x 2^52 and taking it away
// again leaves the whole number nearest, rounded as the mode rounds (the
// default, to nearest and halves to even, everywhere in this program).
double NearestWhole(double x) {
  constexpr double kShifter = 6755399441055744.0;
  return (x + kShifter) - kShifter;
}

double Floor(double x) {
  const double nearest = NearestWhole(x);
  return nearest > x ? nearest - 1 : nearest;
}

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

// A kernel and the fixed point of its weights: `one` is 1.
struct Kernel {
  int taps;
  double (*weight)(double);
  int32_t one;
};

Kernel KernelFor(TurnQuality quality) {
  return quality == TurnQuality::kMoving ? Kernel{4, MovingKernel, 1 << kByteWeightBits}
                                         : Kernel{8, RestingKernel, kOne};
}

// How a line's pixels are sampled: moved pixel X at t = X + base + f of
// the line read, its colour with `weights` from pixel X + base - taps/2 + 1
// on, its coverage with `part` (f in 1/16384) of pixel X + base + 1 and the
// rest of pixel X + base.
struct LineFilter {
  int64_t base = 0;
  double fraction = 0;
  int32_t part = 0;
  Weights weights{};
};

LineFilter MakeFilter(double t0, const Kernel& kernel) {
  LineFilter filter;
  const double base = Floor(t0);
  filter.base = static_cast<int64_t>(base);
  filter.fraction = t0 - base;
  filter.part = static_cast<int32_t>(NearestWhole(filter.fraction * kOne));
  std::array<double, kMaxTaps> real{};
  double sum = 0;
  for (int k = 0; k < kernel.taps; ++k) {
    const int offset = k - kernel.taps / 2 + 1;  // of tap k from floor(t)
    real[k] = kernel.weight(offset - filter.fraction);
    sum += real[k];
  }
  int32_t total = 0;
  for (int k = 0; k < kernel.taps; ++k) {
    filter.weights[k] = static_cast<int16_t>(NearestWhole(real[k] / sum * kernel.one));
    total += filter.weights[k];
  }
  const int nearest = kernel.taps / 2 - 1 + (filter.fraction >= 0.5 ? 1 : 0);
  filter.weights[nearest] = static_cast<int16_t>(filter.weights[nearest] + (kernel.one - total));
  return filter;
}

// The moved pixels X that a line of `nodes` pixels reaches at all, t in
// (-1, nodes): from -base - 1 (-base when f is 0) to nodes - base - 1.
int64_t FirstReached(const LineFilter& filter) { return -filter.base - (filter.fraction > 0 ? 1 : 0); }
int64_t LastReached(const LineFilter& filter, int64_t nodes) { return nodes - filter.base - 1; }

// Where moved pixel X's taps start: X + Lead(filter).
int64_t Lead(const LineFilter& filter, int taps) { return filter.base - taps / 2 + 1; }

int64_t RoundShift(int64_t sum, int shift) { return (sum + (int64_t{1} << (shift - 1))) >> shift; }

// The coverage of a moved pixel from those of the two line pixels around
// it, c0 at X + base and c1 at X + base + 1.
int32_t Moved(const LineFilter& filter, int32_t c0, int32_t c1) {
  return static_cast<int32_t>(
      RoundShift(int64_t{kOne - filter.part} * c0 + int64_t{filter.part} * c1, kWeightBits));
}

uint32_t PixelOf(const Picture& picture, int32_t x, int32_t y) {
  uint32_t pixel = 0;
  std::memcpy(&pixel, picture.Row(y) + int64_t{x} * 4, sizeof pixel);
  return pixel;
}

// Rows first..end - 1 in bands of `rows`, over the band pool.
template <typename Work>
void InRowBands(int threads, int64_t first, int64_t end, int64_t rows, Work work) {
  if (end <= first) return;
  InBands(threads, (end - first + rows - 1) / rows, [&](int64_t band) {
    const int64_t from = first + band * rows;
    work(from, std::min(end, from + rows));
  });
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
  InRowBands(threads, firstRow, endRow, 32, [&](int64_t first, int64_t end) {
    for (int64_t y = first; y < end; ++y) {
      uint8_t* row = canvas.Row(static_cast<int32_t>(y + top));
      for (int64_t x = firstColumn; x < endColumn; ++x) {
        const auto sx = static_cast<int32_t>(x);
        const auto sy = static_cast<int32_t>(y);
        filtered::DrawOver(row + (x + left) * 4, PixelOf(source, plan.SourceColumn(sx, sy), plan.SourceRow(sx, sy)));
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
// pages in again (a 1024-pixel photo's first pass takes 7 MB); more is
// taken for the call alone, into `own`.
constexpr size_t kKeptRoom = size_t{32} << 20;

template <typename Pixel>
Pixel* FirstPassRoom(size_t pixels, std::unique_ptr<Pixel[]>& own) {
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

// A thread's room for lines of the first pass or a strip of the last ones,
// kept from one call to the next (a few hundred kilobytes at most).
template <typename Pixel>
Pixel* LineRoom(size_t pixels, int which) {
  static thread_local std::vector<Pixel> kept[3];
  if (kept[which].size() < pixels) kept[which].resize(pixels);
  return kept[which].data();
}

// A column of the first pass's buffer: the rows of it that reach the
// column, a run, and of them those whose pixel there is wholly covered, a
// run inside it; the canvas rows the second pass reaches with it at all,
// and those whose pixel it covers wholly.
struct Column {
  int64_t first = 0;
  int64_t last = -1;
  int64_t firstWhole = 0;
  int64_t lastWhole = -1;
  int64_t reachFrom = 0;
  int64_t reachTo = -1;
  int64_t wholeFrom = 0;
  int64_t wholeTo = -1;
};

// For each of a run of rows, how many columns a run of rows of each
// column holds (columns' runs added one by one, counted at the end).
class RowCounts {
 public:
  RowCounts(int64_t first, int64_t end) : first_(first), counts_(static_cast<size_t>(std::max<int64_t>(end - first, 0) + 1)) {}

  void Add(int64_t from, int64_t to) {
    from = std::max(from, first_);
    to = std::min(to, first_ + static_cast<int64_t>(counts_.size()) - 2);
    if (from > to) return;
    ++counts_[from - first_];
    --counts_[to + 1 - first_];
  }

  void Count() {
    for (size_t k = 1; k < counts_.size(); ++k) counts_[k] += counts_[k - 1];
  }

  int64_t At(int64_t row) const { return counts_[row - first_]; }

 private:
  int64_t first_;
  std::vector<int32_t> counts_;
};

// The passes' pixels: at rest carried values of 16 bits a channel, moving
// the picture's own bytes (a pixel's four in one word), and the loops of
// each.
template <typename Pixel>
struct PassesOf;

template <>
struct PassesOf<Carried> {
  using Loops = LineKernels;
  static const Loops& For(TurnPath path, int taps) { return filtered::LineKernelsFor(path, taps); }
  static constexpr int64_t kChunk = 4;  // fourLines' counts are multiples of it
};

template <>
struct PassesOf<uint32_t> {
  using Loops = ByteKernels;
  static const Loops& For(TurnPath path, int) { return filtered::ByteKernelsFor(path); }
  static constexpr int64_t kChunk = 8;
};

template <typename Pixel>
class ShearTurn {
 public:
  ShearTurn(const Picture& source, Picture& canvas, const ShearPlan& plan, TurnQuality quality, TurnPath path)
      : source_(source),
        canvas_(canvas),
        plan_(plan),
        kernel_(KernelFor(quality)),
        path_(path),
        loops_(PassesOf<Pixel>::For(path, kernel_.taps)) {}

  void Run(int threads) {
    Rows();
    const int64_t blocks = (plan_.height + kLinesABlock - 1) / kLinesABlock;
    pitch_ = (plan_.height + 2 * kRowPad + 3) / 4 * 4;
    // Lines of slack past the last column: a group of rows writes its
    // columns a chunk at a time.
    firstBuf_ = FirstPassRoom(static_cast<size_t>((columns_ + kChunk) * pitch_), room_);
    InRowBands(threads, 0, blocks, kBlocksABand, [this](int64_t first, int64_t end) { FirstPass(first, end); });
    Columns();
    FillColumnEnds();
    InRowBands(threads, firstRow_, endRow_, kBand, [this](int64_t first, int64_t end) { LastPasses(first, end); });
  }

 private:
  static constexpr int64_t kChunk = PassesOf<Pixel>::kChunk;
  static constexpr int64_t kLinePad = 16;    // pixels before and after a line of the turned source
  static constexpr int64_t kRowPad = 24;     // rows before and after a column of the first pass
  static constexpr int64_t kColumnPad = 16;  // columns before and after a row of the strip
  static constexpr int64_t kBand = 16;       // canvas rows of the last passes' bands
  static constexpr int64_t kLinesABlock = 16;  // rows of the turned source read at once
  static constexpr int64_t kBlocksABand = 2;

  int Taps() const { return kernel_.taps; }

  // The first pass's buffer and each row's filter along it: u1 from U(0) -
  // margin, so that every row's moved pixels fit, whatever its shift.
  void Rows() {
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
  }

  // `count` pixels of the picture from `in` on, `step` bytes apart (4 or
  // -4), into `line`.
  void SourcePixels(const uint8_t* in, int64_t step, Pixel* line, int64_t count) const {
    if constexpr (std::is_same_v<Pixel, Carried>) {
      filtered::Widen(path_, in, line, count, step < 0);
    } else if (step > 0) {
      std::memcpy(line, in, static_cast<size_t>(count) * 4);
    } else {
      filtered::CopyBackwards(path_, in, line, count);
    }
  }

  // `columns` pixels side by side from each of `count` rows of the
  // picture, `step` bytes apart: pixel c of row i to lines[c][i].
  void SourceColumns(const uint8_t* in, int64_t step, Pixel* const* lines, int64_t columns, int64_t count) const {
    if constexpr (std::is_same_v<Pixel, Carried>) {
      filtered::WidenColumns(path_, in, step, lines, columns, count);
    } else {
      filtered::CopyColumns(path_, in, step, lines, columns, count);
    }
  }

  // Rows y to y + count - 1 of the turned source (count at most
  // kLinesABlock) as lines, `length` apart, each from kLinePad on, its first
  // and last pixel repeated past its ends. The rows of a picture turned by
  // an odd number of quarters are its columns: they are read side by side,
  // each row of the picture once for all of them (a whole line of memory
  // of each, so that a row is not fetched again for the next columns).
  void SourceLines(int64_t y, int64_t count, Pixel* lines, int64_t length) const {
    const int64_t w = plan_.width;
    const int64_t stride = source_.Stride();
    Pixel* line[kLinesABlock];
    for (int64_t j = 0; j < kLinesABlock; ++j) line[j] = lines + j * length + kLinePad;
    const auto at = [this](int32_t x, int64_t r) {
      const auto turnedRow = static_cast<int32_t>(r);
      return source_.Row(plan_.SourceRow(x, turnedRow)) + int64_t{plan_.SourceColumn(x, turnedRow)} * 4;
    };
    if (plan_.quarters % 2 == 0) {
      for (int64_t j = 0; j < count; ++j) SourcePixels(at(0, y + j), plan_.quarters == 0 ? 4 : -4, line[j], w);
    } else {
      // A quarter: row y + j is the picture's column W - 1 - y - j, read
      // down; three quarters: its column y + j, read up. Four columns at a
      // time, the rest one by one.
      const int64_t sides = count / 4 * 4;
      if (plan_.quarters == 1) {
        Pixel* turned[kLinesABlock];
        for (int64_t j = 0; j < sides; ++j) turned[j] = line[sides - 1 - j];
        SourceColumns(at(0, y + sides - 1), stride, turned, sides, w);
      } else {
        SourceColumns(at(0, y), -stride, line, sides, w);
      }
      for (int64_t j = sides; j < count; ++j) {
        for (int64_t x = 0; x < w; ++x) SourcePixels(at(static_cast<int32_t>(x), y + j), 4, line[j] + x, 1);
      }
    }
    for (int64_t j = 0; j < count; ++j) {
      std::fill(line[j] - kLinePad, line[j], line[j][0]);
      std::fill(line[j] + w, line[j] + w + kLinePad, line[j][w - 1]);
    }
  }

  // Four lines moved along themselves: out[i * stride + j] from in[j] on.
  void FourLines(const Pixel* const* in, const Weights* const* weights, Pixel* out, int64_t stride, int64_t count,
                 int shift) const {
    if constexpr (std::is_same_v<Pixel, Carried>) {
      loops_.fourLines(in, weights, out, stride, count, shift);
    } else {
      (void)shift;
      loops_.fourLines(in, weights, out, stride, count);
    }
  }

  // Blocks of kLinesABlock rows of the turned source, four rows at a time,
  // each row moved along itself into the buffer's lines, where it reaches
  // them.
  void FirstPass(int64_t firstBlock, int64_t endBlock) {
    const int64_t length = plan_.width + 2 * kLinePad;
    Pixel* block = LineRoom<Pixel>(static_cast<size_t>(kLinesABlock * length), 0);
    for (int64_t y0 = firstBlock * kLinesABlock; y0 < std::min<int64_t>(endBlock * kLinesABlock, plan_.height);
         y0 += 4) {
      if (y0 % kLinesABlock == 0) {
        SourceLines(y0, std::min<int64_t>(kLinesABlock, plan_.height - y0), block, length);
      }
      Pixel* lines = block + y0 % kLinesABlock * length;
      const int64_t count = std::min<int64_t>(4, plan_.height - y0);
      int64_t from = INT64_MAX;
      int64_t to = INT64_MIN;
      for (int64_t j = 0; j < count; ++j) {
        from = std::min(from, lows_[y0 + j]);
        to = std::max(to, highs_[y0 + j]);
      }
      // Rows past the picture's last are its first row of the group again,
      // written into the pad below the buffer's columns.
      const Pixel* in[4];
      const Weights* weights[4];
      for (int64_t j = 0; j < 4; ++j) {
        const int64_t taken = j < count ? j : 0;
        const LineFilter& filter = rowFilters_[y0 + taken];
        in[j] = lines + taken * length + kLinePad + from + Lead(filter, Taps());
        weights[j] = &filter.weights;
      }
      FourLines(in, weights, firstBuf_ + from * pitch_ + kRowPad + y0, pitch_,
                (to - from + kChunk) / kChunk * kChunk, kWeightBits - kCarriedBits);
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
  void Columns() {
    const auto n = static_cast<size_t>(columns_);
    columnRows_.resize(n);
    columnFilters_.resize(n);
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
      const int64_t nodes = rows.last - rows.first + 1;
      if (nodes > 0) {
        rows.reachFrom = rows.first + FirstReached(filter);
        rows.reachTo = rows.first + LastReached(filter, nodes);
      }
      // Canvas row R's coverage is moved from rows R + base and R + base +
      // 1: whole when both are.
      rows.wholeFrom = rows.firstWhole - filter.base;
      rows.wholeTo = rows.lastWhole - 1 - filter.base;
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
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < corners.size(); ++k) {
      moved_[k] = {corners[k].u, corners[k].v + plan_.b * corners[k].u};
      lowest = std::min(lowest, moved_[k].v - canvasV0);
      highest = std::max(highest, moved_[k].v - canvasV0);
    }
    firstRow_ = std::max<int64_t>(0, static_cast<int64_t>(std::floor(lowest)) - 2);
    endRow_ = std::min<int64_t>(canvas_.Height(), static_cast<int64_t>(std::ceil(highest)) + 3);
    // How many columns reach each canvas row, and cover it wholly: where
    // these are not the runs between the first and the last, the rows are
    // drawn the slow way.
    reaching_ = RowCounts(firstRow_, endRow_);
    whole_ = RowCounts(firstRow_, endRow_);
    for (const Column& rows : columnRows_) {
      reaching_.Add(rows.reachFrom, rows.reachTo);
      whole_.Add(rows.wholeFrom, rows.wholeTo);
    }
    reaching_.Count();
    whole_.Count();
  }

  // Each column's first and last pixel repeated past its ends, for the
  // taps of the second pass there.
  void FillColumnEnds() {
    for (int64_t x = 0; x < columns_; ++x) {
      const Column& rows = columnRows_[x];
      if (rows.first > rows.last) continue;
      Pixel* column = firstBuf_ + x * pitch_ + kRowPad;
      for (int64_t k = 1; k <= Taps() / 2; ++k) {
        column[rows.first - k] = column[rows.first];
        column[rows.last + k] = column[rows.last];
      }
    }
  }

  bool Reaches(int64_t x, int64_t row) const {
    const Column& rows = columnRows_[x];
    return row >= rows.reachFrom && row <= rows.reachTo;
  }

  bool Whole(int64_t x, int64_t row) const {
    const Column& rows = columnRows_[x];
    return row >= rows.wholeFrom && row <= rows.wholeTo;
  }

  // The coverage of the second pass's pixel of column x in canvas row R.
  int32_t SecondCover(int64_t x, int64_t row) const {
    if (!Reaches(x, row)) return 0;
    if (Whole(x, row)) return kOne;
    const LineFilter& filter = columnFilters_[x];
    const int64_t y = row + filter.base;
    return Moved(filter, FirstCover(x, y), filter.part == 0 ? 0 : FirstCover(x, y + 1));
  }

  // Canvas rows first..end - 1, at most kBand: the second pass down each
  // column that reaches them into the strip, then the third along each of
  // its rows onto the canvas.
  void LastPasses(int64_t firstRow, int64_t endRow) {
    const int64_t stripPitch = columns_ + kChunk + 2 * kColumnPad;
    Pixel* strip = LineRoom<Pixel>(static_cast<size_t>(kBand * stripPitch), 1);
    double least = 0;
    double most = 0;
    if (!RangeInBand(moved_, plan_.CanvasV(firstRow) - 1.5, plan_.CanvasV(endRow - 1) + 1.5, least, most)) return;
    const int64_t from = std::max<int64_t>(0, static_cast<int64_t>(std::floor(least - firstU_)) - 1);
    const int64_t to = std::min<int64_t>(columns_ - 1, static_cast<int64_t>(std::ceil(most - firstU_)) + 1);
    static const std::array<Pixel, kBand + kMaxTaps> kNothing{};
    static const Weights kNoWeights{};
    for (int64_t x0 = from / 4 * 4; x0 <= to; x0 += 4) {
      const Pixel* in[4];
      const Weights* weights[4];
      bool any = false;
      for (int64_t j = 0; j < 4; ++j) {
        const int64_t x = x0 + j;
        in[j] = kNothing.data();
        weights[j] = &kNoWeights;
        if (x >= columns_) continue;
        const Column& rows = columnRows_[x];
        if (rows.reachTo < firstRow || rows.reachFrom >= endRow) continue;
        const LineFilter& filter = columnFilters_[x];
        in[j] = firstBuf_ + x * pitch_ + kRowPad + firstRow + Lead(filter, Taps());
        weights[j] = &filter.weights;
        any = true;
      }
      if (any) FourLines(in, weights, strip + kColumnPad + x0, stripPitch, kBand, kWeightBits);
    }
    for (int64_t row = firstRow; row < endRow; ++row) {
      DrawRow(row, strip + (row - firstRow) * stripPitch + kColumnPad);
    }
  }

  // The third pass of canvas row R: `line` holds the second pass's pixel
  // of column x at line[x], for the columns that reach the row.
  void DrawRow(int64_t row, Pixel* line) {
    const double v2 = plan_.CanvasV(row);
    double least = 0;
    double most = 0;
    if (!RangeInBand(moved_, v2 - 1.5, v2 + 1.5, least, most)) return;
    int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(least - firstU_)) - 1);
    int64_t last = std::min<int64_t>(columns_ - 1, static_cast<int64_t>(std::ceil(most - firstU_)) + 1);
    while (first <= last && !Reaches(first, row)) ++first;
    while (last >= first && !Reaches(last, row)) --last;
    if (first > last) return;
    if (reaching_.At(row) != last - first + 1) {
      // Columns between that do not reach the row hold nothing.
      for (int64_t x = first; x <= last; ++x) {
        if (!Reaches(x, row)) line[x] = Pixel{};
      }
    }
    for (int64_t k = 1; k <= Taps() / 2; ++k) {
      line[first - k] = line[first];
      line[last + k] = line[last];
    }
    const Pixel* nodes = line + first;
    const int64_t count = last - first + 1;
    const LineFilter filter =
        MakeFilter(plan_.CanvasU(0) - firstU_ - plan_.a * v2 - static_cast<double>(first), kernel_);
    const int64_t fromColumn = std::max<int64_t>(0, FirstReached(filter));
    const int64_t toColumn = std::min<int64_t>(canvas_.Width() - 1, LastReached(filter, count));
    if (fromColumn > toColumn) return;
    // The columns wholly covered: both pixels their coverage is moved from
    // (column + base, and column + base + 1 unless f is 0) in the run of
    // the row's wholly covered pixels.
    int64_t fastFrom = toColumn + 1;
    int64_t fastTo = toColumn;
    int64_t firstWhole = first;
    int64_t lastWhole = last;
    while (firstWhole <= last && !Whole(firstWhole, row)) ++firstWhole;
    while (lastWhole >= firstWhole && !Whole(lastWhole, row)) --lastWhole;
    if (firstWhole <= lastWhole && whole_.At(row) == lastWhole - firstWhole + 1) {
      fastFrom = std::max(fromColumn, firstWhole - first - filter.base);
      fastTo = std::min(toColumn, lastWhole - first - filter.base - (filter.part != 0 ? 1 : 0));
      if (fastFrom > fastTo) {
        fastFrom = toColumn + 1;
        fastTo = toColumn;
      }
    }
    // The coverage of canvas pixel `column`, from the row's pixels n and
    // n + 1 (0 past its ends).
    const auto covered = [&](int64_t column) {
      const int64_t n = column + filter.base;
      const int32_t c0 = n < 0 || n >= count ? 0 : SecondCover(first + n, row);
      const int32_t c1 = filter.part == 0 || n + 1 < 0 || n + 1 >= count ? 0 : SecondCover(first + n + 1, row);
      return Moved(filter, c0, c1);
    };
    uint8_t* out = canvas_.Row(static_cast<int32_t>(row));
    const int64_t lead = Lead(filter, Taps());
    if constexpr (std::is_same_v<Pixel, Carried>) {
      const auto slow = [&](int64_t column) {
        std::array<int64_t, 4> sum{};
        for (int k = 0; k < Taps(); ++k) {
          const Carried& pixel = nodes[column + lead + k];
          for (int c = 0; c < 4; ++c) sum[c] += int64_t{filter.weights[k]} * pixel.c[c];
        }
        const int32_t part = covered(column);
        std::array<int32_t, 4> value{};
        for (int c = 0; c < 4; ++c) {
          value[c] = static_cast<int32_t>(
              part == kOne
                  ? RoundShift(sum[c], kWeightBits + kCarriedBits)
                  : RoundShift(RoundShift(RoundShift(sum[c], kWeightBits) * part, kWeightBits), kCarriedBits));
        }
        filtered::DrawOver(out + column * 4, filtered::Finished(value));
      };
      for (int64_t column = fromColumn; column < fastFrom; ++column) slow(column);
      if (fastFrom <= fastTo) {
        loops_.drawCovered(nodes + fastFrom + lead, out + fastFrom * 4, fastTo - fastFrom + 1, filter.weights);
      }
      for (int64_t column = std::max(fastFrom, fastTo + 1); column <= toColumn; ++column) slow(column);
    } else {
      // Every column's colour as a wholly covered pixel's, those at the
      // edges then taking their part of it, and all drawn over.
      const int64_t columns = toColumn - fromColumn + 1;
      uint32_t* colours = LineRoom<uint32_t>(static_cast<size_t>(canvas_.Width() + kChunk), 2);
      loops_.line(nodes + fromColumn + lead, colours, (columns + kChunk - 1) / kChunk * kChunk, filter.weights);
      const auto edge = [&](int64_t column) {
        const int32_t part = covered(column);
        uint32_t& pixel = colours[column - fromColumn];
        if (part == kOne) return;
        uint32_t taken = 0;
        for (int c = 0; c < 32; c += 8) {
          taken |= static_cast<uint32_t>(RoundShift(int64_t{(pixel >> c) & 0xFF} * part, kWeightBits)) << c;
        }
        pixel = taken;
      };
      for (int64_t column = fromColumn; column < fastFrom; ++column) edge(column);
      for (int64_t column = std::max(fastFrom, fastTo + 1); column <= toColumn; ++column) edge(column);
      loops_.drawOver(colours, out + fromColumn * 4, columns);
    }
  }

  const Picture& source_;
  Picture& canvas_;
  const ShearPlan& plan_;
  Kernel kernel_;
  TurnPath path_;
  const typename PassesOf<Pixel>::Loops& loops_;
  double firstU_ = 0;  // u1 of the buffer's column 0
  int64_t columns_ = 0;
  std::vector<LineFilter> rowFilters_;
  std::vector<int64_t> lows_;  // per row: the first and last moved pixels it reaches
  std::vector<int64_t> highs_;
  int64_t pitch_ = 0;              // from one of the buffer's columns to the next
  Pixel* firstBuf_ = nullptr;      // the first pass, by columns: row y of column x at x * pitch_ + kRowPad + y
  std::unique_ptr<Pixel[]> room_;  // it, when not the thread's kept room
  std::vector<Column> columnRows_;
  std::vector<LineFilter> columnFilters_;
  std::array<Point, 4> moved_{};  // the first pass's parallelogram after the second shear, (u1, v2)
  int64_t firstRow_ = 0;          // the canvas rows it reaches
  int64_t endRow_ = 0;
  RowCounts reaching_{0, 0};
  RowCounts whole_{0, 0};
};

bool Fits(const Picture& source, const Picture& canvas, const TurnPlacement& placement) {
  return source.BitsPerPixel() == 32 && canvas.BitsPerPixel() == 32 && source.Bits() != nullptr &&
         canvas.Bits() != nullptr && placement.PictureWidth() == source.Width() &&
         placement.PictureHeight() == source.Height();
}

}  // namespace

bool FilteredTurnOn(TurnPath path, const Picture& source, Picture& canvas, const TurnAngle& angle,
                    const TurnPlacement& placement, TurnQuality quality, int threads) {
  if (!CanTake(path) || !Fits(source, canvas, placement)) return false;
  const ShearPlan plan(angle, placement);
  if (!plan.shears) {
    QuarterTurn(source, canvas, plan, threads);
    return true;
  }
  if (quality == TurnQuality::kMoving) {
    ShearTurn<uint32_t>(source, canvas, plan, quality, path).Run(threads);
  } else {
    ShearTurn<Carried>(source, canvas, plan, quality, path).Run(threads);
  }
  return true;
}

bool FilteredTurn(const Picture& source, Picture& canvas, const TurnAngle& angle, const TurnPlacement& placement,
                  TurnQuality quality, int threads) {
  return FilteredTurnOn(FastestTurnPath(), source, canvas, angle, placement, quality, threads);
}
