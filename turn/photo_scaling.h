#pragma once
// A photo scaled smoothly, as a picture whose colours are reduced anyway
// should be: down by area averaging, each new pixel the mean of the given
// pixels its area covers, in part or whole, weighted by how much of each it
// covers; up by a bilinear filter. Colours are averaged with their alpha
// (premultiplied), so a transparent pixel lends no colour to its opaque
// neighbours. Qt's smooth scaling does both, in bands of rows that its
// threads may share; each band's pixels are the same whoever computes them.

class QImage;
class QSize;

// `image` in Format_ARGB32, at `size`; the result in Format_ARGB32.
QImage ScaledSmoothly(const QImage& image, const QSize& size);
