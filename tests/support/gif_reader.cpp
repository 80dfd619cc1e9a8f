#include "gif_reader.h"

#include <fstream>
#include <iterator>
#include <vector>

LoadResult ReadGifFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    LoadResult failed;
    failed.error = GifError::kEmpty;
    failed.reason = path + ": cannot be read";
    return failed;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return DecodeGif(bytes.data(), bytes.size());
}
