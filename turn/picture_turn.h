#pragma once
// The turn of a picture of one's own (render/'s true turn: exact_turn.h,
// filtered_turn.h), for the window and the files alike: the exact turn of a
// source of palette indices (0 and 1 its background), the filtered turn of
// a photo's 32-bit premultiplied source, each at the frame's angle as it
// was asked for (frame_angle.h), about the picture's turning point, which
// lands on the canvas's centre (turn_placement.h). How finely a photo is
// filtered, TurnQuality, is the core's: kMoving while the slider moves,
// kResting at rest and in every file.

#include <QSize>

#include "filtered_turn.h"
#include "frame_angle.h"

class Picture;

// The canvas the turn makes for a picture of `picture` pixels: it holds the
// picture at every angle, centred, and is no larger than that needs.
QSize MadeCanvasSize(QSize picture);

// Whether the turn of a picture of `picture` pixels stays on a canvas of
// `canvas` pixels at every angle, centred there.
bool TurnStaysOn(QSize picture, QSize canvas);

class PictureTurn {
 public:
  // `source` is borrowed, and must outlive the turn and stay as it is.
  explicit PictureTurn(const Picture& source);
  PictureTurn(const PictureTurn&) = delete;
  PictureTurn& operator=(const PictureTurn&) = delete;

  // Draws the frame at `angle` over `canvas` as it stands: for an 8-bit
  // source onto an 8-bit canvas, every index but 0 and 1 written where its
  // pixel lands; for a 32-bit one onto a 32-bit canvas, composited over it,
  // with `quality`, spread over `threads` threads in bands of canvas rows.
  // The caller clears the canvas, or keeps the picture it holds under the
  // turn. False, with nothing drawn, for pictures of any other depths. Safe
  // to call from several threads at once on different canvases.
  bool Draw(Picture& canvas, const FrameAngle& angle, TurnQuality quality = TurnQuality::kResting,
            int threads = 1) const;

 private:
  const Picture& source_;
};
