#pragma once
// Byte-level edits of GIF files made by EncodeGif, for broken pictures that
// giflib's encoder would refuse to write: impossible sizes, images off their
// screen, files cut short. Offsets follow the GIF layout: a 6-byte
// signature, the 7-byte screen descriptor (width and height at bytes 6..9,
// little-endian), the global table, then the first image's descriptor
// (0x2C, then left, top, width and height as 16-bit values).

#include <cstddef>
#include <cstdint>
#include <vector>

using GifBytes = std::vector<uint8_t>;

// Offset of the first image descriptor of a file with no extension before
// its first image (as EncodeGif writes one without transparency).
std::size_t FirstImageOffset(const GifBytes& bytes);

GifBytes WithScreenSize(GifBytes bytes, int width, int height);
GifBytes WithFirstImageBox(GifBytes bytes, int left, int top, int width, int height);
// The first `length` bytes.
GifBytes CutTo(const GifBytes& bytes, std::size_t length);
// Every `step`-th byte of the first image's pixel data, from `from` bytes
// into it, flipped by 0x5A; the last two bytes (block end, trailer) stay.
GifBytes WithCorruptPixels(GifBytes bytes, std::size_t from = 2, std::size_t step = 7);
// The first image's LZW minimum code size (the byte that opens its pixel
// data) set to `bits`; GIF allows 2 to 8.
GifBytes WithLzwCodeSize(GifBytes bytes, uint8_t bits);
