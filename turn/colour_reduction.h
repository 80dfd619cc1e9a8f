#pragma once
// Colours of a converted picture, reduced when there are too many for the
// palette. Plain C++; colours are 0xRRGGBB.
//
// The method is a median cut: all colours start in one box; the box with
// the widest spread in one channel (red, green or blue) is split at the
// median of that channel, counting each colour by its number of pixels,
// until there are as many boxes as wanted or no box holds two colours.
// Each box gives one palette colour, the pixel-weighted mean of its colours,
// and every colour is then drawn with the palette colour nearest to it.

#include <cstdint>
#include <vector>

struct ColourCount {
  uint32_t colour = 0;  // 0xRRGGBB
  uint64_t pixels = 0;
};

// At most `wanted` colours standing for `colours`: the colours themselves,
// in the order given, when there are no more than `wanted` of them.
std::vector<uint32_t> MedianCut(const std::vector<ColourCount>& colours, int wanted);

// The index in `palette` of the colour nearest to `colour` (squared
// distance in red, green and blue; the first of equals).
int NearestColour(const std::vector<uint32_t>& palette, uint32_t colour);
