#include "palette.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<uint32_t, kRampCount> kRampBase = {
    0xD03028,  // red
    0xF08A24,  // orange
    0xF6D32D,  // yellow
    0x4CAF50,  // green
    0x1FA3A0,  // teal
    0x5BB8F0,  // sky
    0x1E6FC0,  // sea
    0x1F2D6B,  // navy
    0x7E4DB8,  // purple
    0xE0609A,  // pink
    0x8B5A2B,  // wood
    0xE8C690,  // sand
    0x808890,  // grey
    0xF4F0E6,  // cream
    0x303038,  // ink
};

uint32_t Mix(uint32_t from, uint32_t to, double t) {
  uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const double a = (from >> shift) & 0xFF;
    const double b = (to >> shift) & 0xFF;
    // A channel is 0 to 255, never negative, where adding a half and
    // truncating rounds to nearest; the shipped pictures were made so.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    const auto channel = static_cast<uint32_t>(a + (b - a) * t + 0.5);
    out |= std::min<uint32_t>(channel, 255) << shift;
  }
  return out;
}

}  // namespace

uint8_t Shade(Ramp ramp, int shade) {
  const int clamped = std::clamp(shade, 0, kRampShades - 1);
  return static_cast<uint8_t>(16 + static_cast<int>(ramp) * kRampShades + clamped);
}

std::vector<uint32_t> ArtPalette() {
  std::vector<uint32_t> palette(256, 0);
  palette[kCanvasBackground] = 0xE6EEF4;
  palette[kSourceBackground] = 0xD2DEE8;
  for (int grey = 2; grey < 16; ++grey) {
    const auto level = static_cast<uint32_t>((grey - 2) * 255 / 13);
    palette[static_cast<size_t>(grey)] = level << 16 | level << 8 | level;
  }
  // Shades 0..7 rise from a third of the base colour to the base itself,
  // shades 8..15 go on from the base towards white.
  for (int ramp = 0; ramp < kRampCount; ++ramp) {
    const uint32_t base = kRampBase[static_cast<size_t>(ramp)];
    for (int shade = 0; shade < kRampShades; ++shade) {
      const uint32_t color =
          shade < 8 ? Mix(Mix(base, 0x000000, 0.65), base, shade / 7.0) : Mix(base, 0xFFFFFF, (shade - 7) / 10.0);
      palette[Shade(static_cast<Ramp>(ramp), shade)] = color;
    }
  }
  return palette;
}
