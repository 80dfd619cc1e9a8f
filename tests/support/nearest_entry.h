#pragma once
// The index in `palette` (0xRRGGBB) of the colour nearest to `colour`: the
// least squared distance in red, green and blue, the first of equals, found
// by trying every entry. The plain answer the quantizer's searches and
// tables are held against.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

inline int NearestEntry(const std::vector<uint32_t>& palette, uint32_t colour) {
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (size_t n = 0; n < palette.size(); ++n) {
    int distance = 0;
    for (const int shift : {16, 8, 0}) {
      const int d = static_cast<int>(palette[n] >> shift & 0xFF) - static_cast<int>(colour >> shift & 0xFF);
      distance += d * d;
    }
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(n);
    }
  }
  return best;
}
