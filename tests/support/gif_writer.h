#pragma once
// Writes GIF files with giflib's encoder, for the tests, the fuzz corpus and
// the shipped pictures. The program itself never writes a picture.

#include <cstdint>
#include <string>
#include <vector>

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;  // width * height, rows top-down, no padding
  bool interlace = false;
  std::vector<uint32_t> localPalette;  // 0xRRGGBB; empty: the frame uses the global table
  int transparentIndex = -1;           // >= 0 writes a graphics control extension first
};

struct GifLayout {
  int screenWidth = 0;
  int screenHeight = 0;
  int background = 0;
  std::vector<uint32_t> palette;  // global table, 0xRRGGBB; empty: none
  std::vector<GifFrame> frames;
};

// The file's bytes, or empty if giflib refused the description.
std::vector<uint8_t> EncodeGif(const GifLayout& layout);
bool WriteGifFile(const std::string& path, const GifLayout& layout);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A single-frame GIF of width x height with the given indices and palette.
GifLayout SimpleGif(int width, int height, std::vector<uint8_t> indices, std::vector<uint32_t> palette);
