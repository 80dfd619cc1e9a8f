#pragma once
// The palette entry for a colour, looked up in a table made once for a
// palette instead of searched for pixel after pixel: a GIF frame of a
// photo's filtered turn takes every pixel's colour this way. Plain C++;
// colours are 0xRRGGBB.
//
// The table has a cell for every 4 x 4 x 4 levels of red, green and blue
// (64 cells a channel, 256 kB), each holding the entry nearest to the
// cell's centre (NearestColourSearch: the least squared distance, the first
// of equals). A colour therefore takes the entry nearest to a point at most
// 1.5 levels from it in each channel: the nearest entry itself, but where
// two entries lie about as near, the other of them.

#include <cstddef>
#include <cstdint>
#include <vector>

class PaletteLookup {
 public:
  // `palette` at canvas indices firstIndex, firstIndex + 1, ...; at most
  // 256 - firstIndex entries, at least one.
  PaletteLookup(const std::vector<uint32_t>& palette, int firstIndex);

  // The canvas index for 0xRRGGBB.
  uint8_t Index(uint32_t colour) const {
    return table_[(colour >> 6 & 0x3F000) | (colour >> 4 & 0xFC0) | (colour >> 2 & 0x3F)];
  }
  // The same for levels of 0 to 255.
  uint8_t Index(int red, int green, int blue) const {
    return table_[static_cast<size_t>((red >> 2) << 12 | (green >> 2) << 6 | (blue >> 2))];
  }
  // The colour of a canvas index the table gives.
  uint32_t ColourOf(uint8_t index) const { return palette_[static_cast<size_t>(index - firstIndex_)]; }

 private:
  std::vector<uint32_t> palette_;
  int firstIndex_;
  std::vector<uint8_t> table_;
};
