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
  screen.loops = options.loops;
  // Index 0 first (the background, transparent or not), then the others.
  std::vector<uint8_t> used{0};
  if (options.indices.empty()) {
    for (int n = 1; n < 256; ++n) used.push_back(static_cast<uint8_t>(n));
  } else {
    for (const uint8_t n : options.indices) {
      if (n != 0) used.push_back(n);
    }
  }
  // Indices of one colour share one entry, but a transparent entry 0 is
  // index 0's alone: a drawn index of the background's colour takes an entry
  // of its own, or it would show as a hole.
  int entries = 0;
  for (const uint8_t index : used) {
    const uint32_t colour = canvas.Colors()[index];
    int entry = options.transparentBackground && index != 0 ? 1 : 0;
    while (entry < entries && screen.palette[static_cast<size_t>(entry)] != colour) ++entry;
    if (entry == entries) screen.palette[static_cast<size_t>(entries++)] = colour;
    fileIndex_[index] = static_cast<uint8_t>(entry);
  }
  screen.colours = entries;
  if (!options.transparentBackground) {
    previous_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    if (screen.colours < 256) spare_ = screen.colours++;
  }
  frame_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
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
    failure_ = GifWriteFailure::kNotAFrame;
    return false;
  }
  GifFrameOptions frame;
  frame.delayCentiseconds = options_.delayCentiseconds;
  const bool later = frames_ > 0;
  ++frames_;
  GifRect rect{0, 0, width_, height_};
  if (options_.transparentBackground) {
    frame.disposal = GifDisposal::RestoreBackground;
    frame.transparentIndex = 0;
    if (later) rect = ContentRect(canvas);
  } else {
    frame.disposal = GifDisposal::Keep;
    if (later) rect = ChangedRect(canvas);
  }

  // The rectangle in file indices, plainly and with unchanged pixels
  // masked; runs of equal pixels counted for both.
  long plainRuns = 0, maskedRuns = 0;
  const bool mask = later && spare_ >= 0;
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const uint8_t* now = canvas.Row(y);
    uint8_t* stored = frame_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    const uint8_t* before = mask ? previous_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) : nullptr;
    int plainLast = -1, maskedLast = -1;
    for (int x = rect.left; x < rect.left + rect.width; ++x) {
      const uint8_t value = fileIndex_[now[x]];
      stored[x] = value;
      plainRuns += value != plainLast;
      plainLast = value;
      if (mask) {
        const int masked = now[x] == before[x] ? spare_ : value;
        maskedRuns += masked != maskedLast;
        maskedLast = masked;
      }
    }
  }
  if (mask && maskedRuns < plainRuns) {
    frame.transparentIndex = spare_;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
      const uint8_t* now = canvas.Row(y);
      const uint8_t* before = previous_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
      uint8_t* stored = frame_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
      for (int x = rect.left; x < rect.left + rect.width; ++x) {
        if (now[x] == before[x]) stored[x] = static_cast<uint8_t>(spare_);
      }
    }
  }
  if (!options_.transparentBackground) {
    for (int y = 0; y < height_; ++y) {
      std::memcpy(previous_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_), canvas.Row(y),
                  static_cast<size_t>(width_));
    }
  }
  return encoder_.AddFrame(frame_.data(), width_, rect, frame);
}

bool AnimationWriter::Finish() { return encoder_.Close(); }
