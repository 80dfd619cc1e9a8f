#pragma once
// The palette index of every pixel of a converted picture, and the palette
// made for it. Plain C++; colours are 0xRRGGBB.
//
// Without a given palette, a picture of `wanted` colours or fewer keeps them
// exactly, each at its own index, in ascending order of colour; more are
// reduced (colour_reduction.h). With one, each colour takes the nearest of
// its entries.

#include <cstddef>
#include <cstdint>
#include <vector>

struct IndexedColours {
  std::vector<uint8_t> indices;   // one a pixel: 0 for background, else firstIndex + its palette entry
  std::vector<uint32_t> palette;  // the made palette, or the given one
};

// `pixels` row after row: 0 background, any other 0xFF000000 | colour.
IndexedColours IndexColours(const std::vector<uint32_t>& pixels, const std::vector<uint32_t>* given, int firstIndex,
                            int wanted);
