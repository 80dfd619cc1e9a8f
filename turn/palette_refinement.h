#pragma once
// A palette refined by weighted k-means over a colour histogram, until a
// step no longer gains. Plain C++; colours are 0xRRGGBB.
//
// The histogram is a list of cells, each a group of pixels held by their
// count, the sums of their channels and the sum of their squared channels:
// one exact colour, or all the colours of a coarser box. Every cell goes
// whole to one palette entry. The error of a palette is the sum over all
// pixels of the squared distance in red, green and blue to the entry their
// cell takes, which is what PSNR measures; it is kept exact, in integers.
//
// A step moves each entry to the mean of its cells, rounded to whole levels
// (the nearest whole colour to the mean, so the error cannot grow), gives an
// entry left without cells the cell that costs the most, then lets each
// cell move to a nearer entry, never to one that costs it more. The error
// therefore never grows from one step to the next.

#include <cstddef>
#include <cstdint>
#include <vector>

struct HistogramCell {
  uint64_t pixels = 0;
  uint64_t sums[3] = {0, 0, 0};     // red, green, blue
  uint64_t squares[3] = {0, 0, 0};  // the sums of r * r, g * g, b * b

  void Add(uint32_t colour, uint64_t count);
  void Merge(const HistogramCell& other);
  // This cell without the pixels of `part`, a cell merged into it.
  HistogramCell Less(const HistogramCell& part) const;
  // The mean, rounded to whole levels, halves up; 0 for no pixels.
  uint32_t Mean() const;
  // The sum over the pixels of the squared distance to their mean, in one
  // channel, and in all three.
  double Spread(size_t channel) const;
  double Error() const { return Spread(0) + Spread(1) + Spread(2); }
};

struct Refinement {
  std::vector<int> entryOf;     // for each cell, its palette entry
  std::vector<uint64_t> error;  // before the first step, then after each step
};

// Refines `palette` in place over `cells`; stops when a step gains less than
// `leastGain` of the error (a fraction), or after `mostSteps`.
Refinement RefinePalette(const std::vector<HistogramCell>& cells, std::vector<uint32_t>& palette, double leastGain,
                         int mostSteps);
