#pragma once
// Decodes a GIF file held in memory into an 8-bit Picture: each byte one
// palette index, rows top-down and padded with zero bytes to a multiple of
// 4, with the file's palette. Only the first image counts; it is placed at its offset on the
// file's logical screen (clipped to it) and the rest of the screen holds the
// background index. Interlaced images come out in display order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "picture.h"

// Why a decode failed, for the caller to branch on; the reason says it in words.
enum class GifError {
  kNone,
  kEmpty,        // no bytes at all
  kNotGif,       // no GIF signature
  kDamaged,      // broken or cut short, or a picture of no pixels
  kTooLarge,     // more than a picture may take (Picture::kMaxBytes)
  kOutOfMemory,  // memory ran out while it was decoded
};

struct LoadResult {
  std::unique_ptr<Picture> picture;  // null when the decode failed
  GifError error = GifError::kNone;
  std::string reason;                // why it failed, in the program's words; empty otherwise
};

// The reason given when memory runs out while a picture is decoded.
inline constexpr std::string_view kOutOfMemory = "not enough memory to load the picture";

// Decodes a GIF held in memory. Memory that runs out is a failure too
// (kOutOfMemory), never an exception.
LoadResult DecodeGif(const uint8_t* data, std::size_t size);

// The first frame as a viewer shows it, for pictures that are converted
// rather than taken as they are stored: a 32-bit picture of the screen,
// each pixel 0xAARRGGBB in the first image's own palette (local or global),
// fully transparent (0) where the image is transparent or leaves the screen
// uncovered. With `width` and `height` (at most the screen's), the screen
// comes scaled down to that size, nearest neighbour, decoded row by row so
// that a screen of any size a GIF declares needs only the picture returned;
// 0 x 0 gives the screen's own size.
LoadResult DecodeGifAsViewed(const uint8_t* data, std::size_t size, int32_t width = 0, int32_t height = 0);

// The logical screen's size a GIF declares in its header, read without
// decoding; false when the bytes are no GIF header.
bool GifScreenSize(const uint8_t* data, std::size_t size, int32_t& width, int32_t& height);
