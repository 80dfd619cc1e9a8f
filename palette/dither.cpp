#include "dither.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "palette_lookup.h"

namespace {

constexpr int kMost16 = 255 * 16;
// The most error a pixel passes on, in each channel: 2 levels.
constexpr int kMostError16 = 2 * 16;

// The diffusion, each wanted colour (in sixteenths) drawn with the index
// and colour `choose` gives for it.
template <typename Choose>
void Diffuse(const std::vector<uint32_t>& pixels, int width, std::vector<uint8_t>& indices, const Choose& choose) {
  const auto w = static_cast<size_t>(width);
  const size_t height = pixels.size() / w;
  // The error waiting for this row and the next, one entry a pixel with a
  // spare at each end, so the shares past the row's ends fall there.
  std::vector<std::array<int, 3>> here(w + 2), below(w + 2);
  for (size_t y = 0; y < height; ++y) {
    std::fill(below.begin(), below.end(), std::array<int, 3>{});
    const bool forwards = y % 2 == 0;
    const uint32_t* row = pixels.data() + y * w;
    const uint32_t* next = y + 1 < height ? row + w : nullptr;
    const auto opaque = [&](const uint32_t* r, ptrdiff_t x) {
      return r != nullptr && x >= 0 && x < static_cast<ptrdiff_t>(w) && r[x] != 0;
    };
    for (size_t n = 0; n < w; ++n) {
      const auto x = static_cast<ptrdiff_t>(forwards ? n : w - 1 - n);
      if (row[x] == 0) continue;
      const ptrdiff_t ahead = forwards ? 1 : -1;
      const std::array<int, 3>& carried = here[static_cast<size_t>(x + 1)];
      std::array<int, 3> wanted{};
      for (size_t c = 0; c < 3; ++c) {
        const int level = static_cast<int>(row[x] >> (16 - 8 * c) & 0xFF) * 16;
        wanted[c] = std::clamp(level + carried[c], 0, kMost16);
      }
      uint32_t drawn = 0;
      indices[y * w + static_cast<size_t>(x)] = choose(wanted, drawn);
      for (size_t c = 0; c < 3; ++c) {
        const int error =
            std::clamp(wanted[c] - static_cast<int>(drawn >> (16 - 8 * c) & 0xFF) * 16, -kMostError16, kMostError16);
        // Each share rounded to the nearest sixteenth, halves up.
        const auto share = [error](int weight) { return (error * weight + 8) >> 4; };
        if (opaque(row, x + ahead)) here[static_cast<size_t>(x + ahead + 1)][c] += share(7);
        if (opaque(next, x - ahead)) below[static_cast<size_t>(x - ahead + 1)][c] += share(3);
        if (opaque(next, x)) below[static_cast<size_t>(x + 1)][c] += share(5);
        if (opaque(next, x + ahead)) below[static_cast<size_t>(x + ahead + 1)][c] += share(1);
      }
    }
    here.swap(below);
  }
}

}  // namespace

void DitherThroughLookup(const std::vector<uint32_t>& pixels, int width, const PaletteLookup& lookup,
                         std::vector<uint8_t>& indices) {
  if (width <= 0) return;
  // Levels rounded from the sixteenths, halves up.
  const auto level = [](int sixteenths) { return (sixteenths + 8) >> 4; };
  Diffuse(pixels, width, indices, [&](const std::array<int, 3>& wanted, uint32_t& drawn) {
    const uint8_t index = lookup.Index(level(wanted[0]), level(wanted[1]), level(wanted[2]));
    drawn = lookup.ColourOf(index);
    return index;
  });
}
