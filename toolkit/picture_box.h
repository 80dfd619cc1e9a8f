#pragma once
// A picture box: a widget that holds one Picture and paints it, the way a
// classic picture box does. It measures in pixels and sizes itself to its
// picture from its top-left corner, so its inner area is the picture's size;
// a thin sunken frame lies around that area, and while the box has the
// keyboard's focus a mark fills that frame (focus_frame.h), never the picture.
//
// On a screen that scales, each picture pixel is a square block of whole
// device pixels, all of one size, copied without smoothing: the scale factor
// rounded to the nearest whole number, halves up (1 x 1 at 1.25, 2 x 2 at
// 1.5, 1.75 and 2, 3 x 3 at 3), so that the picture stays sharp and as near
// the size the window's design gives it as whole blocks come. The box's size
// follows the blocks it draws, rounded up to whole units of the window; the
// window lays its other controls out around that size (UnscaledSize() is
// the size the design reckons with).
//
// A box may be given a room (ShowIn): the inner area, in units, that the
// window's design gives a picture. A picture smaller than the room is shown
// in the largest whole blocks that fit it, 2 x 2, 3 x 3 or more device
// pixels, and never smaller than the scale factor's blocks; the box takes
// at least the room's size, and the picture lies centred in it. The files
// written from the picture keep its own size: only the painting grows.
//
// A picture may instead be one of device pixels (ShowDevicePixels): made at
// some number of device pixels to a pixel of the smaller picture the design
// reckons with, not necessarily a whole one (1.5 at a scale factor of 1.5),
// it is painted one pixel to one device pixel, with no blocks, and the box
// takes the units those device pixels fill, rounded up.
//
// The box owns its picture and paints from the picture's own pixel memory
// at every paint, so whatever the turning core writes into those pixels
// shows at the next repaint, and a repaint for an uncovered or resized
// window shows the last frame without the program drawing anything. An
// 8-bit picture's indices go through its palette (as it stands at that
// paint) into a true-colour image of the picture's size, made once and
// written over at each paint; a picture of another depth is painted through
// a QImage laid over its memory (no copy): a 32-bit one (a true-colour
// canvas) as it is, premultiplied ARGB (picture.h), what lies under the
// picture showing through where its alpha is 0.

#include <cstdint>
#include <memory>

#include <QColor>
#include <QFrame>
#include <QImage>

#include "picture.h"

class PictureBox : public QFrame {
 public:
  explicit PictureBox(QWidget* parent = nullptr);
  ~PictureBox() override;

  // Takes the picture and fits the box to it, keeping its top-left corner.
  // A null picture empties the box and leaves its size alone.
  void SetPicture(std::unique_ptr<Picture> picture);
  // The room a small picture is shown large in, in units of the window; an
  // empty size gives none (the picture in the scale factor's blocks, at the
  // box's top left). Fits the box to its picture again.
  void ShowIn(QSize room);
  // `perPixel` above 0: the picture's pixels are device pixels, `perPixel`
  // of them to a pixel of the picture the design reckons with (its size
  // divided by `perPixel`); 0: pixels in blocks, as for any picture. Fits
  // the box to its picture again.
  void ShowDevicePixels(double perPixel);
  // The colour painted under a 32-bit picture, over the picture's area,
  // where its alpha lets it show; none (invalid, the default): the box's
  // own background shows there.
  void SetUnderColour(QColor colour);
  Picture* GetPicture() const { return picture_.get(); }
  // The picture's bitmap handle, 0 while the box is empty.
  uint32_t PictureHandle() const;

  // The inner area in the box's own pixels, one to a picture pixel,
  // single precision, as the redraw reads it: the picture's size while the
  // box holds one.
  float InnerWidth() const;
  float InnerHeight() const;

  // The size the box would take if each picture pixel filled one unit of
  // the window, as at 96 dpi: the picture's size, at least the room's, and
  // the frame. An empty box gives its size as it is.
  QSize UnscaledSize() const;

  // The side, in device pixels, of the block that one picture pixel fills
  // now (BlockFor; 1 for a picture of device pixels), 1 while the box is
  // empty.
  int Block() const;

  // The side, in device pixels, of the block that one picture pixel fills
  // at `devicePixelRatio`: the ratio rounded to the nearest whole number,
  // halves up, and at least 1.
  static int BlockSize(double devicePixelRatio);

  // The side of the block for a picture of `picture` pixels at
  // `devicePixelRatio` in a box with the room `room` (ShowIn): the largest
  // number of device pixels a picture pixel can take with the picture
  // still within the room, or BlockSize when that is more (or there is no
  // room). Every block the box paints or sizes itself by comes from here.
  static int BlockFor(QSize picture, double devicePixelRatio, QSize room = {});

  // The size a box takes for a picture of `picture` pixels at
  // `devicePixelRatio` with the room `room`, its frame included, in whole
  // units of the window.
  static QSize SizeFor(QSize picture, double devicePixelRatio, QSize room = {});

  // Thickness of the frame on each side, in pixels.
  static constexpr int kFrameWidth = 2;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSize InnerSize() const;
  // The size the box takes for its picture as it is shown.
  QSize FittedSize() const;
  // shown_, the 8-bit picture through its palette as they stand.
  void ShowIndices();

  std::unique_ptr<Picture> picture_;
  QSize room_;
  double devicePixels_ = 0;
  QColor under_;
  QImage image_;  // borrows picture_'s pixel memory; null when it has none or its depth has no QImage format
  QImage shown_;  // an 8-bit picture's colours, written over at each paint
};
