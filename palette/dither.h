#pragma once
// Error diffusion onto a palette, for a photo's GIF frames: Floyd-Steinberg
// in serpentine order (rows left to right and right to left in turn), 7/16
// of a pixel's error to the next pixel on its row, 3/16, 5/16 and 1/16 to
// the three below it, behind, under and ahead. Plain C++; colours are 0xRRGGBB.
//
// Background pixels neither give nor take error: a share meant for one is
// dropped, and its own index is left as it is. The error is carried in
// sixteenths of a level and the colour it makes is held to 0 .. 255. The
// error a pixel passes on is held to 2 levels in each channel: enough to
// break the bands of a smooth sky or skin, whose palette entries lie a few
// levels apart, while an edge, or a colour far from every entry, does not
// smear its error into the pixels around it. On the photos measured
// (docs/PERFORMANCE.md) that costs 0.2 to 1.6 dB of PSNR against no
// dither, where the unheld error cost 3 to 8.

#include <cstdint>
#include <vector>

class PaletteLookup;

// `pixels` row after row, `width` to a row: 0 background, any other
// 0xFF000000 | colour. Each opaque pixel's index in `indices` becomes the
// one `lookup` (palette_lookup.h) gives for its colour with the error it is
// carried added, and the error it leaves is against the colour of that
// index.
void DitherThroughLookup(const std::vector<uint32_t>& pixels, int width, const PaletteLookup& lookup,
                         std::vector<uint8_t>& indices);
