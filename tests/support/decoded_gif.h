#pragma once
// A GIF file as an independent decoder shows it: Qt's own GIF reader, frame
// by frame, each frame the whole screen after composing (disposal and
// transparency applied), as 0xAARRGGBB pixels; a fully transparent pixel
// is 0.

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QImage>

struct DecodedGif {
  bool ok = false;
  std::vector<QImage> frames;  // Format_ARGB32, each the screen as shown
  std::vector<int> delaysMs;   // after each frame
  int loopCount = -2;          // as QImageReader::loopCount(): -1 forever
};

DecodedGif DecodeWithQt(const QByteArray& bytes);

// The 0xAARRGGBB pixel a canvas index shows as: its palette colour, opaque,
// or fully transparent for index 0 with a transparent background.
uint32_t ShownColour(const uint32_t* palette, uint8_t index, bool transparentBackground);
