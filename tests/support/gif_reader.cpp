/*
 * Loads a file whole for DecodeGif and puts a failed result into words; a file that will not open
 * still goes through the decoder, as zero bytes.
 */
#include "gif_reader.h"

#include <fstream>
#include <iterator>
#include <vector>

LoadResult ReadGifFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return DecodeGif(nullptr, 0);
  // Stream buffer iterators keep bytes that look like whitespace, which >> would skip.
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return DecodeGif(bytes.data(), bytes.size());
}

std::string Describe(const LoadResult& result) {
  if (result.reason == GifReason::kNone) return {};
  return "GIF loader reason " + std::to_string(static_cast<int>(result.reason)) + " (" + std::to_string(result.width) +
         "x" + std::to_string(result.height) + ", " + std::to_string(result.dataBytes) + " bytes, giflib error " +
         std::to_string(result.decoderError) + ")";
}
