#pragma once
// PNG files made by hand for the tests, in colour types and depths that
// Qt's own writer does not make (greyscale of 1, 2 and 4 bits, 16-bit
// channels with alpha, Adam7 interlacing), so that the reader is tried on
// each. Rows are filtered with filter 0 and compressed with Qt's zlib.

#include <cstdint>
#include <vector>

#include <QByteArray>

struct PngPicture {
  int width = 0;
  int height = 0;
  int colourType = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
  int bitDepth = 8;    // 1, 2, 4, 8 or 16 as the colour type allows
  bool interlaced = false;
  // Samples row by row, pixel by pixel, channel by channel, each below 2^bitDepth.
  std::vector<uint16_t> samples;
  std::vector<uint32_t> palette;      // 0xRRGGBB, colour type 3
  std::vector<uint8_t> paletteAlpha;  // tRNS for colour type 3
};

int ChannelsOf(int colourType);
QByteArray EncodePng(const PngPicture& picture);
