#pragma once
// The square source and the canvas made for a picture of one's own, so that
// no pixel of it is cut at any of the 255 angles, none is lost at rest, and
// no larger than that needs.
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
// At rest (angle index 255, a hair short of a full turn) the turn gives the
// picture back, upright, every pixel in its place, unless L is an odd
// multiple of 3: then the half span L / 2 ends in .5 and the centre term
// L / 1.5 is whole, so the entries of ColY and RowX near the middle round
// from exact halves, to even, and two source lines fold onto one canvas line
// (and a canvas line is left out). S is never such a side.
//
// S is also at least the picture's longer side. On the tables of 256
// entries it is at most 256 (255 in fact, since 256 - 1 = 3 x 85 folds); a
// picture that cannot meet both is scaled down, keeping its aspect, to the
// largest size that can.

struct TurnGeometry {
  int width = 0;  // the picture's size on the turn: the given size, or less when scaled
  int height = 0;
  int sourceSide = 0;  // S
  int canvasSide = 0;  // the made canvas is canvasSide x canvasSide; 0 on a given canvas
};

// For a picture of at least 1 x 1 pixels, turned on the tables of 256
// entries.
TurnGeometry FitTurn(int width, int height);

// For a picture of at least 1 x 1 pixels at the size given, turned by the
// wide turn (wide_tables.h), which has no limit of its own: the picture is
// never scaled (scale it first with the two below). The canvas's side is also chosen so that a column of the
// source turned on its side, which writes one canvas row after the other,
// spreads its lines over the sets of the caches: rows 3072 bytes apart, say,
// share 128 of a 2048-set cache's sets, and every write would go past it.
// That makes the canvas a few pixels larger than the turn needs, seldom
// more (44 at most for a picture of up to 4096 pixels a side).
TurnGeometry FitWideTurn(int width, int height);

// The wide turn of the picture scaled, keeping its aspect, to `longerSide`
// pixels on its longer side (larger or smaller than its own): the shorter
// side rounded to the nearest pixel, and at least 1.
TurnGeometry FitWideTurnAt(int width, int height, int longerSide);

// The wide turn of the picture at its own size, or scaled down, keeping its
// aspect, so that the canvas made for it has at most `canvasSide` pixels a
// side: the largest such size that is found (the 1 x 1 turn when none
// fits).
TurnGeometry FitWideTurnWithin(int width, int height, int canvasSide);

// On a canvas of one's own, W x H, nothing is made: the source's side alone
// places the turn, whose centre is (c, c), c = L / 1.5, whatever the canvas.
// The frame's columns run from c - a to c + a + 1 (the right-hand write) and
// its rows from c - a to c + a, so the turn is centred where c + 0.5 is the
// middle column (W - 1) / 2 and c the middle row (H - 1) / 2. On a square
// canvas c = (2W - 3) / 4 does both; on any other, c is the point of the
// diagonal nearest the canvas's centre, (W + H - 3) / 4, moved along it only
// as far as the turn needs to stay on the canvas. L is one of the two whole
// numbers either side of 1.5 c, one that does not fold at rest, so the
// turn's centre lies less than 2/3 of a pixel from the one sought. Of the
// two, the one on which the turn stays on the canvas, and then the one that
// leaves an even number of pixels between the picture's sides and the
// source's: the picture padded into the source keeps an odd pixel on its
// right and below, and its middle would turn about the turn's centre at
// half a pixel from it.
//
// The source's side is then tied to the canvas (about 0.75 W), and the
// source holds no more of the picture than a square of that side: a picture
// much wider than high is bound by that square before its turn reaches the
// canvas's edges.

// The picture at the size given (never scaled), on a canvas of
// canvasWidth x canvasHeight: the source's side that centres its turn
// there, as near as it can be had while the turn stays on the canvas.
// Where the picture is larger than that side, the source holds its middle.
TurnGeometry WideTurnOnCanvas(int width, int height, int canvasWidth, int canvasHeight);

// Whether the turn of `fit` stays on a canvas of canvasWidth x
// canvasHeight at every angle, and its source holds the whole picture.
bool TurnFitsCanvas(const TurnGeometry& fit, int canvasWidth, int canvasHeight);

// The picture on such a canvas at its own size, or scaled down, keeping its
// aspect, to the largest size whose turn fits there whole (TurnFitsCanvas);
// the 1 x 1 turn when none does.
TurnGeometry FitWideTurnOnCanvas(int width, int height, int canvasWidth, int canvasHeight);
