#pragma once
// A turn written as an animated WebP, frame by frame as the canvas is drawn,
// with libwebp: each frame encoded by its encoder (WebPEncode), the frames
// put together by its muxer (WebPMux, libwebpmux).
//
// Each call of AddFrame takes the whole canvas as it stands. The first
// frame holds the whole canvas; each later one the smallest rectangle
// around the pixels that changed since the canvas before (grown to even
// coordinates, where WebP places a frame), drawn in place of what was there
// (no blending, nothing disposed), so that every frame stands on the
// frames before it alone and frames are encoded several at once. A canvas
// the same as the one before is no frame of its own: the frame before
// lasts its delay longer, and the animation shows the same at every moment.
//
// - A 32-bit canvas is premultiplied 0xAARRGGBB (picture.h) and keeps its
//   alpha, all 8 bits of it; an 8-bit canvas shows its palette's colours,
//   opaque, and nothing at the transparent index, if there is one.
// - Lossy at a quality from 0 to 100, for photos; or lossless, for pictures
//   of few colours: then every decoded frame is the canvas exactly, colour
//   for colour, with alpha 0 where it is transparent (what lies under
//   alpha 0 is not kept).
// - Every frame lasts the delay; the animation loops forever. A single
//   frame is written as a still WebP picture.
//
// Frames are encoded on threads of their own, several at once, each also
// on libwebp's own second thread where it has one (thread_level), and go to
// the muxer in order as each is ready: AddFrame takes the rectangle and
// returns, and the caller may draw the next canvas at once. A frame a
// thread is in hand at most, and the canvas before, so the memory held
// stays bounded whatever the number of frames but for the encoded frames:
// the muxer keeps those until Finish puts them together into the file,
// which then goes to the sink. Nothing reaches the sink before Finish. The
// file is the same, byte for byte, however many threads encode it.
//
// The first failure sticks: later calls do nothing and return false, and
// Failure() says what went wrong, for the caller to say in its own words.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "picture.h"

struct WebPConfig;
struct WebPMux;

// Receives the file's bytes in order; returns false when it cannot take
// them (a full disk), which ends the writing.
using WebpSink = std::function<bool(const uint8_t* data, std::size_t size)>;

struct WebpAnimationOptions {
  int delayCentiseconds = 2;  // 0 to 65535, as a GIF's
  bool lossless = false;
  int quality = 90;  // lossy: 0 (smallest) to 100 (best)
  // The index of an 8-bit canvas that shows nothing; -1: none.
  int transparentIndex = -1;
  // Threads that encode frames; 0: one for each processor the process may
  // run on, up to 8, fewer for a canvas so large that their working memory
  // would pass 512 MB (libwebp's encoder takes some 40 bytes a pixel); 1:
  // none besides the caller's, each frame encoded before AddFrame returns.
  int threads = 0;
};

// What went wrong while a WebP was written.
enum class WebpWriteFailure {
  kNone,
  kSinkRefused,  // the sink took no more bytes: the file could not be written
  kInUse,        // Begin on a writer already begun
  kCanvasSize,   // a canvas of no pixels, or past 16383 on a side
  kOptions,      // a quality outside 0 to 100, or a delay outside 0 to 65535
  kNotAFrame,    // a canvas of another size than the animation's, not of 8 or 32 bits, or without pixels
  kTooLong,      // the frames last longer than a WebP's clock goes (2^31 ms, about 24 days)
  kFrame,        // libwebp could not encode a frame: EncodingError() says why
  kNoFrames,     // Finish before any frame
  kAssemble,     // libwebp could not put the frames together: MuxError() says why
};

class WebpAnimationWriter {
 public:
  WebpAnimationWriter();
  // Frames still in hand are dropped; the threads end with the writer.
  ~WebpAnimationWriter();
  WebpAnimationWriter(const WebpAnimationWriter&) = delete;
  WebpAnimationWriter& operator=(const WebpAnimationWriter&) = delete;

  // Starts an animation of `width` x `height` pixels into `sink`.
  bool Begin(WebpSink sink, int width, int height, const WebpAnimationOptions& options);
  // The canvas as it stands now, of the size given to Begin, 8 or 32 bits
  // a pixel: taken at once, encoded when its turn comes. False once
  // anything has failed (this frame or one before it).
  bool AddFrame(const Picture& canvas);
  // Puts the frames together and writes the file into the sink.
  bool Finish();

  WebpWriteFailure Failure() const { return failure_; }
  // libwebp's WebPEncodingError for kFrame, 0 otherwise.
  int EncodingError() const { return encodingError_; }
  // libwebp's WebPMuxError for kAssemble, 0 otherwise.
  int MuxError() const { return muxError_; }

 private:
  struct Frame;
  struct MuxDeleter {
    void operator()(WebPMux* mux) const;
  };

  bool Fail(WebpWriteFailure failure, int encodingError = 0, int muxError = 0);
  // The canvas in straight (not premultiplied) 0xAARRGGBB, into now_.
  void Straighten(const Picture& canvas);
  // Encodes the frame's pixels: any thread's work, reading only what Begin set.
  void Encode(Frame& frame) const;
  // Hands the frames in hand that are ready to the muxer, in order, but
  // the last, whose delay may still grow; with `all`, waits for every
  // frame and hands them all, else only while more than `kept` are in hand.
  bool MuxReady(bool all, std::size_t kept);
  // `still`: the frame is the only one, written as a still picture.
  bool Mux(const Frame& frame, bool still);
  void Work();

  std::unique_ptr<WebPConfig> config_;
  std::unique_ptr<WebPMux, MuxDeleter> mux_;
  WebpSink sink_;
  WebpAnimationOptions options_;
  int width_ = 0;
  int height_ = 0;
  int64_t frames_ = 0;            // canvases taken
  int64_t muxed_ = 0;             // frames handed to the muxer
  std::vector<uint32_t> now_;     // the canvas just taken, straight, width_ a row
  std::vector<uint32_t> before_;  // the canvas before it
  WebpWriteFailure failure_ = WebpWriteFailure::kNone;
  int encodingError_ = 0;
  int muxError_ = 0;

  // Frames in hand, in the order they are muxed; those not yet taken by a
  // thread also wait in `toEncode_`.
  std::deque<std::shared_ptr<Frame>> inHand_;
  std::deque<std::shared_ptr<Frame>> toEncode_;
  std::mutex mutex_;
  std::condition_variable work_;     // a frame to encode, or the end
  std::condition_variable encoded_;  // a frame is encoded
  bool ending_ = false;
  std::vector<std::thread> threads_;
};
