/*
 * Turns frames of premultiplied pixels into palette indices. With a given palette each pixel that
 * is not fully clear is laid over the canvas's colour at its place; with a made one, pixels of
 * enough alpha are divided back to their plain colour and the rest become background. Map writes
 * these colours to a buffer first, then looks them up one by one or through the dither.
 */
#include "frame_palette.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dither.h"
#include "picture.h"
#include "picture_sampling.h"

namespace {

std::vector<uint32_t> Entries(const Picture& canvas, int colours) {
  std::vector<uint32_t> entries;
  // Entries 0 and 1 are left out: 16 colours give the 14 entries 2 to 15, and the clamp leaves at
  // least one.
  for (int n = 2; n < std::clamp(colours, 3, 256); ++n)
    entries.push_back(canvas.Colors()[static_cast<size_t>(n)] & 0xFFFFFFu);
  return entries;
}

// A premultiplied channel divided by its alpha, rounded to nearest, for
// every alpha of kOpaqueAlpha or more (the others are background): a
// table, made once, in place of three divisions a pixel.
class StraightTable {
 public:
  StraightTable() {
    for (uint32_t alpha = kOpaqueAlpha; alpha < 256; ++alpha) {
      for (uint32_t channel = 0; channel < 256; ++channel) {
        // The cap is for a channel above its alpha, which would come out past 255 and wrap in the
        // byte.
        table_[(alpha - kOpaqueAlpha) * 256 + channel] =
            static_cast<uint8_t>(std::min(255u, (channel * 255 + alpha / 2) / alpha));
      }
    }
  }
  // An alpha below kOpaqueAlpha would wrap the unsigned index, so Map tests for it before the
  // call.
  uint32_t operator()(uint32_t channel, uint32_t alpha) const { return table_[(alpha - kOpaqueAlpha) * 256 + channel]; }

 private:
  std::array<uint8_t, (256 - kOpaqueAlpha) * 256> table_{};
};

const StraightTable& Straight() {
  static const StraightTable table;
  return table;
}

// A premultiplied pixel of alpha `alpha` over an opaque colour: the
// colour's share 255 - alpha of 255, rounded to nearest.
uint32_t Over(uint32_t channel, uint32_t alpha, uint32_t under) {
  // Channel 64 of alpha 128 over 200: (127 * 200 + 127) / 255 is 100, giving 164.
  return std::min(255u, channel + ((255 - alpha) * under + 127) / 255);
}

}  // namespace

FramePalette::FramePalette(const Picture& canvas, int colours, bool given, bool dither)
    : canvas_(canvas), given_(given), dither_(dither), lookup_(Entries(canvas, given ? 256 : colours), 2) {}

// The frame's size sets the loops, so indices, and with a given palette the canvas, must be at
// least as large. The buffer room is resized but not cleared, as each of its cells is written
// below.
void FramePalette::Map(const Picture& frame, Picture& indices, std::vector<uint32_t>& room) const {
  const StraightTable& straight = Straight();
  const int width = frame.Width(), height = frame.Height();
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Each pixel's colour, 0xFF000000 | colour, or 0 where it stays background.
  room.resize(pixels);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(frame.Row(y));
    const uint8_t* canvasRow = canvas_.Row(y);
    uint32_t* to = room.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = row[x];
      const uint32_t alpha = pixel >> 24;
      uint32_t red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
      if (given_) {
        if (alpha == 0) {
          to[x] = 0;
          continue;
        }
        const uint32_t under = canvas_.Colors()[canvasRow[x]];
        red = Over(red, alpha, under >> 16 & 0xFF);
        green = Over(green, alpha, under >> 8 & 0xFF);
        blue = Over(blue, alpha, under & 0xFF);
      } else {
        if (alpha < kOpaqueAlpha) {
          to[x] = 0;
          continue;
        }
        red = straight(red, alpha);
        green = straight(green, alpha);
        blue = straight(blue, alpha);
      }
      // The set top byte keeps black apart from the 0 that marks background.
      to[x] = 0xFF000000u | red << 16 | green << 8 | blue;
    }
  }
  if (dither_) {
    std::vector<uint8_t> chosen(pixels, 0);
    DitherThroughLookup(room, width, lookup_, chosen);
    for (int y = 0; y < height; ++y) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width);
      uint8_t* out = indices.Row(y);
      for (int x = 0; x < width; ++x) {
        // Background takes the canvas's own index with a given palette, else 0, whatever chosen
        // holds there.
        out[x] = room[at + static_cast<size_t>(x)] != 0 ? chosen[at + static_cast<size_t>(x)]
                 : given_                               ? canvas_.Row(y)[x]
                                                        : 0;
      }
    }
    return;
  }
  for (int y = 0; y < height; ++y) {
    const uint32_t* from = room.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    uint8_t* out = indices.Row(y);
    // The row starts as what background pixels keep, so the loop below writes only the coloured
    // ones.
    if (given_) {
      std::memcpy(out, canvas_.Row(y), static_cast<size_t>(width));
    } else {
      std::memset(out, 0, static_cast<size_t>(width));
    }
    for (int x = 0; x < width; ++x) {
      if (from[x] != 0) out[x] = lookup_.Index(from[x] & 0xFFFFFFu);
    }
  }
}
