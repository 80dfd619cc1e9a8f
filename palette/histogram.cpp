/*
 * Turns a picture's pixels into an ascending list of distinct colours with counts, and keeps
 * running totals for groups of pixels. The totals are plain sums, so groups can be merged or
 * subtracted without revisiting pixels. Mean and spread are derived from them on request.
 */
#include "histogram.h"

#include <array>

PictureColours CountColours(const std::vector<uint32_t>& pixels) {
  PictureColours counted;
  counted.colourOf.assign(pixels.size(), PictureColours::kBackground);
  // Each opaque pixel as its colour over its place, sorted by the colour's
  // bytes from the lowest: each pass is stable, so the order of the last
  // holds for equal bytes.
  std::vector<uint64_t> sorted, spare;
  sorted.reserve(pixels.size());
  for (size_t n = 0; n < pixels.size(); ++n) {
    // The mask drops the top byte, so opaque black, 0xFF000000, is kept as colour 0 while
    // background is skipped.
    if (pixels[n] != 0) sorted.push_back(uint64_t{pixels[n] & 0xFFFFFFu} << 32 | n);
  }
  spare.resize(sorted.size());
  for (int shift = 32; shift < 56; shift += 8) {
    std::array<size_t, 257> start{};
    // Counted one slot up, so that after the running sum start[b] is the number of keys whose byte
    // is below b, the first slot for b.
    for (const uint64_t v : sorted) ++start[(v >> shift & 0xFF) + 1];
    for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (const uint64_t v : sorted) spare[start[v >> shift & 0xFF]++] = v;
    sorted.swap(spare);
  }
  for (const uint64_t v : sorted) {
    const auto colour = static_cast<uint32_t>(v >> 32);
    if (counted.colours.empty() || counted.colours.back().colour != colour) counted.colours.push_back({colour, 0});
    ++counted.colours.back().pixels;
    counted.colourOf[static_cast<uint32_t>(v)] = static_cast<uint32_t>(counted.colours.size() - 1);
  }
  return counted;
}

void HistogramCell::Add(uint32_t colour, uint64_t count) {
  pixels += count;
  for (size_t c = 0; c < 3; ++c) {
    const auto level = static_cast<uint64_t>(ChannelLevel(colour, c));
    sums[c] += count * level;
    squares[c] += count * level * level;
  }
}

void HistogramCell::Merge(const HistogramCell& other) {
  pixels += other.pixels;
  for (size_t c = 0; c < 3; ++c) {
    sums[c] += other.sums[c];
    squares[c] += other.squares[c];
  }
}

HistogramCell HistogramCell::Less(const HistogramCell& part) const {
  HistogramCell rest = *this;
  // The counts are unsigned: a part not contained in this cell would wrap them round.
  rest.pixels -= part.pixels;
  for (size_t c = 0; c < 3; ++c) {
    rest.sums[c] -= part.sums[c];
    rest.squares[c] -= part.squares[c];
  }
  return rest;
}

uint32_t HistogramCell::Mean() const { return pixels == 0 ? 0 : MeanColour(sums, pixels); }

double HistogramCell::Spread(size_t channel) const {
  if (pixels == 0) return 0;
  const auto sum = static_cast<double>(sums[channel]);
  // Levels 10 and 14 give 296 - 24 * 24 / 2 = 8, which is 2 * 2 + 2 * 2 about their mean of 12.
  return static_cast<double>(squares[channel]) - sum * sum / static_cast<double>(pixels);
}
