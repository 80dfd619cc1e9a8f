#pragma once
// The one palette of the shipped pictures, shared by the canvas and the
// source: the program copies source bytes into the canvas as raw indices and
// shows them through the canvas's palette, so both files carry this table.

#include <cstdint>
#include <vector>

// Index 0 is the canvas's calm background; 1 is the source's second
// background value (never drawn by the program). 2..15 are greys; from 16
// on come 15 colour ramps of 16 shades each, darkest first.
inline constexpr uint8_t kCanvasBackground = 0;
inline constexpr uint8_t kSourceBackground = 1;
inline constexpr int kRampCount = 15;
inline constexpr int kRampShades = 16;

enum class Ramp : int { Red, Orange, Yellow, Green, Teal, Sky, Sea, Navy, Purple, Pink, Wood, Sand, Grey, Cream, Ink };

// Palette index of `shade` (0 darkest .. 15 lightest, clamped) of `ramp`.
uint8_t Shade(Ramp ramp, int shade);

// 256 entries, 0xRRGGBB.
std::vector<uint32_t> ArtPalette();
