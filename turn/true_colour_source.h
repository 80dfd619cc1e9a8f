#pragma once
// The true-colour source of a picture of one's own: the square source the
// conversion makes (picture_conversion.h), with each pixel's own colour in
// 32 bits where the 8-bit source holds its index, for the true-colour turn
// (WideRemapTrueColour, render/remap.h). The same pixels are background in
// both (half or more transparent), and every other pixel lies where the
// 8-bit source puts its index, so that the two turns draw the same frame
// pixel for pixel, this one in the picture's own colours.

#include <memory>

#include <QSize>

#include "picture.h"

class QImage;

// `image` (any format) at `drawn`, its size on the turn (resampled smoothly
// when that is not its own), padded, centred, into a square of `sourceSide`
// pixels and mirrored through its anti-diagonal: picture pixel (x, y) at
// square (x + left, y + top) goes to source column L - (y + top), row
// L - (x + left), L = sourceSide - 1, left and top half the margins, rounded
// down. A pixel is 0xFF000000 | its colour, or 0 (transparent, background)
// where its alpha is below 128 and outside the picture. Null when `drawn`
// does not fit `sourceSide` or the picture module refuses the size.
std::unique_ptr<Picture> MakeTrueColourSource(const QImage& image, QSize drawn, int sourceSide);
