#pragma once
// HEIC, HEIF and AVIF pictures, through libheif: the file's primary image,
// with the file's own transformations applied (its rotation, mirror and
// crop, the way a viewer shows it), alpha kept, 10- and 12-bit samples
// taken to 8. A file that turns its picture by neither rotation nor mirror
// (irot, imir) may carry an EXIF orientation in an Exif item, applied
// where asked (exif_orientation.h), as viewers do; one that does never has
// it applied as well.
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

// The picture in Format_ARGB32, or why not. Where `upright` is given, the
// EXIF orientation is applied, and *upright says whether it turned the picture.
std::optional<TurnFailure> DecodeHeif(std::span<const uint8_t> file, QImage& image, bool* upright = nullptr);
