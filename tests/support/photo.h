#pragma once
// A picture of one's own for the tests and the screenshots: a sky, a sun, a
// hill and a red flag, on a transparent margin so that part of it is
// background, in true colour as a photo would be.

#include <QImage>
#include <QString>

QImage Photo(int width, int height);
// The same as a PNG file; false when it cannot be written.
bool WritePhoto(const QString& path, int width, int height);

// A photo of many thousands of colours, opaque: smooth shades across it and
// a fine ripple, so that neighbouring pixels differ nearly everywhere, even
// once it is scaled down by a few times.
QImage ManyColoursPhoto(int width, int height);
bool WriteManyColoursPhoto(const QString& path, int width, int height);

// A photo's texture, opaque: waves in every direction at every scale up
// to the finest a picture holds, weaker as they are finer (as in a photo
// of nature, each twice as fine half as strong), seeded, so that it is
// the same on every run.
QImage TexturedPhoto(int width, int height);
