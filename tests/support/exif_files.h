#pragma once
// Picture files that carry an EXIF orientation, as cameras and phones write
// them: a JPEG's APP1 segment, a PNG's eXIf chunk, a WebP's EXIF chunk under
// an extended header, a TIFF's Orientation tag.

#include <QByteArray>
#include <QImage>

// An EXIF block (TIFF-structured, little-endian) of one tag, the orientation.
QByteArray ExifOfOrientation(int orientation);

// `image` as a file of `format` ("png", "jpeg", "webp", lossless, or
// "tiff") saying `orientation`; empty when a writer failed.
QByteArray WithOrientation(const QImage& image, const char* format, int orientation);
