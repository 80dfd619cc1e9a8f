#pragma once
// The EXIF orientation of a picture file, for the formats whose Qt reader
// does not apply it: a PNG's eXIf chunk, a WebP's EXIF chunk, and a HEIF's
// Exif item, which libheif leaves to its caller. (Qt's JPEG and TIFF
// readers apply their own.) An orientation says how the stored picture is
// turned to stand upright, as EXIF numbers them:
//   1 as stored      2 mirrored        3 turned 180     4 flipped
//   5 transposed     6 turned 90 clockwise
//   7 transversed    8 turned 90 counter-clockwise
// Anything else, or an EXIF block that cannot be walked, is 1.

#include <cstdint>
#include <span>

#include <QImage>

#include "picture_format.h"

// The orientation an EXIF block holds: TIFF-structured ("II*\0" or
// "MM\0*"), after "Exif\0\0" or not, its first directory's tag 0x0112.
int OrientationInExif(std::span<const uint8_t> exif);

// The orientation in a file of `format`: a PNG's eXIf, a WebP's EXIF; 1
// for every other format.
int ExifOrientation(std::span<const uint8_t> file, PictureFormat format);

// `image` stood upright from `orientation`.
QImage Upright(const QImage& image, int orientation);
