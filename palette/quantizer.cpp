#include "quantizer.h"

#include <cstddef>
#include <utility>

#include "histogram.h"
#include "kmeans_refinement.h"
#include "median_cut.h"
#include "nearest_colour.h"

namespace {

// A histogram of more colours than this is first cut and refined over a
// coarser one, of no more cells than this where it can.
constexpr size_t kMostCells = 32768;
// A step that gains less than this part of the error is the last.
constexpr double kLeastGain = 0.0002;
constexpr int kMostSteps = 100;
// Over a picture's own colours after the coarser histogram.
constexpr int kMostFineSteps = 1;

// At most `wanted` colours standing for `colours` (each colour once, in
// ascending order): the colours themselves, in that order, when there are
// no more than `wanted`; else cut and refined. With `entryOf`, the entry
// each colour takes: the nearest (of equals, the first or the one it held).
std::vector<uint32_t> ReducedPalette(const std::vector<ColourCount>& colours, int wanted, std::vector<int>* entryOf) {
  std::vector<uint32_t> palette;
  if (static_cast<int>(colours.size()) <= wanted) {
    for (const ColourCount& c : colours) palette.push_back(c.colour);
    if (entryOf != nullptr) {
      entryOf->resize(colours.size());
      for (size_t n = 0; n < colours.size(); ++n) (*entryOf)[n] = static_cast<int>(n);
    }
    return palette;
  }
  std::vector<HistogramCell> fine(colours.size());
  for (size_t n = 0; n < colours.size(); ++n) fine[n].Add(colours[n].colour, colours[n].pixels);
  if (colours.size() <= kMostCells) {
    palette = CutIntoBoxes(fine, wanted);
    Refinement refinement = RefinePalette(fine, palette, kLeastGain, kMostSteps);
    if (entryOf != nullptr) *entryOf = std::move(refinement.entryOf);
    return palette;
  }
  // Cells of 2 levels a side, or of 4 where those are still too many.
  std::vector<HistogramCell> coarse;
  for (int shift = 1; shift <= 2; ++shift) {
    const uint32_t side = 256u >> shift;
    std::vector<int> cellOf(size_t{side} * side * side, -1);
    coarse.clear();
    for (const ColourCount& c : colours) {
      const size_t box =
          (size_t{c.colour >> (16 + shift) & (side - 1)} * side + (c.colour >> (8 + shift) & (side - 1))) * side +
          (c.colour >> shift & (side - 1));
      if (cellOf[box] < 0) {
        cellOf[box] = static_cast<int>(coarse.size());
        coarse.emplace_back();
      }
      coarse[static_cast<size_t>(cellOf[box])].Add(c.colour, c.pixels);
    }
    if (coarse.size() <= kMostCells) break;
  }
  palette = CutIntoBoxes(coarse, wanted);
  RefinePalette(coarse, palette, kLeastGain, kMostSteps);
  Refinement refinement = RefinePalette(fine, palette, kLeastGain, kMostFineSteps);
  if (entryOf != nullptr) *entryOf = std::move(refinement.entryOf);
  return palette;
}

}  // namespace

IndexedColours IndexColours(const std::vector<uint32_t>& pixels, const std::vector<uint32_t>* given, int firstIndex,
                            int wanted) {
  IndexedColours indexed;
  indexed.indices.assign(pixels.size(), 0);
  const PictureColours counted = CountColours(pixels);
  const std::vector<ColourCount>& colours = counted.colours;
  std::vector<int> entryOf;
  indexed.palette = given != nullptr ? *given : ReducedPalette(colours, wanted, &entryOf);
  std::vector<uint8_t> indexOf(colours.size());
  if (given == nullptr) {
    // Kept exactly, each at its own index, or the entry the refinement left it.
    for (size_t n = 0; n < colours.size(); ++n) indexOf[n] = static_cast<uint8_t>(firstIndex + entryOf[n]);
  } else {
    // In ascending order, a colour's nearest entry is often the last one's:
    // the walk starts from it.
    const NearestColourSearch search(indexed.palette);
    int entry = -1;
    for (size_t n = 0; n < colours.size(); ++n) {
      const uint32_t c = colours[n].colour;
      entry = search.Nearest16(static_cast<int>(c >> 16 & 0xFF) * 16, static_cast<int>(c >> 8 & 0xFF) * 16,
                               static_cast<int>(c & 0xFF) * 16, entry, nullptr);
      indexOf[n] = static_cast<uint8_t>(firstIndex + entry);
    }
  }
  for (size_t n = 0; n < pixels.size(); ++n) {
    if (counted.colourOf[n] != PictureColours::kBackground) indexed.indices[n] = indexOf[counted.colourOf[n]];
  }
  return indexed;
}

std::vector<uint32_t> PaletteFor(const std::vector<uint32_t>& pixels, int wanted) {
  return ReducedPalette(CountColours(pixels).colours, wanted, nullptr);
}
