#include "reference_turn.h"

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
// bits down and cuts each channel to 0..255.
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

namespace filtered {
namespace {

constexpr int kMaxTaps = 8;
constexpr int kWeightBits = 14;
constexpr int32_t kOne = 1 << kWeightBits;
constexpr int kCarriedBits = 6;
constexpr int kByteWeightBits = 6;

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

// A kernel and its fixed point: `one` is a weight of 1, and `bytes`
// whether the values between the passes are the picture's bytes.
struct Kernel {
  int taps;
  double (*weight)(double);
  int32_t one;
  bool bytes;
};

Kernel KernelFor(TurnQuality quality) {
  return quality == TurnQuality::kMoving ? Kernel{4, MovingKernel, 1 << kByteWeightBits, true}
                                         : Kernel{8, RestingKernel, kOne, false};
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
    filter.weights[k] = static_cast<int16_t>(std::nearbyint(real[k] / sum * kernel.one));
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

int64_t RoundShift(int64_t sum, int shift) { return (sum + (int64_t{1} << (shift - 1))) >> shift; }

int16_t Saturate(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX)); }

// A pass's value from its sum: moving a byte, at rest a carried value
// `shift` bits down.
int16_t PassValue(int64_t sum, int shift, const Kernel& kernel) {
  if (kernel.bytes) return static_cast<int16_t>(std::clamp<int64_t>(RoundShift(sum, kByteWeightBits), 0, 255));
  return Saturate(RoundShift(sum, shift));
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

// The rows of the first pass that reach one of its columns, a run, and of
// them those whose pixel there is wholly covered, a run inside it.
struct ColumnRows {
  int64_t first = 0;
  int64_t last = -1;
  int64_t firstWhole = 0;
  int64_t lastWhole = -1;
};

class ShearTurn {
 public:
  ShearTurn(const Picture& source, Picture& canvas, const ShearPlan& plan, const Kernel& kernel)
      : source_(source), canvas_(canvas), plan_(plan), kernel_(kernel) {}

  void Run(int threads) {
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
    first_.reset(new Carried[static_cast<size_t>(plan_.height * columns_)]);
    InBands(threads, 0, plan_.height, [this](int64_t first, int64_t end) { FirstPass(first, end); });

    ColumnsOfFirstPass();
    const int64_t firstRow = std::max<int64_t>(0, static_cast<int64_t>(std::floor(lowestRow_)) - 2);
    const int64_t endRow = std::min<int64_t>(canvas_.Height(), static_cast<int64_t>(std::ceil(highestRow_)) + 3);
    InBands(threads, firstRow, endRow, [this](int64_t first, int64_t end) { LastPasses(first, end); });
  }

 private:
  // Rows of the turned source, each moved along itself into the buffer.
  void FirstPass(int64_t firstRow, int64_t endRow) {
    std::vector<Carried> line(static_cast<size_t>(plan_.width));
    for (int64_t y = firstRow; y < endRow; ++y) {
      const auto sy = static_cast<int32_t>(y);
      for (int32_t x = 0; x < plan_.width; ++x) {
        const uint32_t pixel = PixelOf(source_, plan_.SourceColumn(x, sy), plan_.SourceRow(x, sy));
        for (int c = 0; c < 4; ++c) line[x].c[c] = static_cast<int16_t>((pixel >> (8 * c)) & 0xFF);
      }
      const LineFilter& filter = rowFilters_[y];
      Carried* out = first_.get() + y * columns_;
      for (int64_t x = lows_[y]; x <= highs_[y]; ++x) {
        const auto sum =
            Sums(filter, kernel_.taps, x, plan_.width, [&](int64_t n) -> const Carried& { return line[n]; });
        for (int c = 0; c < 4; ++c) out[x].c[c] = PassValue(sum[c], kWeightBits - kCarriedBits, kernel_);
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
      ColumnRows& rows = columnRows_[x];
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
      columnFilters_[x] = MakeFilter(canvasV0 - plan_.b * u1 - v0, kernel_);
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
  void LastPasses(int64_t firstRow, int64_t endRow) {
    std::vector<Carried> line(static_cast<size_t>(columns_));
    std::vector<int32_t> cover(static_cast<size_t>(columns_));
    for (int64_t row = firstRow; row < endRow; ++row) {
      const double v2 = plan_.CanvasV(row);
      double least = 0;
      double most = 0;
      if (!RangeInBand(moved_, v2 - 1.5, v2 + 1.5, least, most)) continue;
      const int64_t from = std::max<int64_t>(0, static_cast<int64_t>(std::floor(least - firstU_)) - 1);
      const int64_t to = std::min<int64_t>(columns_ - 1, static_cast<int64_t>(std::ceil(most - firstU_)) + 1);
      int64_t first = -1;
      int64_t last = -1;
      for (int64_t x = from; x <= to; ++x) {
        const ColumnRows& rows = columnRows_[x];
        const int64_t nodes = rows.last - rows.first + 1;
        const LineFilter& filter = columnFilters_[x];
        // The canvas row in the column, as a line of its own from its
        // first row.
        const int64_t r = row - rows.first;
        if (nodes <= 0 || r < FirstReached(filter) || r > LastReached(filter, nodes)) {
          line[x] = Carried{};
          cover[x] = 0;
          continue;
        }
        const Carried* column = first_.get() + rows.first * columns_ + x;
        const auto sum =
            Sums(filter, kernel_.taps, r, nodes, [&](int64_t n) -> const Carried& { return column[n * columns_]; });
        for (int c = 0; c < 4; ++c) line[x].c[c] = PassValue(sum[c], kWeightBits, kernel_);
        const int64_t whole = r + filter.base + rows.first;  // the first of the two pixels moved into coverage
        cover[x] = whole >= rows.firstWhole && whole + 1 <= rows.lastWhole
                       ? kOne
                       : Moved(filter, r, [&](int64_t n) { return FirstCover(x, n + rows.first); });
        if (first < 0) first = x;
        last = x;
      }
      if (first < 0) continue;
      const int64_t nodes = last - first + 1;
      const LineFilter filter =
          MakeFilter(plan_.CanvasU(0) - firstU_ - plan_.a * v2 - static_cast<double>(first), kernel_);
      const int64_t fromColumn = std::max<int64_t>(0, FirstReached(filter));
      const int64_t toColumn = std::min<int64_t>(canvas_.Width() - 1, LastReached(filter, nodes));
      uint8_t* out = canvas_.Row(static_cast<int32_t>(row));
      for (int64_t column = fromColumn; column <= toColumn; ++column) {
        const auto sum =
            Sums(filter, kernel_.taps, column, nodes, [&](int64_t n) -> const Carried& { return line[first + n]; });
        const int32_t covered =
            Moved(filter, column, [&](int64_t n) { return n < 0 || n >= nodes ? 0 : cover[first + n]; });
        std::array<int64_t, 4> value{};
        for (int c = 0; c < 4; ++c) {
          if (kernel_.bytes) {
            value[c] = RoundShift(PassValue(sum[c], 0, kernel_) * int64_t{covered}, kWeightBits);
          } else {
            value[c] = covered == kOne ? RoundShift(sum[c], kWeightBits + kCarriedBits)
                                       : RoundShift(RoundShift(RoundShift(sum[c], kWeightBits) * covered, kWeightBits),
                                                    kCarriedBits);
          }
        }
        const auto alpha = static_cast<uint32_t>(std::clamp<int64_t>(value[3], 0, 255));
        uint32_t pixel = alpha << 24;
        for (int c = 0; c < 3; ++c) pixel |= static_cast<uint32_t>(std::clamp<int64_t>(value[c], 0, alpha)) << (8 * c);
        DrawOver(out + column * 4, pixel);
      }
    }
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
  std::unique_ptr<Carried[]> first_;  // the first pass: height x columns_, written where rows reach
  std::vector<ColumnRows> columnRows_;
  std::vector<LineFilter> columnFilters_;
  std::array<Point, 4> moved_{};  // the first pass's parallelogram after the second shear, (u1, v2)
  double lowestRow_ = 0;          // its rows, as canvas rows
  double highestRow_ = 0;
};

}  // namespace
}  // namespace filtered

bool ReferenceFilteredTurn(const Picture& source, Picture& canvas, const TurnAngle& angle,
                           const TurnPlacement& placement, TurnQuality quality) {
  const int threads = 1;
  if (source.BitsPerPixel() != 32 || canvas.BitsPerPixel() != 32 || source.Bits() == nullptr ||
      canvas.Bits() == nullptr || placement.PictureWidth() != source.Width() ||
      placement.PictureHeight() != source.Height()) {
    return false;
  }
  using namespace filtered;
  const ShearPlan plan(angle, placement);
  if (!plan.shears) {
    QuarterTurn(source, canvas, plan, threads);
    return true;
  }
  ShearTurn turn(source, canvas, plan, KernelFor(quality));
  turn.Run(threads);
  return true;
}
