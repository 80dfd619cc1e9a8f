#pragma once
// Whether a picture on screen is made of 2 x 2 blocks of device pixels.

#include <QImage>

// Neighbouring pixels that differ, across the boundaries of 2 x 2 blocks
// laid from `image`'s corner (`parity` 0) or one pixel in (1): a picture in
// such blocks has none on one of the two.
int DifferingNeighbours(const QImage& image, int parity);
