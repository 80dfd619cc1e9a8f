#include "filtered_turn.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "picture.h"
#include "shear_plan.h"
#include "turn_angle.h"
#include "turn_placement.h"

// Fixed point. A pass samples each pixel of its moved line at a position t
// of the line it reads, t = floor(t) + f, from the taps around it: with n
// taps, the pixels floor(t) - n/2 + 1 to floor(t) + n/2, tap k weighing
// K(k - n/2 + 1 - f) for the kernel K. The weights of a line are rounded
// to the nearest 1/16384 and the largest takes what their sum lacks of (or
// has past) 16384, so that they sum to exactly one: a line of one colour
// comes out that colour exactly, and nothing drifts however often a
// picture is turned. Values between the passes keep 6 bits more than the
// picture's (a channel 0..255 is 0..16320), signed, so that the kernel's
// overshoot and undershoot are carried, not cut, until the last pass; each
// pass rounds its sum to nearest (half up) with one shift, and the last
// cuts to 0..255 and each colour to at most its alpha.
//
// Edges. Outside the picture there is nothing to sample: a pass reads its
// line's first and last pixels in place of the taps past them, and a
// moved pixel that overlaps the line's end in part takes the part it
// overlaps, min(t + 1, n - t) for a line of n pixels, as a pixel's
// coverage. The picture's sides so come out antialiased by how much of
// each canvas pixel they cover, and nothing rings past them.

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

// What a line's pixels are sampled with: moved pixel X at position
// t = X + base + fraction of the line read.
struct LineFilter {
  int64_t base = 0;
  double fraction = 0;
  std::array<int16_t, kMaxTaps> weights{};
};

LineFilter MakeFilter(double t0, const Kernel& kernel) {
  LineFilter filter;
  const double base = std::floor(t0);
  filter.base = static_cast<int64_t>(base);
  filter.fraction = t0 - base;
  std::array<double, kMaxTaps> real{};
  double sum = 0;
  for (int k = 0; k < kernel.taps; ++k) {
    real[k] = kernel.weight(k - kernel.taps / 2 + 1 - filter.fraction);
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

// A sum shifted right by `shift` bits, rounded to nearest.
int64_t RoundShift(int64_t sum, int shift) { return (sum + (int64_t{1} << (shift - 1))) >> shift; }

int16_t Saturate(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX)); }

// The part of moved pixel at position t that overlaps a line of `nodes`
// pixels, in 1/16384.
int64_t Coverage(double t, int64_t nodes) {
  const double part = std::clamp(std::min(t + 1, static_cast<double>(nodes) - t), 0.0, 1.0);
  return static_cast<int64_t>(std::nearbyint(part * kOne));
}

// The four channels of moved pixel X of a line of `nodes` pixels (`at(n)`
// the line's pixel n), summed with the line's weights, rounded `shift`
// bits down; at the ends, clamped and by coverage.
template <typename At>
std::array<int64_t, 4> Sample(const LineFilter& filter, const Kernel& kernel, int64_t x, int64_t nodes, int shift,
                              At at) {
  const int64_t first = x + filter.base - kernel.taps / 2 + 1;
  std::array<int64_t, 4> sum{};
  const bool inside = first >= 0 && first + kernel.taps <= nodes;
  for (int k = 0; k < kernel.taps; ++k) {
    const Carried& pixel = at(inside ? first + k : std::clamp<int64_t>(first + k, 0, nodes - 1));
    for (int c = 0; c < 4; ++c) sum[c] += int64_t{filter.weights[k]} * pixel.c[c];
  }
  if (!inside) {
    const int64_t part = Coverage(static_cast<double>(x + filter.base) + filter.fraction, nodes);
    for (int c = 0; c < 4; ++c) sum[c] = RoundShift(sum[c] * part, kWeightBits);
  }
  for (int c = 0; c < 4; ++c) sum[c] = RoundShift(sum[c], shift);
  return sum;
}

