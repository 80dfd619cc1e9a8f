#pragma once
// A picture of one's own, taken in its colours rather than its indices, made
// ready for the turn:
//   - A pixel with alpha below 128 becomes background (index 0); any other
//     is drawn opaque in its own colour (its alpha is dropped).
//   - It is turned at its own size, up to kDefaultTurnSide pixels on its
//     longer side, or at the size asked for (TurnSize); scaled, it keeps
//     its aspect. A picture of up to 254 colours is scaled nearest
//     neighbour, so no colour is made up; a photo, of more, is resampled
//     smoothly (picture_sampling.h).
//     Where a made canvas may be no larger than a limit (a screen's), the
//     picture is scaled down until it fits (turn_geometry.h).
//   - Colours take indices 2 to 255 (0 and 1 are background): up to 254
//     colours are kept exactly; more are reduced to 254 by a median cut
//     refined by k-means (colour_reduction.h). Drawn on a given canvas, each
//     colour takes the nearest of the canvas's palette entries 2 to 255
//     instead. Asked for, a picture of more than 254 colours is dithered
//     onto the palette (dither.h); background stays as it is.
//   - The picture is padded with background, centred, into a square source,
//     and mirrored through the anti-diagonal as the turn mirrors it back,
//     so that it shows the right way round.
//   - Without a given canvas, one is made: square, of the size the turn
//     needs, index 0 its background, the picture's colours at their indices.
//     On a given canvas the turn is centred (turn_geometry.h), and the
//     picture scaled down until its turn stays on the canvas at every
//     angle, unless a size was asked for: that is kept, whether its turn
//     stays on the canvas or not.
//
// The source is turned by the wide turn (wide_tables.h), whatever its size.

#include <memory>

#include <QSize>

#include "picture.h"

class QImage;

// A picture of one's own is turned at most this many pixels on its longer
// side, unless another size is asked for.
inline constexpr int kDefaultTurnSide = 1024;
// The sizes that may be asked for.
inline constexpr int kLeastTurnSide = 2;
inline constexpr int kLargestTurnSide = 4096;

// How large a picture of one's own is turned.
struct TurnSize {
  int longerSide = 0;   // its longer side on the turn; 0: its own, up to kDefaultTurnSide
  int canvasLimit = 0;  // the largest side a made canvas may have (one that fits a screen); 0: none
};

struct ConvertedPicture {
  // Why the picture's size on the turn is not its own.
  enum class Scaling {
    kNone,
    kAsked,        // TurnSize::longerSide
    kDefault,      // larger than kDefaultTurnSide
    kCanvasLimit,  // its canvas would pass TurnSize::canvasLimit
    kGivenCanvas,  // its turn would pass the given canvas's edges
  };

  std::unique_ptr<Picture> source;  // square, 8-bit
  std::unique_ptr<Picture> canvas;  // made for it; null when a canvas was given
  int colours = 0;                  // palette entries in use in the made canvas (indices 0 .. colours - 1)
  QSize drawn;                      // the picture's size on the turn, after any scaling
  Scaling scaling = Scaling::kNone;
  QSize asked;  // TurnSize::longerSide with the picture's aspect; empty when none was asked
  // The part of `drawn` the source holds: all of it, or its middle where a
  // size asked for is larger than a given canvas's source holds.
  QSize held;
  // At a size asked for on a given canvas: at some angle its turn passes
  // the canvas's edges, or not all of it is held.
  bool passesCanvas = false;
  // Its colours were dithered: asked for, and more than 254 at its size on
  // the turn.
  bool dithered = false;
};

// How the colours of a picture of more than 254 take the palette's.
enum class ColourDither {
  kNone,            // each its nearest
  kFloydSteinberg,  // each pixel's error spread to its neighbours
};

// Converts `image` (any format) for the turn at `size`; `canvas`, when
// given, lends its palette and its size (and no canvas is made, so no limit
// applies).
ConvertedPicture ConvertForTurn(const QImage& image, const Picture* canvas, const TurnSize& size = {},
                                ColourDither dither = ColourDither::kNone);

// The size a picture of `given` size is turned at, as ConvertForTurn turns
// it on `canvas` (null: one is made), and why it is scaled, when it is. A
// drawing drawn at this size is converted without any further scaling.
QSize TurnDrawnSize(QSize given, const TurnSize& size, const Picture* canvas, ConvertedPicture::Scaling& scaling);
