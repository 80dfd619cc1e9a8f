#pragma once
// A picture of one's own, taken in its colours rather than its indices, made
// ready for the turn:
//   - A pixel with alpha below 128 becomes background (index 0); any other
//     is drawn opaque in its own colour (its alpha is dropped).
//   - A picture too large for the turn is scaled down, keeping its aspect,
//     nearest neighbour, so no colour is made up (turn_geometry.h).
//   - Colours take indices 2 to 255 (0 and 1 are background): up to 254
//     colours are kept exactly; more are reduced to 254 by a median cut
//     (colour_reduction.h). Drawn on a given canvas, each colour takes the
//     nearest of the canvas's palette entries 2 to 255 instead.
//   - The picture is padded with background, centred, into a square source,
//     and mirrored through the anti-diagonal as the turn mirrors it back,
//     so that it shows the right way round.
//   - Without a given canvas, one is made: square, of the size the turn
//     needs, index 0 its background, the picture's colours at their indices.

#include <memory>

#include <QSize>

#include "picture.h"

class QImage;

struct ConvertedPicture {
  std::unique_ptr<Picture> source;  // square, 8-bit, at most 256 x 256
  std::unique_ptr<Picture> canvas;  // made for it; null when a canvas was given
  int colours = 0;                  // palette entries in use in the made canvas (indices 0 .. colours - 1)
  QSize drawn;                      // the picture's size on the turn, after any scaling
};

// Converts `image` (any format) for the turn; `canvas`, when given, lends
// its palette.
ConvertedPicture ConvertForTurn(const QImage& image, const Picture* canvas);