// The moved pixels X that a line of `nodes` pixels reaches at all, t in
// (-1, nodes): from -base - 1 (-base when there is no fraction) to
// nodes - base - 1.
int64_t FirstReached(const LineFilter& filter) { return -filter.base - (filter.fraction > 0 ? 1 : 0); }
int64_t LastReached(const LineFilter& filter, int64_t nodes) { return nodes - filter.base - 1; }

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
  least = INFINITY;
  most = -INFINITY;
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

class ShearTurn {
 public:
  ShearTurn(const Picture& source, Picture& canvas, const ShearPlan& plan, const Kernel& kernel)
      : source_(source), canvas_(canvas), plan_(plan), kernel_(kernel) {}

  void Run(int threads) {
    // The first pass's buffer: u1 from U(0) - margin, so that every row's
    // moved pixels fit, whatever its shift.
    double farthest = 0;
    for (const int32_t y : {0, plan_.height - 1}) farthest = std::max(farthest, std::fabs(plan_.V(y)));
    margin_ = static_cast<int64_t>(std::ceil(std::fabs(plan_.a) * farthest)) + 2;
    firstU_ = plan_.U(0) - static_cast<double>(margin_);
    columns_ = plan_.width + 2 * margin_ + 1;
    rowFilters_.resize(static_cast<size_t>(plan_.height));
    for (int32_t y = 0; y < plan_.height; ++y) {
      rowFilters_[y] = MakeFilter(-static_cast<double>(margin_) - plan_.a * plan_.V(y), kernel_);
    }
    first_.reset(new Carried[static_cast<size_t>(plan_.height * columns_)]);
    InBands(threads, 0, plan_.height, [this](int64_t first, int64_t end) { FirstPass(first, end); });

    ColumnsOfFirstPass();
    const int64_t firstRow = std::max<int64_t>(0, static_cast<int64_t>(std::floor(lowestV2_)) - 2);
    const int64_t endRow = std::min<int64_t>(canvas_.Height(), static_cast<int64_t>(std::ceil(highestV2_)) + 3);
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
      for (int64_t x = FirstReached(filter); x <= LastReached(filter, plan_.width); ++x) {
        const auto sum = Sample(filter, kernel_, x, plan_.width, kWeightBits - kCarriedBits,
                                [&](int64_t n) -> const Carried& { return line[n]; });
        for (int c = 0; c < 4; ++c) out[x].c[c] = Saturate(sum[c]);
      }
    }
  }

  // Each column of the first pass's buffer: the rows that reach it, its
  // filter down the canvas's rows, and the canvas rows it reaches.
  void ColumnsOfFirstPass() {
    const auto n = static_cast<size_t>(columns_);
    columnFirst_.assign(n, 0);
    columnLast_.assign(n, -1);
    columnFilters_.resize(n);
    // Each row's moved pixels run from FirstReached to LastReached, and
    // both ends move the same way from row to row, so the rows reaching a
    // column are a run of rows: binary searches find its ends.
    std::vector<int64_t> lows(static_cast<size_t>(plan_.height));
    std::vector<int64_t> highs(static_cast<size_t>(plan_.height));
    for (int32_t y = 0; y < plan_.height; ++y) {
      lows[y] = FirstReached(rowFilters_[y]);
      highs[y] = LastReached(rowFilters_[y], plan_.width);
    }
    const bool rising = lows.back() >= lows.front();
    const double v0 = plan_.V(0);
    const double canvasV0 = plan_.CanvasV(0);
    for (int64_t x = 0; x < columns_; ++x) {
      int64_t first = 0;
      int64_t last = -1;
      if (rising) {
        first = std::partition_point(highs.begin(), highs.end(), [x](int64_t h) { return h < x; }) - highs.begin();
        last = (std::partition_point(lows.begin(), lows.end(), [x](int64_t l) { return l <= x; }) - lows.begin()) - 1;
      } else {
        first = std::partition_point(lows.begin(), lows.end(), [x](int64_t l) { return l > x; }) - lows.begin();
        last =
            (std::partition_point(highs.begin(), highs.end(), [x](int64_t h) { return h >= x; }) - highs.begin()) - 1;
      }
      columnFirst_[x] = first;
      columnLast_[x] = last;
      const double u1 = firstU_ + static_cast<double>(x);
      // Canvas row R samples the column at t = R + canvasV0 - b u1 - v0.
      columnFilters_[x] = MakeFilter(canvasV0 - plan_.b * u1 - v0, kernel_);
    }
    // The first pass's pixels lie in the parallelogram of its first and
    // last rows' ends, a pixel wider; the second pass moves its columns.
    const int64_t last = plan_.height - 1;
    const std::array<Point, 4> corners = {
        Point{firstU_ + static_cast<double>(lows.front()) - 1, v0},
        Point{firstU_ + static_cast<double>(highs.front()) + 1, v0},
        Point{firstU_ + static_cast<double>(highs.back()) + 1, plan_.V(static_cast<int32_t>(last))},
        Point{firstU_ + static_cast<double>(lows.back()) - 1, plan_.V(static_cast<int32_t>(last))},
    };
    lowestV2_ = INFINITY;
    highestV2_ = -INFINITY;
    for (size_t k = 0; k < corners.size(); ++k) {
      moved_[k] = {corners[k].u, corners[k].v + plan_.b * corners[k].u};
      // As canvas rows: v2 = CanvasV(R).
      lowestV2_ = std::min(lowestV2_, moved_[k].v - canvasV0);
      highestV2_ = std::max(highestV2_, moved_[k].v - canvasV0);
    }
  }

  // Canvas rows: the second pass down each column into one row, then the
  // third along it onto the canvas.
  void LastPasses(int64_t firstRow, int64_t endRow) {
    std::vector<Carried> line(static_cast<size_t>(columns_));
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
        const int64_t top = columnFirst_[x];
        const int64_t nodes = columnLast_[x] - top + 1;
        const LineFilter& filter = columnFilters_[x];
        // Row R of the column, as a line of its own from its first row.
        const int64_t r = row - top;
        if (nodes <= 0 || r < FirstReached(filter) || r > LastReached(filter, nodes)) {
          line[x] = Carried{};
          continue;
        }
        const Carried* column = first_.get() + top * columns_ + x;
        const auto sum = Sample(filter, kernel_, r, nodes, kWeightBits,
                                [&](int64_t n) -> const Carried& { return column[n * columns_]; });
        for (int c = 0; c < 4; ++c) line[x].c[c] = Saturate(sum[c]);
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
        const auto sum = Sample(filter, kernel_, column, nodes, kWeightBits + kCarriedBits,
                                [&](int64_t n) -> const Carried& { return line[first + n]; });
        const auto alpha = static_cast<uint32_t>(std::clamp<int64_t>(sum[3], 0, 255));
        uint32_t pixel = alpha << 24;
        for (int c = 0; c < 3; ++c) pixel |= static_cast<uint32_t>(std::clamp<int64_t>(sum[c], 0, alpha)) << (8 * c);
        DrawOver(out + column * 4, pixel);
      }
    }
  }

  const Picture& source_;
  Picture& canvas_;
  const ShearPlan& plan_;
  Kernel kernel_;
  int64_t margin_ = 0;
  double firstU_ = 0;  // u1 of the buffer's column 0
  int64_t columns_ = 0;
  std::vector<LineFilter> rowFilters_;
  std::unique_ptr<Carried[]> first_;  // the first pass: height x columns_, written where rows reach
  std::vector<int64_t> columnFirst_;  // per column of it: the first and last rows that reach it
  std::vector<int64_t> columnLast_;
  std::vector<LineFilter> columnFilters_;
  std::array<Point, 4> moved_{};  // the first pass's parallelogram after the second shear, (u1, v2)
  double lowestV2_ = 0;           // its rows, as canvas rows
  double highestV2_ = 0;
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
