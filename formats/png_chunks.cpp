/*
 * Walks the PNG chunk by chunk, collecting views of those named in the list, and copies them
 * behind the signature only once the walk has succeeded, so that no failure leaves a half-filled
 * output.
 */
#include "png_chunks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

constexpr std::array<std::string_view, 11> kUsed = {"IHDR", "PLTE", "tRNS", "IDAT", "IEND", "gAMA",
                                                    "cHRM", "sRGB", "iCCP", "sBIT", "pHYs"};

uint32_t Be32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

}  // namespace

bool WithoutUnusedChunks(std::span<const uint8_t> png, std::vector<uint8_t>& kept) {
  if (png.size() < kSignature.size() || std::memcmp(png.data(), kSignature.data(), kSignature.size()) != 0) {
    return false;
  }
  // Each chunk a 4-byte length, its type, its data and a 4-byte CRC.
  std::vector<std::span<const uint8_t>> chunks;
  bool unused = false;
  size_t at = kSignature.size();
  while (at < png.size()) {
    if (png.size() - at < 12) return false;
    const uint64_t length = Be32(png, at);
    // Cannot wrap, as at least 12 bytes remain here: with 20 left, a length of 8 passes and 9 is
    // refused.
    if (length > png.size() - at - 12) return false;
    const std::string_view type(reinterpret_cast<const char*>(png.data() + at + 4), 4);
    const std::span<const uint8_t> chunk = png.subspan(at, 12 + length);
    at += chunk.size();
    if (std::find(kUsed.begin(), kUsed.end(), type) == kUsed.end()) {
      unused = true;
    } else {
      chunks.push_back(chunk);
    }
    // Whatever follows IEND is neither checked nor copied.
    if (type == "IEND") break;
  }
  if (!unused) return false;
  // The views still point into `png`, so `kept` must not be the vector it views.
  kept.assign(png.begin(), png.begin() + kSignature.size());
  for (const std::span<const uint8_t> chunk : chunks) kept.insert(kept.end(), chunk.begin(), chunk.end());
  return true;
}
