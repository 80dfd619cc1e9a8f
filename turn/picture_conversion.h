#pragma once
// A picture of one's own, taken in its colours rather than its indices, made
// ready for the turn:
//   - It is turned at its own size, up to kDefaultTurnSide pixels on its
//     longer side, or at the size asked for (TurnSize); scaled, it keeps
//     its aspect. A picture of up to 254 colours is scaled nearest
//     neighbour, so no colour is made up; a photo, of more, is resampled
//     smoothly (picture_sampling.h).
//     Where a made canvas may be no larger than a limit (a screen's), the
//     picture is scaled down until it fits; a photo shown at a screen's
//     own device pixels rather than in blocks (at a scale factor of 1.5)
//     until its canvas at that scale fits the limit in device pixels.
//   - A picture of up to 254 colours (pixel art) takes the exact turn
//     (picture_turn.h), on palette indices: a pixel with alpha below 128 becomes
//     background (index 0), any other is drawn opaque in its own colour at
//     an index of 2 to 255, every colour kept exactly. Drawn on a given
//     canvas, each colour takes the nearest of the canvas's palette entries
//     2 to 255 instead.
//   - A photo, of more than 254 colours, takes the filtered turn, in its
//     own colours: its source is 32-bit premultiplied ARGB (picture.h), its
//     alpha kept as the file holds it. For the GIF frames its turn is put
//     onto a palette (frame_palette.h): without a given canvas, the 254
//     colours that stand for it best, by a median cut refined by k-means
//     over the colours of its pixels of alpha 128 or more
//     (quantizer.h); on a given canvas, that canvas's.
//   - The source is the picture as it is, upright, its own size on the
//     turn: no margin, nothing mirrored.
//   - Without a given canvas, one is made: the canvas the turn makes for
//     the picture's size (picture_turn.h), index 0 its background, the
//     picture's colours at their indices. On a given canvas the turn is
//     centred on the canvas's centre, and the picture scaled down until its
//     turn stays on the canvas at every angle, unless a size was asked for:
//     that is kept, whether its turn stays on the canvas or not.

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
  // Where a window shows a photo at the screen's own device pixels, not in
  // the blocks canvasLimit reckons with: the device pixels to a pixel it is
  // turned at, and the largest side the canvas made for the photo at that
  // scale may have, in device pixels, in place of canvasLimit. 0: a photo
  // is held to canvasLimit as any picture is.
  double shownScale = 0;
  int shownCanvasLimit = 0;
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

  // The picture upright at its size on the turn: 8-bit indices for a
  // picture of few colours, 32-bit premultiplied ARGB for a photo.
  std::unique_ptr<Picture> source;
  std::unique_ptr<Picture> canvas;  // made for it; null when a canvas was given
  bool photo = false;               // more than 254 colours: the filtered turn
  int colours = 0;                  // palette entries in use in the made canvas (indices 0 .. colours - 1)
  QSize drawn;                      // the picture's size on the turn, after any scaling
  Scaling scaling = Scaling::kNone;
  QSize asked;  // TurnSize::longerSide with the picture's aspect; empty when none was asked
  // At a size asked for on a given canvas: at some angle its turn passes
  // the canvas's edges.
  bool passesCanvas = false;
};

// Converts `image` (any format) for the turn at `size`; `canvas`, when
// given, lends its palette and its size (and no canvas is made, so no limit
// applies).
ConvertedPicture ConvertForTurn(const QImage& image, const Picture* canvas, const TurnSize& size = {});

// The size a picture of `given` size is turned at, as ConvertForTurn turns
// it on `canvas` (null: one is made), and why it is scaled, when it is. A
// drawing drawn at this size is converted without any further scaling:
// photo or not, its made canvas keeps to both limits.
QSize TurnDrawnSize(QSize given, const TurnSize& size, const Picture* canvas, ConvertedPicture::Scaling& scaling);
