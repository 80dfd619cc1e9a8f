#pragma once
// A picture's pixels at its size on the turn, for the conversion. A picture
// of more than kExactColours opaque colours is a photo: the conversion
// (picture_conversion.h), which alone tells the two apart, resamples it
// smoothly (photo_scaling.h), since its colours are reduced anyway, and
// takes its pixels here at that size. One of fewer is sampled here nearest
// neighbour, pixel (x, y) taking the given pixel whose area holds its
// centre, so that no colour is made up. At its own size a picture is taken
// as it is.

#include <cstdint>
#include <vector>

class QImage;
class QSize;

// Colours a picture keeps exactly: palette indices 2 to 255.
inline constexpr int kExactColours = 254;
// A pixel of alpha below this, half or more transparent, is background:
// index 0 on a made canvas, transparent in its files.
inline constexpr int kOpaqueAlpha = 128;

// `image` in Format_ARGB32, at `size`: row after row, 0 for a pixel with
// alpha below kOpaqueAlpha (background), any other 0xFF000000 | its colour.
std::vector<uint32_t> SampleForTurn(const QImage& image, const QSize& size);

// Whether `image` (Format_ARGB32) has more than `count` colours among its
// pixels of alpha kOpaqueAlpha or more; it stops looking once it has seen them.
bool HasMoreColoursThan(const QImage& image, int count);
