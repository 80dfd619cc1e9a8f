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
//
// Frames are compressed on threads of their own, several at once (a large
// canvas spends most of its time in giflib's compression, frame by frame),
// and written to the sink in order as each is ready: AddFrame takes the
// canvas's rectangle and returns, and the caller may draw the next canvas
// at once. At most a few frames per thread are in hand at a time, so the
// memory held stays bounded whatever the number of frames. The file is the
// same, byte for byte, however many threads compress it.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gif_encoder.h"
#include "picture.h"

struct AnimationOptions {
  int delayCentiseconds = 2;
  int loops = 0;                       // 0: forever; -1: a single picture without a loop extension
  bool transparentBackground = false;  // index 0 transparent in the file
  // Canvas indices that can occur besides 0, ascending; empty: all 256.
  std::vector<uint8_t> indices;
  // Threads that compress frames; 0: one for each processor the process
  // may run on, up to 8; 1: none besides the caller's, each frame written
  // before AddFrame returns.
  int threads = 0;
};

class AnimationWriter {
 public:
  AnimationWriter();
  // Frames still in hand are dropped; the threads end with the writer.
  ~AnimationWriter();
  AnimationWriter(const AnimationWriter&) = delete;
  AnimationWriter& operator=(const AnimationWriter&) = delete;

  // Writes the header; `canvas` gives the size and the palette.
  bool Begin(GifSink sink, const Picture& canvas, const AnimationOptions& options);
  // The canvas as it stands now, an 8-bit picture of the size given to
  // Begin: taken at once, written when its turn comes. False once anything
  // has failed (this frame or one before it).
  bool AddFrame(const Picture& canvas);
  // Writes every frame still in hand and the trailer.
  bool Finish();

  // What went wrong, the encoder's failure first; giflib's code with it.
  GifWriteFailure Failure() const {
    return encoder_.Failure() != GifWriteFailure::kNone ? encoder_.Failure() : failure_;
  }
  int GiflibError() const {
    return encoder_.Failure() != GifWriteFailure::kNone ? encoder_.GiflibError() : giflibError_;
  }

 private:
  struct Frame;

  GifRect ChangedRect(const Picture& canvas) const;
  GifRect ContentRect(const Picture& canvas) const;
  // The frame's pixels in file indices, masked where that pays, and
  // compressed: any thread's work, reading only what Begin set.
  void Encode(Frame& frame) const;
  // Writes the frames in hand that are ready, in order; with `all`, waits
  // for the rest too, else only while more than `kept` are in hand.
  bool WriteReady(bool all, size_t kept);
  void Work();

  GifEncoder encoder_;
  AnimationOptions options_;
  GifScreen screen_;
  int width_ = 0;
  int height_ = 0;
  int frames_ = 0;
  std::array<uint8_t, 256> fileIndex_{};  // canvas index -> index in the file's palette
  int spare_ = -1;                        // a file index no pixel uses, or -1
  std::vector<uint8_t> previous_;         // the last canvas, width_ bytes a row, opaque mode only
  GifWriteFailure failure_ = GifWriteFailure::kNone;
  int giflibError_ = 0;  // giflib's code for a frame that could not be encoded

  // Frames in hand, in the order they are written; those not yet taken by
  // a thread also wait in `toEncode_`.
  std::deque<std::shared_ptr<Frame>> inHand_;
  std::deque<std::shared_ptr<Frame>> toEncode_;
  std::mutex mutex_;
  std::condition_variable work_;     // a frame to encode, or the end
  std::condition_variable encoded_;  // a frame is encoded
  bool ending_ = false;
  std::vector<std::thread> threads_;
};
