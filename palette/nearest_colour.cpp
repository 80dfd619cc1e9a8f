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
  // Distances are below 3 * 4080^2 and gaps below 3 * 4080, so all of it
  // fits in 32 bits: a gap g means a distance of at least g * g, or g * g / 3
  // on the diagonal, so it is compared as g * g against bound * scale.
  const int scale = axis_ == 3 ? 3 : 1;
  constexpr int kNone = INT32_MAX / 3;
  int best = kNone, runnerUp = kNone, bestIndex = -1;
  const auto consider = [&](const Entry& e) {
    const int dr = e.red - red, dg = e.green - green, db = e.blue - blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best || (distance == best && e.index < bestIndex)) {
      if (e.index != bestIndex) runnerUp = best;
      best = distance;
      bestIndex = e.index;
    } else if (distance < runnerUp && e.index != bestIndex) {
      runnerUp = distance;
    }
  };
  if (hint >= 0) consider(byIndex_[static_cast<size_t>(hint)]);
  // Equal distances must all be seen for the first of equals, so a side
  // stops only once its gap is strictly past the bound: the best distance,
  // or with `second` the runner-up's.
  const bool both = second != nullptr;
  const auto start =
      std::lower_bound(sorted_.begin(), sorted_.end(), key, [](const Entry& e, int k) { return e.key < k; });
  for (auto up = start; up != sorted_.end(); ++up) {
    const int gap = up->key - key;
    if (gap * gap > (both ? runnerUp : best) * scale) break;
    consider(*up);
  }
  for (auto down = start; down != sorted_.begin();) {
    --down;
    const int gap = key - down->key;
    if (gap * gap > (both ? runnerUp : best) * scale) break;
    consider(*down);
  }
  if (second != nullptr) *second = runnerUp == kNone ? INT64_MAX : runnerUp;
  return bestIndex;
}
