#pragma once
// The first palette for a colour histogram (histogram.h): a cut of its
// cells into boxes, a median cut that weighs error rather than spread.
// Plain C++; colours are 0xRRGGBB.
//
// All cells start in one box; the box whose pixels lie farthest from their
// mean (the largest sum of squared distances) is split across the channel
// in which they spread the most, at the place that leaves the two halves the
// least such sum, until there are as many boxes as wanted or every box is
// one colour. Each box gives one palette colour, the mean of its pixels.

#include <cstdint>
#include <vector>

#include "histogram.h"

// At most `wanted` colours standing for `cells`: the means of the boxes cut.
std::vector<uint32_t> CutIntoBoxes(const std::vector<HistogramCell>& cells, int wanted);
