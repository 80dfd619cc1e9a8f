#include "colour_indices.h"

#include "colour_histogram.h"
#include "colour_reduction.h"
#include "nearest_colour.h"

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
