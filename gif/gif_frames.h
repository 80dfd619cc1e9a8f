#pragma once
// How many images (frames) a GIF holds, counted over its blocks without
// decoding any: the images up to the trailer, or up to where the file ends
// or stops making sense (the loader says what is wrong with it).

#include <cstdint>
#include <span>

int GifFrameCount(std::span<const uint8_t> file);
