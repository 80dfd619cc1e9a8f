#include "icon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

enum Part : int { kNone, kWood, kHub, kPin };

// What lies at a point of the wheel, in units of the icon's radius (1 is the
// edge of the image). Eight spokes with round grips reach past the rim.
Part WheelAt(double x, double y, bool small) {
  const double spokeHalfWidth = small ? 0.065 : 0.07;
  const double r = std::hypot(x, y);
  if (r < 0.09) return kPin;
  if (r < (small ? 0.24 : 0.27)) return kHub;
  if (r > (small ? 0.6 : 0.56) && r < (small ? 0.8 : 0.76)) return kWood;
  const double angle = std::atan2(y, x) + std::numbers::pi / 8;
  const double sector = std::fmod(angle / (std::numbers::pi / 4) + 16.0, 1.0);
  const double across = std::abs(sector - 0.5) * (std::numbers::pi / 4) * r;
  if (r < 0.86 && across < spokeHalfWidth) return kWood;
  for (int spoke = 0; spoke < 8; ++spoke) {
    const double a = spoke * std::numbers::pi / 4;
    if (std::hypot(x - 0.88 * std::cos(a), y - 0.88 * std::sin(a)) < 0.12) return kWood;
  }
  return kNone;
}

}  // namespace

std::vector<uint32_t> IconPalette() {
  return {
      0x00000000,                                                  // transparent
      0xFF3A2410,                                                  // outline
      0xFF5E3A1A, 0xFF7A4C22, 0xFF965E2C, 0xFFB27638, 0xFFCC9450,  // wood, dark to light
      0xFF9C7418, 0xFFD0A230, 0xFFF2CF5E,                          // brass hub, dark to light
      0xFFFFF3C4,                                                  // brass highlight
      0xFF202020, 0xFF606060, 0xFFA0A0A0, 0xFFD8D8D8, 0xFFFFFFFF,  // greys
  };
}

IconImage DrawIcon(int size) {
  IconImage icon{size, std::vector<uint8_t>(static_cast<size_t>(size * size), 0)};
  constexpr int kSamples = 4;
  const double half = size / 2.0;
  // A small icon keeps a wider gap between the rim and the hub.
  const bool small = size < 24;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      int counts[4] = {};
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples - half) / half;
          const double y = (py + (sy + 0.5) / kSamples - half) / half;
          ++counts[WheelAt(x, y, small)];
        }
      }
      const int covered = counts[kWood] + counts[kHub] + counts[kPin];
      if (covered * 2 < kSamples * kSamples) continue;
      // Light from the top left: brighter where the pixel faces it.
      const double x = (px + 0.5 - half) / half;
      const double y = (py + 0.5 - half) / half;
      const double light = std::clamp((-x - y) / 1.414, -1.0, 1.0);
      uint8_t color = 0;
      if (counts[kPin] * 2 >= kSamples * kSamples) {
        color = 10;
      } else if (counts[kHub] >= counts[kWood]) {
        color = static_cast<uint8_t>(light > 0.3 ? 9 : light > -0.3 ? 8 : 7);
      } else {
        color = static_cast<uint8_t>(2 + std::lround((light + 1) * 2));
      }
      // Pixels on the edge of a shape take the darker side; the shadow side
      // (bottom right) of the wood gets the outline colour.
      if (covered < kSamples * kSamples && color > 2 && color < 7) --color;
      if (covered < kSamples * kSamples && color < 7 && light < -0.4) color = 1;
      icon.indices[static_cast<size_t>(py * size + px)] = color;
    }
  }
  return icon;
}
