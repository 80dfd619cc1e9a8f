#pragma once
// Decodes a GIF file held in memory into an 8-bit Picture: each byte one
// palette index, rows top-down and padded with zero bytes to a multiple of
// 4, with the file's palette. Only the first image counts; it is placed at its offset on the
// file's logical screen (clipped to it) and the rest of the screen holds the
// background index. Interlaced images come out in display order.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "picture.h"

// Why a decode failed, for the caller to branch on.
enum class GifError {
  kNone,
  kEmpty,        // no bytes at all
  kNotGif,       // no GIF signature
  kDamaged,      // broken or cut short, or a picture of no pixels
  kTooLarge,     // more than a picture may take (Picture::kMaxBytes)
  kOutOfMemory,  // memory ran out while it was decoded
};

// What exactly a failed decode met, for the caller to say in its own words
// (and its user's language): the loader has none of its own.
enum class GifReason {
  kNone,
  kEmpty,              // no bytes at all
  kNotGif,             // no GIF signature
  kEndsEarly,          // the file ends before the picture does
  kLzwCodeSize,        // an LZW code size past 8 bits
  kNoScreen,           // giflib found no screen descriptor
  kNoImage,            // giflib found no image descriptor where one was due
  kNoColourMap,        // neither a global nor a local colour map
  kWrongRecord,        // a block of a type GIF does not know
  kTooManyPixels,      // more pixels than the image's width x height
  kImageDefect,        // LZW data that do not decode
  kImageEndsEarly,     // the image's data end before its pixels do
  kOtherDecoderError,  // any other failure of giflib's decoder: decoderError
  kNoPixels,           // a screen or an image 0 pixels wide or high
  kNoPicture,          // the file holds no image
  kTooLarge,           // width x height, more than a picture may take
  kOutrunsItsData,     // an image of width x height, more than its dataBytes of LZW data can code
  kOutOfMemory,        // memory ran out
};

struct LoadResult {
  std::unique_ptr<Picture> picture;     // null when the decode failed
  GifError error = GifError::kNone;     // the kind of failure
  GifReason reason = GifReason::kNone;  // what exactly
  int64_t width = 0;                    // for kTooLarge and kOutrunsItsData: the size declared
  int64_t height = 0;
  int64_t dataBytes = 0;  // for kOutrunsItsData
  int decoderError = 0;   // for kOtherDecoderError: giflib's error code
};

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
