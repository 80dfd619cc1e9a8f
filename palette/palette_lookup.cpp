#include "palette_lookup.h"

#include "nearest_colour.h"

namespace {

constexpr int kCells = 64;         // a channel's cells
constexpr int kLevelsPerCell = 4;  // 256 / kCells

}  // namespace

PaletteLookup::PaletteLookup(const std::vector<uint32_t>& palette, int firstIndex)
    : palette_(palette), firstIndex_(firstIndex), table_(size_t{kCells} * kCells * kCells) {
  const NearestColourSearch search(palette_);
  // A cell's centre in sixteenths of a level: 1.5 levels past its first.
  const auto centre = [](int cell) { return (cell * kLevelsPerCell) * 16 + 24; };
  size_t at = 0;
  for (int red = 0; red < kCells; ++red) {
    for (int green = 0; green < kCells; ++green) {
      // Along blue, the nearest entry is often the last one's: the walk starts there.
      int entry = -1;
      for (int blue = 0; blue < kCells; ++blue) {
        entry = search.Nearest16(centre(red), centre(green), centre(blue), entry, nullptr);
        table_[at++] = static_cast<uint8_t>(firstIndex_ + entry);
      }
    }
  }
}
