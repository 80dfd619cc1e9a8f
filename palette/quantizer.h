#pragma once
// The quantizer's entry point: a picture's colours made into a palette of
// at most `wanted` colours, and the palette index of every pixel. Plain
// C++; colours are 0xRRGGBB.
//
// A picture of `wanted` colours or fewer keeps them exactly, each at its own
// index, in ascending order of colour. More are reduced in stages:
//   histogram     the colours counted (histogram.h);
//   median cut    the first palette, cut from the histogram (median_cut.h);
//   k-means       that palette refined by weighted k-means until a step
//                 gains less than kLeastGain of the error
//                 (kmeans_refinement.h);
//   nearest       every colour drawn with the palette colour nearest to it
//                 (nearest_colour.h).
// A picture of many colours is cut and refined first over a coarser
// histogram, boxes of 2 or 4 levels a side whose cells keep their pixels'
// exact sums, then refined over its own colours.
//
// With a given palette, each colour takes the nearest of its entries.
//
// A palette made, a frame's pixels take their entries through a table made
// once for it (palette_lookup.h), or dithered onto it (dither.h).

#include <cstdint>
#include <vector>

struct IndexedColours {
  std::vector<uint8_t> indices;   // one a pixel: 0 for background, else firstIndex + its palette entry
  std::vector<uint32_t> palette;  // the made palette, or the given one
};

// `pixels` row after row: 0 background, any other 0xFF000000 | colour.
// Without `given`, the palette is made for them.
IndexedColours IndexColours(const std::vector<uint32_t>& pixels, const std::vector<uint32_t>* given, int firstIndex,
                            int wanted);

// The palette IndexColours makes for `pixels`, alone.
std::vector<uint32_t> PaletteFor(const std::vector<uint32_t>& pixels, int wanted);
