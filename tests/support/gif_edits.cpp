/*
 * Edits copies of a GIF's bytes to make damaged or oddly sized files. The offsets come from the
 * flags in the file's own header, so the input must be long enough to hold the fields that are
 * read and written.
 */
#include "gif_edits.h"

namespace {

void Put16(GifBytes& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8 & 0xFF);
}

// The image descriptor is 10 bytes; no local table follows in our files
// unless the frame has one, so the pixel data starts with the LZW code size.
std::size_t PixelDataOffset(const GifBytes& bytes) {
  const std::size_t image = FirstImageOffset(bytes);
  std::size_t at = image + 10;
  // The low three bits n give a table of 2^(n+1) colours, three bytes each: n = 7 adds 768.
  if (bytes[image + 9] & 0x80) at += 3u << ((bytes[image + 9] & 7) + 1);
  return at;
}

}  // namespace

std::size_t FirstImageOffset(const GifBytes& bytes) {
  // Six bytes of signature and seven of screen descriptor come before the global table.
  std::size_t at = 13;
  if (bytes[10] & 0x80) at += 3u << ((bytes[10] & 7) + 1);
  return at;
}

GifBytes WithScreenSize(GifBytes bytes, int width, int height) {
  Put16(bytes, 6, width);
  Put16(bytes, 8, height);
  return bytes;
}

GifBytes WithFirstImageBox(GifBytes bytes, int left, int top, int width, int height) {
  const std::size_t at = FirstImageOffset(bytes);
  Put16(bytes, at + 1, left);
  Put16(bytes, at + 3, top);
  Put16(bytes, at + 5, width);
  Put16(bytes, at + 7, height);
  return bytes;
}

GifBytes CutTo(const GifBytes& bytes, std::size_t length) {
  return GifBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

GifBytes WithCorruptPixels(GifBytes bytes, std::size_t from, std::size_t step) {
  // `from` counts from the LZW code size byte, `step` must not be 0, and the file's last two bytes
  // are left alone.
  for (std::size_t at = PixelDataOffset(bytes) + from; at + 2 < bytes.size(); at += step) bytes[at] ^= 0x5A;
  return bytes;
}

GifBytes WithLzwCodeSize(GifBytes bytes, uint8_t bits) {
  bytes[PixelDataOffset(bytes)] = bits;
  return bytes;
}
