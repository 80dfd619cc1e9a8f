#pragma once
// The colours of a picture's pixels and how many pixels each has, found by
// sorting the pixels by colour (a radix sort, three passes of 8 bits, each
// pixel carrying its place), so that each pixel also learns which colour of
// the list it has. Plain C++; colours are 0xRRGGBB.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour_reduction.h"

struct PictureColours {
  std::vector<ColourCount> colours;  // every colour once, in ascending order
  // For each pixel, its colour's place in `colours`; kBackground for background.
  std::vector<uint32_t> colourOf;
  static constexpr uint32_t kBackground = UINT32_MAX;
};

// `pixels`: 0 for background, any other 0xFF000000 | colour.
PictureColours CountColours(const std::vector<uint32_t>& pixels);
