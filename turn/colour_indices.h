#pragma once
// The palette index of every pixel of a converted picture, and the palette
// made for it. Plain C++; colours are 0xRRGGBB.
//
// Without a given palette, a picture of `wanted` colours or fewer keeps them
// exactly, each at its own index, in ascending order of colour; more are
// reduced (colour_reduction.h). With one, each colour takes the nearest of
// its entries. Asked to dither, a picture of more than `wanted` colours is
// spread onto the palette by error diffusion (dither.h); one of fewer never
// is, so that no colour is made up where none needs to be.

#include <cstddef>
#include <cstdint>
#include <vector>

struct IndexedColours {
  std::vector<uint8_t> indices;   // one a pixel: 0 for background, else firstIndex + its palette entry
  std::vector<uint32_t> palette;  // the made palette, or the given one
  bool dithered = false;          // asked for, and of more than `wanted` colours
};

// `pixels` row after row, `width` to a row: 0 background, any other
// 0xFF000000 | colour.
IndexedColours IndexColours(const std::vector<uint32_t>& pixels, int width, const std::vector<uint32_t>* given,
                            bool dither, int firstIndex, int wanted);
