#pragma once
// The exact turn of a picture of few colours (254 or fewer, pixel art, and
// every frame of palette indices): every pixel of the picture lands on
// exactly one canvas pixel, and no two land on the same one, at every
// angle. At rest it draws the picture itself, and at a whole number of
// quarter turns the picture turned exactly; in between it turns by three
// shears on whole pixels (shear_plan.h says how and where it rounds).
//
// The picture's pixels are placed by `placement` (turn_placement.h), made
// for the source's size. A pixel whose target lies outside the canvas is
// not drawn; nothing is read or written outside either picture. The
// canvas is not cleared: every canvas pixel that no pixel of the picture
// lands on keeps what it held (the caller clears a made canvas, or keeps a
// given canvas's picture under the turn).
//
// It may be called from several threads at once on different canvases.
// Each call takes the room it needs (the turned picture and the moved rows,
// each a little larger than the picture); each thread keeps the largest it
// took, up to 16 MB of each, for its next call.

#include <bitset>

class Picture;
class TurnAngle;
class TurnPlacement;

// The source indices that are not drawn (the picture's background).
using TurnBackground = std::bitset<256>;

// An 8-bit source onto an 8-bit canvas: every index not in `background`
// overwrites the canvas pixel it lands on. False, and nothing drawn,
// unless both are 8 bits per pixel with pixel memory and `placement` is
// for the source's size.
bool ExactTurn(const Picture& source, const TurnBackground& background, Picture& canvas, const TurnAngle& angle,
               const TurnPlacement& placement);

// A 32-bit source onto a 32-bit canvas (picture.h's layout): every pixel
// whose alpha is not 0 overwrites the canvas pixel it lands on. False, and
// nothing drawn, unless both are 32 bits per pixel with pixel memory and
// `placement` is for the source's size.
bool ExactTurn(const Picture& source, Picture& canvas, const TurnAngle& angle, const TurnPlacement& placement);
