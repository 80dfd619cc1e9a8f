#include "colour_indices.h"

#include "colour_histogram.h"
#include "colour_reduction.h"
#include "dither.h"
#include "nearest_colour.h"

IndexedColours IndexColours(const std::vector<uint32_t>& pixels, int width, const std::vector<uint32_t>* given,
                            bool dither, int firstIndex, int wanted) {
  IndexedColours indexed;
  indexed.indices.assign(pixels.size(), 0);
  ColourHistogram histogram;
  for (const uint32_t pixel : pixels) {
    if (pixel != 0) histogram.Count(pixel & 0xFFFFFFu);
  }
  const std::vector<ColourCount> colours = histogram.Colours();
  const bool many = static_cast<int>(colours.size()) > wanted;
  indexed.palette = given != nullptr ? *given : ReducedPalette(colours, wanted);
  if (dither && many) {
    DitherOntoPalette(pixels, width, indexed.palette, firstIndex, indexed.indices);
    return indexed;
  }
  std::vector<uint8_t> indexOf(colours.size());
  if (given == nullptr && !many) {
    for (size_t n = 0; n < colours.size(); ++n) indexOf[n] = static_cast<uint8_t>(firstIndex + n);
  } else {
    const NearestColourSearch search(indexed.palette);
    for (size_t n = 0; n < colours.size(); ++n) {
      indexOf[n] = static_cast<uint8_t>(firstIndex + search.Nearest(colours[n].colour));
    }
  }
  histogram.GiveIndices(colours, indexOf);
  for (size_t n = 0; n < pixels.size(); ++n) {
    if (pixels[n] != 0) indexed.indices[n] = histogram.IndexOf(pixels[n] & 0xFFFFFFu);
  }
  return indexed;
}
