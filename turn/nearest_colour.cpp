#include "nearest_colour.h"

#include <algorithm>
#include <array>
#include <cstddef>

NearestColourSearch::NearestColourSearch(const std::vector<uint32_t>& palette) {
  // The spread of the projections on each axis, as variance times count
  // squared; the diagonal's is divided by 3, its length squared.
  std::array<double, 4> sums{}, squares{};
  for (const uint32_t colour : palette) {
    const std::array<double, 4> p{double(colour >> 16 & 0xFF), double(colour >> 8 & 0xFF), double(colour & 0xFF),
                                  double((colour >> 16 & 0xFF) + (colour >> 8 & 0xFF) + (colour & 0xFF))};
    for (size_t a = 0; a < 4; ++a) {
      sums[a] += p[a];
      squares[a] += p[a] * p[a];
    }
  }
  const auto n = static_cast<double>(palette.size());
  double widest = -1;
  for (int a = 0; a < 4; ++a) {
    const auto at = static_cast<size_t>(a);
    const double spread = (n * squares[at] - sums[at] * sums[at]) / (a == 3 ? 3.0 : 1.0);
    if (spread > widest) {
      widest = spread;
      axis_ = a;
    }
  }
  sorted_.reserve(palette.size());
  for (size_t i = 0; i < palette.size(); ++i) {
    const int red = static_cast<int>(palette[i] >> 16 & 0xFF) * 16;
    const int green = static_cast<int>(palette[i] >> 8 & 0xFF) * 16;
    const int blue = static_cast<int>(palette[i] & 0xFF) * 16;
    sorted_.push_back({Key(red, green, blue), red, green, blue, static_cast<int>(i)});
  }
  byIndex_ = sorted_;
  std::sort(sorted_.begin(), sorted_.end(),
            [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; });
}

int NearestColourSearch::Key(int red, int green, int blue) const {
  switch (axis_) {
    case 0:
      return red;
    case 1:
      return green;
    case 2:
      return blue;
    default:
      return red + green + blue;
  }
}

int NearestColourSearch::Nearest16(int red, int green, int blue, int hint, int64_t* second) const {
  if (sorted_.empty()) {
    if (second != nullptr) *second = INT64_MAX;
    return 0;
  }
  const int key = Key(red, green, blue);
  // A gap g between projections means a distance of at least g * g, or
  // g * g / 3 on the diagonal: the gap is compared as g * g against
  // best * scale.
  const int64_t scale = axis_ == 3 ? 3 : 1;
  int64_t best = INT64_MAX;
  int64_t runnerUp = INT64_MAX;
  int bestIndex = -1;
  const auto consider = [&](const Entry& e) {
    if (e.index == bestIndex) return;  // the hint, met again on the walk
    const int64_t dr = e.red - red, dg = e.green - green, db = e.blue - blue;
    const int64_t distance = dr * dr + dg * dg + db * db;
    if (distance < best || (distance == best && e.index < bestIndex)) {
      runnerUp = best;
      best = distance;
      bestIndex = e.index;
    } else if (distance < runnerUp) {
      runnerUp = distance;
    }
  };
  // The walk stops on the distance it must still beat.
  const auto bound = [&]() { return second != nullptr ? runnerUp : best; };
  if (hint >= 0) consider(byIndex_[static_cast<size_t>(hint)]);
  const auto start = std::lower_bound(sorted_.begin(), sorted_.end(), key,
                                      [](const Entry& e, int k) { return e.key < k; });
  auto up = start;
  auto down = start;
  bool upOpen = up != sorted_.end();
  bool downOpen = down != sorted_.begin();
  // Equal distances must all be seen for the first of equals, so a side
  // stops only once its gap is strictly past the best.
  while (upOpen || downOpen) {
    if (upOpen) {
      const int64_t gap = up->key - key;
      if (bound() != INT64_MAX && gap * gap > bound() * scale) {
        upOpen = false;
      } else {
        consider(*up);
        upOpen = ++up != sorted_.end();
      }
    }
    if (downOpen) {
      const auto below = down - 1;
      const int64_t gap = key - below->key;
      if (bound() != INT64_MAX && gap * gap > bound() * scale) {
        downOpen = false;
      } else {
        consider(*below);
        down = below;
        downOpen = down != sorted_.begin();
      }
    }
  }
  if (second != nullptr) *second = runnerUp;
  return bestIndex;
}
