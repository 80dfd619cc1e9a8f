#include "animation_writer.h"

#include <algorithm>
#include <cstring>

#if defined(__linux__)
#include <sched.h>
#endif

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
  GifRect Rect() const {
    return right < 0 ? GifRect{0, 0, 1, 1} : GifRect{left, top, right - left + 1, bottom - top + 1};
  }
};

// Threads for `asked`: as many as the processors the process may run on
// (a container or `taskset` may give it fewer than the machine has), up to
// 8, for 0.
int ThreadsFor(int asked) {
  if (asked > 0) return asked;
  int processors = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) processors = CPU_COUNT(&set);
#endif
  return std::clamp(processors, 1, 8);
}

}  // namespace

// A frame in hand: the rectangle it stores, taken from the canvas, until a
// thread has made it the bytes the file holds.
struct AnimationWriter::Frame {
  GifRect rect;
  GifFrameOptions options;
  std::vector<uint8_t> now;     // the canvas's indices in the rectangle, rect.width a row
  std::vector<uint8_t> before;  // the same of the canvas before, where unchanged pixels may be masked
  std::vector<uint8_t> bytes;   // the frame as the file holds it, once encoded
  GifWriteFailure failure = GifWriteFailure::kNone;  // why it could not be encoded
  int giflibError = 0;
  bool encoded = false;  // under the writer's lock
};

AnimationWriter::AnimationWriter() = default;

AnimationWriter::~AnimationWriter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    toEncode_.clear();
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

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
  screen_ = screen;
  if (!encoder_.Open(std::move(sink), screen)) return false;
  const int threads = ThreadsFor(options.threads);
  for (int n = 0; threads > 1 && n < threads; ++n) threads_.emplace_back([this] { Work(); });
  return true;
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
  if (Failure() != GifWriteFailure::kNone) return false;
  if (canvas.BitsPerPixel() != 8 || canvas.Width() != width_ || canvas.Height() != height_ ||
      canvas.Bits() == nullptr) {
    failure_ = GifWriteFailure::kNotAFrame;
    return false;
  }
  auto frame = std::make_shared<Frame>();
  frame->options.delayCentiseconds = options_.delayCentiseconds;
  const bool later = frames_ > 0;
  ++frames_;
  GifRect rect{0, 0, width_, height_};
  if (options_.transparentBackground) {
    frame->options.disposal = GifDisposal::RestoreBackground;
    frame->options.transparentIndex = 0;
    if (later) rect = ContentRect(canvas);
  } else {
    frame->options.disposal = GifDisposal::Keep;
    if (later) rect = ChangedRect(canvas);
  }
  frame->rect = rect;

  // The rectangle of the canvas, and of the canvas before where unchanged
  // pixels may be masked; then the canvas is the one before the next.
  const auto width = static_cast<size_t>(rect.width);
  frame->now.resize(width * static_cast<size_t>(rect.height));
  const bool mask = later && spare_ >= 0;
  if (mask) frame->before.resize(frame->now.size());
  for (int y = 0; y < rect.height; ++y) {
    const size_t at = static_cast<size_t>(y) * width;
    std::memcpy(frame->now.data() + at, canvas.Row(rect.top + y) + rect.left, width);
    if (mask) {
      const size_t from =
          static_cast<size_t>(rect.top + y) * static_cast<size_t>(width_) + static_cast<size_t>(rect.left);
      std::memcpy(frame->before.data() + at, previous_.data() + from, width);
    }
  }
  if (!options_.transparentBackground) {
    for (int y = 0; y < height_; ++y) {
      std::memcpy(previous_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_), canvas.Row(y),
                  static_cast<size_t>(width_));
    }
  }

  if (threads_.empty()) {
    Encode(*frame);
    frame->encoded = true;
    inHand_.push_back(std::move(frame));
    return WriteReady(true, 0);
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    inHand_.push_back(frame);
    toEncode_.push_back(std::move(frame));
  }
  work_.notify_one();
  // Two frames a thread in hand at most: enough that no thread waits.
  return WriteReady(false, 2 * threads_.size());
}

void AnimationWriter::Encode(Frame& frame) const {
  // The rectangle in file indices, plainly and with unchanged pixels
  // masked; runs of equal pixels counted for both, where masking may pay.
  const GifRect& rect = frame.rect;
  std::vector<uint8_t> stored(frame.now.size());
  const bool mask = !frame.before.empty();
  long plainRuns = 0, maskedRuns = 0;
  for (int y = 0; y < rect.height; ++y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(rect.width);
    const uint8_t* now = frame.now.data() + at;
    uint8_t* row = stored.data() + at;
    if (!mask) {
      for (int x = 0; x < rect.width; ++x) row[x] = fileIndex_[now[x]];
      continue;
    }
    const uint8_t* before = frame.before.data() + at;
    int plainLast = -1, maskedLast = -1;
    for (int x = 0; x < rect.width; ++x) {
      const uint8_t value = fileIndex_[now[x]];
      row[x] = value;
      plainRuns += value != plainLast;
      plainLast = value;
      const int masked = now[x] == before[x] ? spare_ : value;
      maskedRuns += masked != maskedLast;
      maskedLast = masked;
    }
  }
  if (mask && maskedRuns < plainRuns) {
    frame.options.transparentIndex = spare_;
    for (size_t n = 0; n < stored.size(); ++n) {
      if (frame.now[n] == frame.before[n]) stored[n] = static_cast<uint8_t>(spare_);
    }
  }
  frame.now = {};
  frame.before = {};
  GifEncoder::EncodeFrame(screen_, stored.data(), rect.width, rect, frame.options, frame.bytes, frame.failure,
                          frame.giflibError);
}

bool AnimationWriter::WriteReady(bool all, size_t kept) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!inHand_.empty()) {
    const std::shared_ptr<Frame> front = inHand_.front();
    if (!front->encoded) {
      if (!all && inHand_.size() <= kept) break;
      encoded_.wait(lock, [&front] { return front->encoded; });
    }
    inHand_.pop_front();
    lock.unlock();
    if (front->failure != GifWriteFailure::kNone) {
      failure_ = front->failure;
      giflibError_ = front->giflibError;
      return false;
    }
    if (!encoder_.AddEncodedFrame(front->bytes)) return false;
    lock.lock();
  }
  return true;
}

void AnimationWriter::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return ending_ || !toEncode_.empty(); });
    if (ending_) return;
    const std::shared_ptr<Frame> frame = std::move(toEncode_.front());
    toEncode_.pop_front();
    lock.unlock();
    Encode(*frame);
    lock.lock();
    frame->encoded = true;
    encoded_.notify_all();
  }
}

bool AnimationWriter::Finish() {
  if (Failure() != GifWriteFailure::kNone) return false;
  return WriteReady(true, 0) && encoder_.Close();
}
