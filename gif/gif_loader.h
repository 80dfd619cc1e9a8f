#pragma once
// Loads a GIF file into an 8-bit Picture: each byte one palette index, rows
// top-down and padded with zero bytes to a multiple of 4, with the file's
// palette. Only the first image counts; it is placed at its offset on the
// file's logical screen (clipped to it) and the rest of the screen holds the
// background index. Interlaced images come out in display order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "picture.h"

struct LoadResult {
  std::unique_ptr<Picture> picture;  // null when the load failed
  std::string error;                 // "<file name>: <reason>" when it failed, empty otherwise
  std::string reason;                // the reason alone
};

// The reason given when memory runs out while a picture loads.
inline constexpr std::string_view kOutOfMemory = "not enough memory to load the picture";

// Largest file the loader reads into memory.
inline constexpr int64_t kMaxGifFileBytes = int64_t{256} << 20;

// Reads and decodes the file at `path`. The error names the file by its
// name alone, the way the user knows it; memory that runs out is such an
// error too (kOutOfMemory), never an exception.
LoadResult LoadPicture(const std::string& path);

// Decodes a GIF held in memory; `name` heads any error message.
LoadResult DecodeGif(const uint8_t* data, std::size_t size, std::string_view name);

// The first frame as a viewer shows it, for pictures that are converted
// rather than taken as they are stored: a 32-bit picture of the screen,
// each pixel 0xAARRGGBB in the first image's own palette (local or global),
// fully transparent (0) where the image is transparent or leaves the screen
// uncovered. With `width` and `height` (at most the screen's), the screen
// comes scaled down to that size, nearest neighbour, decoded row by row so
// that a screen of any size a GIF declares needs only the picture returned;
// 0 x 0 gives the screen's own size.
LoadResult DecodeGifAsViewed(const uint8_t* data, std::size_t size, std::string_view name, int32_t width = 0,
                             int32_t height = 0);

// The logical screen's size a GIF declares in its header, read without
// decoding; false when the bytes are no GIF header.
bool GifScreenSize(const uint8_t* data, std::size_t size, int32_t& width, int32_t& height);

// The whole file, or why it cannot be read (the reason alone); a file
// larger than kMaxGifFileBytes is refused unread.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason);
