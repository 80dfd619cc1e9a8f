#pragma once
// The palette entry nearest to a colour, found without trying every entry.
// Plain C++; colours are 0xRRGGBB.
//
// The entries are sorted by their projection on one axis, the one along
// which they spread the most: red, green, blue or the grey diagonal
// (r + g + b). A query starts at its own projection and walks outwards both
// ways; the squared gap between projections bounds the squared distance from
// below (on the diagonal, a third of it), so a side stops once that gap
// passes the best distance found. The result is what trying every entry
// would give: the least squared distance in red, green and blue, the first
// entry of equals.

#include <cstdint>
#include <vector>

class NearestColourSearch {
 public:
  explicit NearestColourSearch(const std::vector<uint32_t>& palette);

  // Queries in sixteenths of a level (0 .. 255 * 16 in each channel), so
  // that a mean or a colour with an error added asks without rounding,
  // starting from the entry `hint` (one likely near, or -1): the nearer it
  // is, the sooner the walk stops. With `second`, the walk goes on until it
  // also knows the squared distance to the nearest of the other entries,
  // and puts it there (INT64_MAX for a palette of one).
  int Nearest16(int red, int green, int blue, int hint, int64_t* second) const;

 private:
  struct Entry {
    int key;  // the projection, in sixteenths
    int red, green, blue;
    int index;
  };
  int Key(int red, int green, int blue) const;

  std::vector<Entry> sorted_;  // by key, then by index
  std::vector<Entry> byIndex_;
  int axis_ = 0;  // 0 red, 1 green, 2 blue, 3 the diagonal
};
