#pragma once
// A turn written as a GIF animation, frame by frame as the canvas is drawn.
// Each call of AddFrame takes the whole canvas as it stands and stores only
// what a decoder needs to show exactly that canvas:
//
// - Opaque (every index is a colour of the palette): the first frame holds
//   the whole canvas; each later one the smallest rectangle around the
//   pixels that changed since the frame before, drawn over it (disposal:
//   keep). Where the file's palette has an index to spare, the pixels of
//   that rectangle that did not change may take it as the frame's
//   transparent index, so that the previous frame shows through them; a
//   frame does so when that leaves fewer runs of equal pixels to encode.
// - Transparent background (index 0 is transparent in the file): a changed
//   rectangle cannot bring transparency back over an old pixel, so each
//   frame's area is cleared after it is shown (disposal: restore to
//   background) and each frame holds the rectangle around its own non-zero
//   pixels.
//
// The file's palette holds only the colours of the canvas indices that can
// occur (index 0 and those the caller names), each colour once: fewer
// entries make shorter codes, and every pixel still shows its canvas
// colour. A transparent index 0 keeps its entry to itself, so no drawn
// colour shares it, whatever colour the background has. A frame with
// nothing to store still gets one pixel, so that every canvas is a frame of
// its own with its delay. Only the previous canvas is kept, whatever the
// number of frames.

#include <array>
#include <cstdint>
#include <vector>

#include "gif_encoder.h"
#include "picture.h"

struct AnimationOptions {
  int delayCentiseconds = 2;
  int loops = 0;                       // 0: forever; -1: a single picture without a loop extension
  bool transparentBackground = false;  // index 0 transparent in the file
  // Canvas indices that can occur besides 0, ascending; empty: all 256.
  std::vector<uint8_t> indices;
};

class AnimationWriter {
 public:
  // Writes the header; `canvas` gives the size and the palette.
  bool Begin(GifSink sink, const Picture& canvas, const AnimationOptions& options);
  // The canvas as it stands now, an 8-bit picture of the size given to Begin.
  bool AddFrame(const Picture& canvas);
  bool Finish();

  // What went wrong, the encoder's failure first; giflib's code with it.
  GifWriteFailure Failure() const {
    return encoder_.Failure() != GifWriteFailure::kNone ? encoder_.Failure() : failure_;
  }
  int GiflibError() const { return encoder_.GiflibError(); }

 private:
  GifRect ChangedRect(const Picture& canvas) const;
  GifRect ContentRect(const Picture& canvas) const;

  GifEncoder encoder_;
  AnimationOptions options_;
  int width_ = 0;
  int height_ = 0;
  int frames_ = 0;
  std::array<uint8_t, 256> fileIndex_{};  // canvas index -> index in the file's palette
  int spare_ = -1;                        // a file index no pixel uses, or -1
  std::vector<uint8_t> previous_;         // the last canvas, width_ bytes a row, opaque mode only
  std::vector<uint8_t> frame_;            // the frame as stored, in file indices, width_ bytes a row
  GifWriteFailure failure_ = GifWriteFailure::kNone;
};
