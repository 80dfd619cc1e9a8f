#pragma once
// A picture's colours as the quantizer counts them. Plain C++; colours are
// 0xRRGGBB.
//
// The colours of a picture's pixels and how many pixels each has are found
// by sorting the pixels by colour (a radix sort, three passes of 8 bits,
// each pixel carrying its place), so that each pixel also learns which
// colour of the list it has.
//
// The histogram the median cut and the refinement work on is a list of
// cells, each a group of pixels held by their count, the sums of their
// channels and the sum of their squared channels: one exact colour, or all
// the colours of a coarser box.

#include <cstddef>
#include <cstdint>
#include <vector>

struct ColourCount {
  uint32_t colour = 0;  // 0xRRGGBB
  uint64_t pixels = 0;
};

struct PictureColours {
  std::vector<ColourCount> colours;  // every colour once, in ascending order
  // For each pixel, its colour's place in `colours`; kBackground for background.
  std::vector<uint32_t> colourOf;
  static constexpr uint32_t kBackground = UINT32_MAX;
};

// `pixels`: 0 for background, any other 0xFF000000 | colour.
PictureColours CountColours(const std::vector<uint32_t>& pixels);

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

// The level of `channel` (0 red, 1 green, 2 blue) in 0xRRGGBB.
inline int ChannelLevel(uint32_t colour, size_t channel) {
  return static_cast<int>(colour >> (16 - 8 * channel) & 0xFF);
}

// The whole level nearest to sum / count, halves up; count is not 0.
inline uint32_t RoundedLevel(uint64_t sum, uint64_t count) {
  return static_cast<uint32_t>((2 * sum + count) / (2 * count));
}

// The colour of whole levels nearest to the mean of `count` pixels whose
// channels sum to `sums`.
inline uint32_t MeanColour(const uint64_t sums[3], uint64_t count) {
  return RoundedLevel(sums[0], count) << 16 | RoundedLevel(sums[1], count) << 8 | RoundedLevel(sums[2], count);
}
