#pragma once
// Colours of a converted picture, reduced when there are too many for the
// palette. Plain C++; colours are 0xRRGGBB.
//
// The palette starts from a cut of the colour histogram into boxes (a
// median cut that weighs error rather than spread): all colours start in
// one box; the box whose pixels lie farthest from their mean (the largest
// sum of squared distances) is split across the channel in which they
// spread the most, at the place that leaves the two halves the least such
// sum, until there are as many boxes as wanted or every box is one colour.
// Each box gives one palette colour, the mean of its pixels. That palette is
// then refined by weighted k-means (palette_refinement.h) until a step gains
// less than kLeastGain of the error. A picture of many colours is cut and
// refined first over a coarser histogram, boxes of 2 or 4 levels a side
// whose cells keep their pixels' exact sums, then refined over its own
// colours. Every colour is then drawn with the palette colour nearest to it
// (nearest_colour.h).

#include <cstdint>
#include <vector>

#include "palette_refinement.h"

struct ColourCount {
  uint32_t colour = 0;  // 0xRRGGBB
  uint64_t pixels = 0;
};

// At most `wanted` colours standing for `cells`: the means of the boxes cut.
std::vector<uint32_t> CutIntoBoxes(const std::vector<HistogramCell>& cells, int wanted);

// At most `wanted` colours standing for `colours` (each colour once, in
// ascending order): the colours themselves, in that order, when there are
// no more than `wanted`; else cut and refined. With `entryOf`, the entry
// each colour takes: the nearest (of equals, the first or the one it held).
std::vector<uint32_t> ReducedPalette(const std::vector<ColourCount>& colours, int wanted,
                                     std::vector<int>* entryOf = nullptr);

// The index in `palette` of the colour nearest to `colour` (squared
// distance in red, green and blue; the first of equals), by trying every
// entry: the plain reference of NearestColourSearch.
int NearestColour(const std::vector<uint32_t>& palette, uint32_t colour);
