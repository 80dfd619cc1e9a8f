#include "animation_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// Grows the rectangle of rows and columns seen so far to take in row `y`
// from `first` to `last`.
struct Bounds {
  int left = 0, top = 0, right = -1, bottom = -1;
  void Take(int y, int first, int last) {
    if (right < 0) {
      left = first;
      right = last;
      top = y;
    } else {
      left = std::min(left, first);
      right = std::max(right, last);
    }
    bottom = y;
  }
  GifRect Rect() const { return right < 0 ? GifRect{0, 0, 1, 1} : GifRect{left, top, right - left + 1, bottom - top + 1}; }
};

}  // namespace

bool AnimationWriter::Begin(GifSink sink, const Picture& canvas, const AnimationOptions& options) {
  options_ = options;
  width_ = canvas.Width();
  height_ = canvas.Height();
  GifScreen screen;
  screen.width = width_;
  screen.height = height_;
  screen.palette = canvas.Colors();
  screen.colours = std::clamp(options.colours, 2, 256);
  screen.loops = options.loops;
  if (!options.transparentBackground) previous_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  return encoder_.Open(std::move(sink), screen);
}

GifRect AnimationWriter::ChangedRect(const Picture& canvas) const {
  Bounds bounds;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* now = canvas.Row(y);
    const uint8_t* before = previous_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    if (std::memcmp(now, before, static_cast<size_t>(width_)) == 0) continue;
    int first = 0;
    while (now[first] == before[first]) ++first;
    int last = width_ - 1;
    while (now[last] == before[last]) --last;
    bounds.Take(y, first, last);
  }
  return bounds.Rect();
}

GifRect AnimationWriter::ContentRect(const Picture& canvas) const {
  Bounds bounds;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = canvas.Row(y);
    int first = 0;
    while (first < width_ && row[first] == 0) ++first;
    if (first == width_) continue;
    int last = width_ - 1;
    while (row[last] == 0) --last;
    bounds.Take(y, first, last);
  }
  return bounds.Rect();
}

bool AnimationWriter::AddFrame(const Picture& canvas) {
  if (canvas.BitsPerPixel() != 8 || canvas.Width() != width_ || canvas.Height() != height_ || canvas.Bits() == nullptr) {
    error_ = "a frame is not an 8-bit picture of the animation's size";
    return false;
  }
  GifFrameOptions frame;
  frame.delayCentiseconds = options_.delayCentiseconds;
  GifRect rect{0, 0, width_, height_};
  if (options_.transparentBackground) {
    frame.disposal = GifDisposal::RestoreBackground;
    frame.transparentIndex = 0;
    if (frames_ > 0) rect = ContentRect(canvas);
  } else {
    frame.disposal = GifDisposal::Keep;
    if (frames_ > 0) rect = ChangedRect(canvas);
    for (int y = 0; y < height_; ++y) {
      std::memcpy(previous_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_), canvas.Row(y),
                  static_cast<size_t>(width_));
    }
  }
  ++frames_;
  return encoder_.AddFrame(canvas.Bits(), canvas.Stride(), rect, frame);
}

bool AnimationWriter::Finish() { return encoder_.Close(); }
