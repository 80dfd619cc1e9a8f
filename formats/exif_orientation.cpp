/*
 * Finds the EXIF orientation of a PNG or WebP and turns a decoded picture to match.
 * ExifOrientation picks the chunk walker for the format it is given, and OrientationInExif reads
 * the number out of the chunk's data. Missing or unusable data gives 1, which Upright answers with
 * the picture unchanged.
 */
#include "exif_orientation.h"

#include <cstring>
#include <string_view>

#include <QTransform>

namespace {

using Bytes = std::span<const uint8_t>;

bool StartsWith(Bytes bytes, std::string_view prefix, size_t at = 0) {
  return bytes.size() >= at + prefix.size() && std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

uint32_t Be32(Bytes b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}
uint32_t Le32(Bytes b, size_t at) {
  return uint32_t{b[at + 3]} << 24 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 1]} << 8 | b[at];
}

// A PNG's eXIf chunk's data.
Bytes PngExif(Bytes png) {
  for (size_t at = 8; png.size() - at >= 12;) {
    const uint64_t length = Be32(png, at);
    // Comparing against what remains, rather than adding length to at, keeps the step below from
    // passing the file's end.
    if (length > png.size() - at - 12) break;
    if (StartsWith(png, "eXIf", at + 4)) return png.subspan(at + 8, length);
    at += 12 + length;
  }
  return {};
}

// A WebP's EXIF chunk's data: RIFF chunks, each padded to an even length.
Bytes WebpExif(Bytes webp) {
  for (size_t at = 12; webp.size() - at >= 8;) {
    const uint64_t length = Le32(webp, at + 4);
    if (length > webp.size() - at - 8) break;
    if (StartsWith(webp, "EXIF", at)) return webp.subspan(at + 8, length);
    at += 8 + length + (length & 1);
    // An odd last chunk without its pad byte puts at one past the end, where the loop's unsigned
    // subtraction would wrap.
    if (at > webp.size()) break;
  }
  return {};
}

}  // namespace

int OrientationInExif(Bytes exif) {
  // The directory offset counts from the byte-order mark, so the prefix must go first.
  if (StartsWith(exif, std::string_view("Exif\0\0", 6))) exif = exif.subspan(6);
  const bool big = StartsWith(exif, std::string_view("MM\0*", 4));
  if (!big && !StartsWith(exif, std::string_view("II*\0", 4))) return 1;
  const auto u16 = [&](size_t at) {
    return big ? uint32_t{exif[at]} << 8 | exif[at + 1] : uint32_t{exif[at + 1]} << 8 | exif[at];
  };
  const uint64_t directory = big ? Be32(exif, 4) : Le32(exif, 4);
  if (directory > exif.size() || exif.size() - directory < 2) return 1;
  const uint64_t entries = u16(directory);
  for (uint64_t n = 0; n < entries; ++n) {
    // A two-byte count precedes the 12-byte entries: with the directory at 8, entry 1 starts at
    // 22.
    const uint64_t at = directory + 2 + 12 * n;
    if (at + 12 > exif.size()) break;
    // A SHORT's value lies in the first two of the entry's four value bytes.
    if (u16(at) == 0x0112 && u16(at + 2) == 3) {
      const uint32_t orientation = u16(at + 8);
      // The first matching entry decides, even when its value is out of range.
      return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 1;
    }
  }
  return 1;
}

int ExifOrientation(Bytes file, PictureFormat format) {
  if (format == PictureFormat::kPng) return OrientationInExif(PngExif(file));
  if (format == PictureFormat::kWebp) return OrientationInExif(WebpExif(file));
  return 1;
}

QImage Upright(const QImage& image, int orientation) {
  // Turns of a quarter are exact: Qt moves whole pixels for them.
  const QTransform clockwise = QTransform().rotate(90), counter = QTransform().rotate(270);
  switch (orientation) {
    case 2:
      return image.mirrored(true, false);
    case 3:
      return image.mirrored(true, true);
    case 4:
      return image.mirrored(false, true);
    case 5:
      // The order matters: the flip takes the top left corner to the bottom left and the turn
      // brings it back, so rows become columns.
      return image.mirrored(false, true).transformed(clockwise);
    case 6:
      return image.transformed(clockwise);
    case 7:
      // Here the top left corner ends at the bottom right.
      return image.mirrored(true, false).transformed(clockwise);
    case 8:
      return image.transformed(counter);
    default:
      return image;
  }
}
