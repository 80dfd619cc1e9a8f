#pragma once
// A PNG as Qt's reader is given it: without the chunks that nothing here
// uses. libpng inflates every compressed text chunk it meets (zTXt, iTXt),
// up to 8 MB each and a thousand of them, and Qt keeps their text, so that
// a small file of text chunks would cost gigabytes for a picture of a few
// pixels; Qt's reader is no libpng of ours to set limits on
// (png_set_chunk_malloc_max), so those chunks never reach it. What it is
// given: the header, the palette and its transparency, the picture data,
// the end, and the chunks of the picture's colours and pixel size (gAMA,
// cHRM, sRGB, iCCP, sBIT, pHYs). Text, time, suggested palettes, histograms
// and every chunk of no kind libpng knows are left out.

#include <cstdint>
#include <span>
#include <vector>

// `png` without its unused chunks in `kept`; false, and `kept` untouched,
// when it has none, or is no PNG whose chunks can be walked to its end.
bool WithoutUnusedChunks(std::span<const uint8_t> png, std::vector<uint8_t>& kept);
