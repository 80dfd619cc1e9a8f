#pragma once
// A frame of a photo's filtered turn, 32-bit premultiplied ARGB (picture.h),
// put onto the palette of the canvas its GIF is written with: each pixel's
// colour looked up in a table made once for the palette (palette_lookup.h),
// or dithered onto it (dither.h) where that was asked for.
//
//   on a made canvas    a pixel of alpha below 128 is background, index 0
//                       (transparent in the file); any other takes the
//                       entry for its own colour, its alpha dropped
//   on a given canvas   a pixel the turn left untouched (alpha 0) keeps the
//                       canvas's own index; any other is the turn drawn
//                       over the canvas's colour there, and takes the entry
//                       for that colour
//
// Entries are the canvas's indices 2 up to (not including) `colours`: 0 and
// 1 are background, as for every converted picture.

#include <cstdint>
#include <vector>

#include "palette_lookup.h"

class Picture;

class FramePalette {
 public:
  // `canvas`: the 8-bit canvas whose palette the file takes, and on a given
  // one (`given`) the picture the turn is drawn over.
  FramePalette(const Picture& canvas, int colours, bool given, bool dither);

  // `frame` (32-bit, the canvas's size) into `indices` (8-bit, the same
  // size). `room` is the caller's, kept from frame to frame: several
  // threads map their frames at once, each with a room of its own.
  void Map(const Picture& frame, Picture& indices, std::vector<uint32_t>& room) const;

 private:
  const Picture& canvas_;
  bool given_;
  bool dither_;
  PaletteLookup lookup_;
};
