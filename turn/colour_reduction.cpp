/*
 * Reduces a list of counted colours to a small palette by median cut, and finds the palette entry
 * nearest to a colour. MedianCut starts with one box of all the colours, keeps splitting the box
 * with the widest channel range, then takes each box's weighted mean. A box caches its range, so
 * Measure has to run again after its colours change and before the next box is chosen.
 */
#include "colour_reduction.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

int Channel(uint32_t colour, int channel) { return static_cast<int>(colour >> (16 - 8 * channel) & 0xFF); }

struct Box {
  std::vector<ColourCount> colours;
  int widestChannel = 0;
  int spread = 0;

  // The spread starts at -1 so that even a range of 0 sets a channel; of equal ranges the first
  // wins, red before green before blue.
  void Measure() {
    spread = -1;
    for (int channel = 0; channel < 3; ++channel) {
      int low = 255, high = 0;
      for (const ColourCount& c : colours) {
        low = std::min(low, Channel(c.colour, channel));
        high = std::max(high, Channel(c.colour, channel));
      }
      if (high - low > spread) {
        spread = high - low;
        widestChannel = channel;
      }
    }
  }

  uint32_t Mean() const {
    std::array<uint64_t, 3> sums{};
    uint64_t pixels = 0;
    for (const ColourCount& c : colours) {
      const uint64_t weight = std::max<uint64_t>(c.pixels, 1);
      for (int channel = 0; channel < 3; ++channel) sums[static_cast<size_t>(channel)] += weight * static_cast<uint64_t>(Channel(c.colour, channel));
      pixels += weight;
    }
    uint32_t mean = 0;
    for (int channel = 0; channel < 3; ++channel) {
      // Every box holds a colour (MedianCut makes none for no colours, and a
      // split leaves one on each side), so pixels is at least 1.
      // NOLINTNEXTLINE(clang-analyzer-core.DivideZero)
      mean = mean << 8 | static_cast<uint32_t>((sums[static_cast<size_t>(channel)] + pixels / 2) / pixels);
    }
    return mean;
  }
};

}  // namespace

std::vector<uint32_t> MedianCut(const std::vector<ColourCount>& colours, int wanted) {
  std::vector<uint32_t> palette;
  if (colours.empty() || static_cast<int>(colours.size()) <= wanted) {
    for (const ColourCount& c : colours) palette.push_back(c.colour);
    return palette;
  }
  std::vector<Box> boxes(1);
  boxes[0].colours = colours;
  boxes[0].Measure();
  while (static_cast<int>(boxes.size()) < wanted) {
    // A box of one colour ranks as -1, below any real spread, so it comes out on top only when no
    // box can be split.
    const auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return (a.colours.size() > 1 ? a.spread : -1) < (b.colours.size() > 1 ? b.spread : -1);
    });
    if (widest->colours.size() < 2) break;
    Box& box = *widest;
    const int channel = box.widestChannel;
    std::sort(box.colours.begin(), box.colours.end(), [channel](const ColourCount& a, const ColourCount& b) {
      const int ca = Channel(a.colour, channel), cb = Channel(b.colour, channel);
      return ca != cb ? ca < cb : a.colour < b.colour;
    });
    uint64_t total = 0;
    for (const ColourCount& c : box.colours) total += std::max<uint64_t>(c.pixels, 1);
    // The first colour past half the pixels starts the second box; each
    // box keeps at least one colour.
    uint64_t seen = 0;
    size_t split = 1;
    // Weights 2, 3, 3, 2 total 10: seen is 5 at split 2, so each box gets two colours. With 1, 1,
    // 6, 2 half is not seen before split 3, where the bound leaves the last colour to the second
    // box.
    for (; split < box.colours.size() - 1; ++split) {
      seen += std::max<uint64_t>(box.colours[split - 1].pixels, 1);
      if (seen * 2 >= total) break;
    }
    Box second;
    second.colours.assign(box.colours.begin() + static_cast<std::ptrdiff_t>(split), box.colours.end());
    box.colours.resize(split);
    // The push_back below may move the boxes and leave this reference dangling, so all work on box
    // comes before it.
    box.Measure();
    second.Measure();
    boxes.push_back(std::move(second));
  }
  for (const Box& box : boxes) palette.push_back(box.Mean());
  return palette;
}

int NearestColour(const std::vector<uint32_t>& palette, uint32_t colour) {
  int best = 0;
  // The largest distance is 3 * 255 * 255 = 195075, which int holds; an empty palette gives index
  // 0.
  int bestDistance = std::numeric_limits<int>::max();
  for (size_t n = 0; n < palette.size(); ++n) {
    int distance = 0;
    for (int channel = 0; channel < 3; ++channel) {
      const int d = Channel(palette[n], channel) - Channel(colour, channel);
      distance += d * d;
    }
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(n);
    }
  }
  return best;
}
