#pragma once
// The two shipped pictures, drawn from code: the canvas "rotate2.gif" and
// the source "rotate1.Gif", both in ArtPalette().

#include <cstddef>
#include <cstdint>
#include <vector>

struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;  // width * height, rows top-down, no padding

  uint8_t At(int x, int y) const { return indices[static_cast<size_t>(y * width + x)]; }
};

inline constexpr int kCanvasSize = 200;
inline constexpr int kSourceSize = 150;

// 200 x 200, all index 0: the program clears it before every frame anyway.
IndexedPicture MakeCanvas();

// The subject as a person should see it: a sailing boat on the waves with
// the sun to its left and two gulls to its right, on index 1 inside a disc
// and index 0 outside it. 150 x 150.
IndexedPicture DrawUprightSubject();

// Mirror through the anti-diagonal (top-right to bottom-left): pixel (x, y)
// of a square picture of side n lands at (n-1-y, n-1-x). The program's turn
// maps source column i, row j to the canvas through that same mirror, so a
// source stored this way shows the right way round.
IndexedPicture MirrorAntiDiagonal(const IndexedPicture& picture);

// What ships as "rotate1.Gif": the upright subject, mirrored.
inline IndexedPicture MakeSource() { return MirrorAntiDiagonal(DrawUprightSubject()); }
