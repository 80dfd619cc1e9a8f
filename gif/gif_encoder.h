#pragma once
// Writes an 8-bit picture, or a sequence of them, as a GIF file with
// giflib's encoder. Bytes go out through a sink as each frame is encoded,
// so nothing of the file is held in memory beyond giflib's own buffers.
//
// The order of calls: Open (header, logical screen, global palette and,
// for an animation, the loop extension), one AddFrame per frame, Close.
// The first failure sticks: later calls do nothing and return false, and
// Failure() says what went wrong, for the caller to say in its own words.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "picture.h"

struct GifFileType;

// Receives the file's bytes in order; returns false when it cannot take
// them (a full disk), which ends the encoding.
using GifSink = std::function<bool(const uint8_t* data, std::size_t size)>;

// What a decoder does with a frame's area before it draws the next one.
enum class GifDisposal : uint8_t {
  Keep = 1,               // leave the frame in place; the next draws over it
  RestoreBackground = 2,  // clear the frame's area to the background (transparent with one)
};

struct GifRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct GifScreen {
  int width = 0;
  int height = 0;
  // The global palette: the first `colours` entries of `palette`, rounded
  // up to a power of two (2 to 256) as GIF wants; missing entries are black.
  Picture::Palette palette{};
  int colours = 256;
  // -1: a single picture, no loop extension; 0: loop forever; n: n loops.
  int loops = -1;
};

// What went wrong while a GIF was written.
enum class GifWriteFailure {
  kNone,
  kSinkRefused,   // the sink took no more bytes: the file could not be written
  kInUse,         // Open on an encoder already opened
  kScreenSize,    // a screen of no pixels, or past 65535 on a side
  kStart,         // giflib's encoder did not start
  kPalette,       // no memory for the palette
  kScreen,        // giflib refused to write the logical screen,
  kLoop,          // the loop extension,
  kControlBlock,  // a frame's graphics control block,
  kFrame,         // a frame,
  kFinish,        // or the trailer
  kFrameOutside,  // a frame's rectangle leaves the screen
  kNotAFrame,     // (AnimationWriter) a canvas of another size or depth than the animation's
};

struct GifFrameOptions {
  int delayCentiseconds = 0;
  GifDisposal disposal = GifDisposal::Keep;
  int transparentIndex = -1;  // -1: none
};

class GifEncoder {
 public:
  GifEncoder() = default;
  ~GifEncoder();
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  bool Open(GifSink sink, const GifScreen& screen);
  // The frame `rect` of `pixels`, an 8-bit picture of the screen's size
  // (rows `stride` bytes apart), placed at the same place on the screen. A
  // graphics control extension carries the delay, disposal and
  // transparency; a single picture with none of them gets no extension.
  bool AddFrame(const uint8_t* pixels, std::ptrdiff_t stride, const GifRect& rect, const GifFrameOptions& options);
  // Writes the trailer and flushes everything to the sink.
  bool Close();

  // A frame encoded apart from any file, as AddFrame would write it into a
  // file of `screen` (its control block, descriptor and compressed pixels),
  // into `bytes`: `first` is the rectangle's top-left pixel, rows `stride`
  // bytes apart. Frames of one screen may be encoded so on several threads
  // at once, each one then written with AddEncodedFrame, in order. False
  // with what went wrong in `failure` (and giflib's code in `giflibError`)
  // when it cannot be encoded.
  static bool EncodeFrame(const GifScreen& screen, const uint8_t* first, std::ptrdiff_t stride, const GifRect& rect,
                          const GifFrameOptions& options, std::vector<uint8_t>& bytes, GifWriteFailure& failure,
                          int& giflibError);
  // Writes a frame EncodeFrame made for this file's screen.
  bool AddEncodedFrame(const std::vector<uint8_t>& bytes);

  GifWriteFailure Failure() const { return failure_; }
  // giflib's error code for a failure it reported, 0 otherwise.
  int GiflibError() const { return giflibError_; }

 private:
  static int Write(GifFileType* gif, const uint8_t* data, int length);
  // Fails with `failure`, or with kSinkRefused when the sink refused bytes on the way.
  bool Fail(GifWriteFailure failure, int code = 0);
  // Whether `rect` lies on the screen; if not, the failure says so.
  bool Fits(const GifRect& rect);
  bool PutFrame(const uint8_t* first, std::ptrdiff_t stride, const GifRect& rect, const GifFrameOptions& options);

  GifFileType* gif_ = nullptr;  // giflib's handle, closed by Close() or the destructor
  GifSink sink_;
  GifScreen screen_;
  bool sinkFailed_ = false;
  GifWriteFailure failure_ = GifWriteFailure::kNone;
  int giflibError_ = 0;
};
