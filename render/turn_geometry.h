#pragma once
// The square source and the canvas made for a picture of one's own, so that
// no pixel of it is cut at any of the 255 angles, and no larger than that
// needs.
//
// For a square source of side S (last index L = S - 1) the tables turn
// every pixel about the source's centre, which lands at (c, c) of the
// canvas, c = L / 1.5. A picture of w x h pixels padded, centred, into the
// source has no pixel farther than r = sqrt(w^2 + h^2) / 2 from that centre,
// so its targets lie within r of (c, c), plus 1 for rounding (each of the
// two table entries of a target is rounded by itself, half a pixel each),
// and the right-hand write one column further:
//
//   left and top edges:     c - r - 1 >= 0,          so L >= 1.5 (r + 1)
//   right edge (write x+1): c + r + 2 <= side - 1,   so side >= c + r + 3
//   bottom edge:            c + r + 1 <= side - 1    (then holds as well)
//
// S is also at least the picture's longer side, and at most 256, the
// tables' size; a picture that cannot meet both is scaled down, keeping its
// aspect, to the largest size that can.

struct TurnGeometry {
  int width = 0;       // the picture's size on the turn: the given size, or less when scaled
  int height = 0;
  int sourceSide = 0;  // S
  int canvasSide = 0;  // the made canvas is canvasSide x canvasSide
};

// For a picture of at least 1 x 1 pixels.
TurnGeometry FitTurn(int width, int height);
