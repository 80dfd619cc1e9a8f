#pragma once
// What a picture file says of itself, held against the file before any
// decoder believes it. A decoder allocates what the file declares (a chunk's
// length, a segment's, the picture's size) before it finds that the file is
// far shorter; these checks find it first, in a walk over the file's own
// structure that allocates nothing of what the file declares, so that no
// small file costs much memory.
//
// A file is refused when
//   - a chunk, segment, header, directory or picture it lists claims more
//     bytes than are left in the file (damaged);
//   - its picture needs more pixel data than the file's compressed data
//     could hold at the coding's highest possible ratio (damaged): deflate
//     (PNG) gives at most 1032 bytes for a byte, a Huffman-coded JPEG takes
//     at least one bit for every 8 x 8 block, uncompressed rows (BMP, PNM)
//     are there in full, and a text format (XBM, XPM, PNM) spends at least
//     one character on every pixel or byte;
//   - its coding lets a few bytes stand for any number of pixels (a
//     run-length BMP's end-of-picture mark, a JPEG's arithmetic coding) and
//     the picture is larger than kMaxUnboundedPixels, or its decoder keeps a
//     whole-picture buffer (a JPEG of several scans keeps every block's
//     coefficients, 128 bytes each) larger than kMaxCoefficientBytes (too
//     large);
//   - a TIFF entry is of no type of TIFF's, which would make the count of
//     its values, however large, cost nothing in the file (damaged);
//   - a JPEG scan codes bits of coefficients that scans before it coded
//     (damaged), or its scans walk the picture's blocks more than a few
//     dozen times over, as no encoder's do (too large): each scan costs
//     the decoder a walk over every block of its components;
//   - an icon's PNG holds more compressed text than any icon's, which
//     libpng would inflate up to 8 MB a chunk (too large);
//   - it is a PNG with a fault that libpng would meet with an error it
//     prints on standard error itself, past Qt's reach (a critical chunk's
//     CRC, an unknown critical chunk, a palette twice, data that do not
//     inflate, a row of an unknown filter, rows or the stream cut short, a
//     side past libpng's limit: CheckPng lists them), so that the program's
//     line is the only one (damaged, or too large).
// Every other file is left to its decoder, which finds any other damage:
// the check knows PNG, JPEG, BMP, ICO and CUR, PBM, PGM and PPM, XBM and
// XPM, WebP and TIFF, the formats Qt reads here besides GIF (the GIF loader
// checks its own, gif_loader.cpp); a file of any other format holds.
//
// The file's format, as its first bytes told it (picture_format.h), and its
// bytes in, a verdict out: the check walks the format it is told, and never
// tells the format again.

#include <cstdint>
#include <span>

#include "picture_format.h"
#include "text.h"

struct DeclaredSizeVerdict {
  enum class Kind { kHolds, kDamaged, kTooLarge };
  Kind kind = Kind::kHolds;
  // Why the file is refused, in the program's words without the file's
  // name ("damaged picture data (...)"); empty when it holds.
  Text reason;
};

// Largest picture taken in a coding whose data does not bound its size.
inline constexpr int64_t kMaxUnboundedPixels = int64_t{4096} * 4096;
// Largest whole-picture coefficient buffer a JPEG decoder is let keep.
inline constexpr int64_t kMaxCoefficientBytes = int64_t{1} << 30;

DeclaredSizeVerdict CheckDeclaredSizes(PictureFormat format, std::span<const uint8_t> file);
