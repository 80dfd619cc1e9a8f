#pragma once
// A palette refined by weighted k-means over a colour histogram
// (histogram.h), until a step no longer gains. Plain C++; colours are
// 0xRRGGBB.
//
// Every cell of the histogram goes whole to one palette entry. The error of
// a palette is the sum over all pixels of the squared distance in red, green
// and blue to the entry their cell takes, which is what PSNR measures; it is
// kept exact, in integers.
//
// A step moves each entry to the mean of its cells, rounded to whole levels
// (the nearest whole colour to the mean, so the error cannot grow), gives an
// entry left without cells the cell that costs the most, then lets each
// cell move to a nearer entry, never to one that costs it more. The error
// therefore never grows from one step to the next.

#include <cstdint>
#include <vector>

#include "histogram.h"

struct Refinement {
  std::vector<int> entryOf;     // for each cell, its palette entry
  std::vector<uint64_t> error;  // before the first step, then after each step
};

// Refines `palette` in place over `cells`; stops when a step gains less than
// `leastGain` of the error (a fraction), or after `mostSteps`.
Refinement RefinePalette(const std::vector<HistogramCell>& cells, std::vector<uint32_t>& palette, double leastGain,
                         int mostSteps);
