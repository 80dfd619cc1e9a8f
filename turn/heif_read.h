#pragma once
// HEIC, HEIF and AVIF pictures, through libheif: the file's primary image,
// with the file's own transformations applied (its rotation, mirror and
// crop, the way a viewer shows it: an Exif orientation inside is never
// applied as well), alpha kept, 10- and 12-bit samples taken to 8.
//
// Before anything is decoded, libheif's limit on a picture's sides is set
// to the largest side a picture may have, and a primary image of more than
// kMaxUnboundedPixels is refused (its codings let a few bytes stand for any
// number of pixels, as a run-length BMP's do: declared_size_check.h).
// libheif says nothing on standard error; its errors come back here and
// are refused as damaged picture data in its words.

#include <cstdint>
#include <optional>
#include <span>

#include "turn_failure.h"

class QImage;

// The picture in Format_ARGB32, or why not.
std::optional<TurnFailure> DecodeHeif(std::span<const uint8_t> file, QImage& image);
