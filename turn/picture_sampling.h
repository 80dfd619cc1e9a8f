#pragma once
// A picture's pixels at its size on the turn, for the conversion. A picture
// of more than kExactColours opaque colours, a photo, is resampled smoothly
// (photo_scaling.h), since its colours are reduced anyway; one of fewer is
// sampled nearest neighbour, pixel (x, y) taking the given pixel whose area
// holds its centre, so that no colour is made up. At its own size it is
// taken as it is.

#include <cstdint>
#include <vector>

class QImage;
class QSize;

// Colours a picture keeps exactly: palette indices 2 to 255.
inline constexpr int kExactColours = 254;

// `image` in Format_ARGB32, at `size`: row after row, 0 for a pixel with
// alpha below 128 (background), any other 0xFF000000 | its colour.
std::vector<uint32_t> SampleForTurn(const QImage& image, const QSize& size);

// Whether `image` (Format_ARGB32) has more than `count` colours among its
// pixels of alpha 128 or more; it stops looking once it has seen them.
bool HasMoreColoursThan(const QImage& image, int count);
