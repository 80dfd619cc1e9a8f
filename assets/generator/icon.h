#pragma once
// The window's icon, our own: a ship's wheel lit from the top left, in 16
// colours, drawn at 32 x 32 and 16 x 16.

#include <cstdint>
#include <vector>

struct IconImage {
  int size = 0;
  std::vector<uint8_t> indices;  // size * size, rows top-down; index 0 is transparent
};

// 16 entries, 0xAARRGGBB; entry 0 is fully transparent.
std::vector<uint32_t> IconPalette();

IconImage DrawIcon(int size);
