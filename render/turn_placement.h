#pragma once
// Where the true turn (true_turn.h) puts a picture: the point it turns
// about, the canvas made for it, and where that point lands on a canvas.
//
// Coordinates are those of pixel edges: pixel (x, y) of a picture or a
// canvas covers [x, x + 1) x [y, y + 1), y growing downwards, so the
// centre of a w x h picture is (w / 2, h / 2). They are kept doubled, in
// whole numbers, so that halves stay exact.
//
// The turning point. A quarter turn maps the grid of pixel centres onto
// itself only about a pixel's centre or a pixel's corner (both coordinates
// whole or both halves). A picture whose sides are both odd or both even
// has its centre at one of those, and turns about it. A picture with one
// odd side and one even one has its centre halfway between two pixel
// centres; it turns about the upper or the left one of them (the even
// side's centre moved back by half a pixel), so that its quarter turns
// stay exact and its centre stays within half a pixel of the turn's.
//
// The turning point lands on a point of the canvas of the same kind (a
// pixel's centre for a pixel's centre, a corner for a corner), so that
// every pixel centre of the picture meets one of the canvas at rest and at
// every quarter turn: the canvas's centre, moved back by half a pixel on
// an axis where it is the other kind.

#include <cstdint>

struct TurnCanvasSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The canvas made for a picture of `width` x `height` pixels (at least 1
// x 1): the smallest square that holds both turns of it, the exact one and
// the filtered one, whole at every angle, with the turning point at its
// centre. Its side is odd when the picture turns about a pixel's centre,
// even when about a corner, and at most the picture's diagonal and 8.
TurnCanvasSize CanvasForTurn(int32_t width, int32_t height);

class TurnPlacement {
 public:
  // The turning point of a `pictureWidth` x `pictureHeight` picture on the
  // middle of a canvas of `canvasWidth` x `canvasHeight` (of any size, the
  // made one or a given one): on the made canvas exactly its centre, on
  // another within half a pixel of it.
  static TurnPlacement Centred(int32_t pictureWidth, int32_t pictureHeight, int32_t canvasWidth, int32_t canvasHeight);

  // The turning point in the picture and where it lands on the canvas,
  // doubled (see above).
  int64_t TwicePictureX() const { return pictureX_; }
  int64_t TwicePictureY() const { return pictureY_; }
  int64_t TwiceCanvasX() const { return canvasX_; }
  int64_t TwiceCanvasY() const { return canvasY_; }

  // The same in pixels.
  double CanvasX() const { return static_cast<double>(canvasX_) / 2; }
  double CanvasY() const { return static_cast<double>(canvasY_) / 2; }

  int32_t PictureWidth() const { return width_; }
  int32_t PictureHeight() const { return height_; }

 private:
  TurnPlacement(int32_t width, int32_t height, int64_t pictureX, int64_t pictureY, int64_t canvasX, int64_t canvasY)
      : width_(width),
        height_(height),
        pictureX_(pictureX),
        pictureY_(pictureY),
        canvasX_(canvasX),
        canvasY_(canvasY) {}

  int32_t width_;
  int32_t height_;
  int64_t pictureX_;
  int64_t pictureY_;
  int64_t canvasX_;
  int64_t canvasY_;
};
