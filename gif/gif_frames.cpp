#include "gif_frames.h"

namespace {

// The colour table a packed field announces: 3 x 2^(n + 1) bytes.
size_t ColourTableBytes(uint8_t packed) { return (packed & 0x80) != 0 ? 3u << ((packed & 7) + 1) : 0; }

// Past a chain of data sub-blocks at `at`, each a length byte and that
// many bytes, up to a length of 0; false where the file ends first.
bool SkipSubBlocks(std::span<const uint8_t> file, size_t& at) {
  while (at < file.size()) {
    const uint8_t length = file[at++];
    if (length == 0) return true;
    at += length;
  }
  return false;
}

}  // namespace

int GifFrameCount(std::span<const uint8_t> file) {
  constexpr size_t kHeader = 6, kScreen = 7, kImageDescriptor = 10;
  if (file.size() < kHeader + kScreen) return 0;
  size_t at = kHeader + kScreen + ColourTableBytes(file[kHeader + 4]);
  int frames = 0;
  while (at < file.size()) {
    const uint8_t block = file[at];
    if (block == 0x2C) {
      if (file.size() - at < kImageDescriptor) break;
      at += kImageDescriptor + ColourTableBytes(file[at + 9]) + 1;  // and the LZW code size
      if (!SkipSubBlocks(file, at)) break;
      ++frames;
    } else if (block == 0x21) {
      at += 2;  // the introducer and the label
      if (!SkipSubBlocks(file, at)) break;
    } else {
      break;  // the trailer, or anything else
    }
  }
  return frames;
}
