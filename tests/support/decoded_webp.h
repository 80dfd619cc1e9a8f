#pragma once
// A WebP file as an independent decoder shows it: libwebp's animation
// decoder (libwebpdemux), frame by frame, each frame the whole canvas after
// composing, as premultiplied 0xAARRGGBB pixels (picture.h's layout), so
// that a fully transparent pixel is 0 whatever colour the file keeps under
// it. A still picture is one frame.

#include <cstdint>
#include <vector>

struct DecodedWebp {
  bool ok = false;
  int width = 0;
  int height = 0;
  bool animated = false;                      // an animation, not a still picture
  int loopCount = -1;                         // 0: forever
  std::vector<std::vector<uint32_t>> frames;  // width a row
  std::vector<int> endsMs;                    // when each frame ends, from the start
};

DecodedWebp DecodeWebp(const std::vector<uint8_t>& bytes);

// `straight`, 0xAARRGGBB, premultiplied: each colour c * a / 255, rounded
// to nearest.
uint32_t Premultiplied(uint32_t straight);
