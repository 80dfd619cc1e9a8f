#include "webp_animation_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

// The longest a frame may last: WebP stores its duration in 24 bits.
constexpr int kMaxDurationMs = (1 << 24) - 1;

// The file goes to the sink in pieces of this size, so that a sink that
// refuses is not handed the rest.
constexpr std::size_t kSinkPiece = std::size_t{1} << 20;

// libwebp's lossless effort, 0 to 9 (WebPConfigLosslessPreset).
constexpr int kLosslessLevel = 6;

// What libwebp's encoder works in for a frame, about, a byte count a pixel:
// some 40 for a lossy frame with its alpha (the alpha plane goes through
// the lossless encoder, whose match tables are the larger part), measured
// at 1024 x 1024, and the frame in hand.
constexpr int64_t kEncodingBytesPerPixel = 48;
// What the threads may take together in that, for a canvas so large that
// a thread each processor would want more.
constexpr int64_t kEncodingBudget = int64_t{512} << 20;

// Threads for `asked`: for 0, as many as the processors the process may run
// on (a container or `taskset` may give it fewer than the machine has), up
// to 8, and as the budget allows for a canvas of `pixels`.
int ThreadsFor(int asked, int64_t pixels) {
  if (asked > 0) return asked;
  int processors = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) processors = CPU_COUNT(&set);
#endif
  const int64_t fit = kEncodingBudget / std::max<int64_t>(1, pixels * kEncodingBytesPerPixel);
  return static_cast<int>(std::clamp<int64_t>(std::min<int64_t>(processors, fit), 1, 8));
}

// Owns what libwebp allocated for one call.
class DataClearer {
 public:
  explicit DataClearer(WebPData* data) : data_(data) {}
  ~DataClearer() { WebPDataClear(data_); }
  DataClearer(const DataClearer&) = delete;
  DataClearer& operator=(const DataClearer&) = delete;

 private:
  WebPData* data_;
};

}  // namespace

// A frame in hand: the rectangle it stores, taken from the canvas, until a
// thread has made it the bytes the file holds.
struct WebpAnimationWriter::Frame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int durationMs = 0;            // grows while later canvases are the same (the caller's thread only)
  std::vector<uint32_t> pixels;  // straight 0xAARRGGBB of the rectangle, width a row, until encoded
  std::vector<uint8_t> bytes;    // the frame encoded, a WebP picture of its own
  int encodingError = 0;         // libwebp's WebPEncodingError, when it could not be encoded
  bool encoded = false;          // under the writer's lock
};

void WebpAnimationWriter::MuxDeleter::operator()(WebPMux* mux) const { WebPMuxDelete(mux); }

WebpAnimationWriter::WebpAnimationWriter() = default;

WebpAnimationWriter::~WebpAnimationWriter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    toEncode_.clear();
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool WebpAnimationWriter::Fail(WebpWriteFailure failure, int encodingError, int muxError) {
  if (failure_ == WebpWriteFailure::kNone) {
    failure_ = failure;
    encodingError_ = encodingError;
    muxError_ = muxError;
  }
  return false;
}

bool WebpAnimationWriter::Begin(WebpSink sink, int width, int height, const WebpAnimationOptions& options) {
  if (mux_ != nullptr || failure_ != WebpWriteFailure::kNone) return Fail(WebpWriteFailure::kInUse);
  if (width <= 0 || height <= 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) {
    return Fail(WebpWriteFailure::kCanvasSize);
  }
  if (options.quality < 0 || options.quality > 100 || options.delayCentiseconds < 0 ||
      options.delayCentiseconds > 65535) {
    return Fail(WebpWriteFailure::kOptions);
  }
  sink_ = std::move(sink);
  options_ = options;
  width_ = width;
  height_ = height;

  config_ = std::make_unique<WebPConfig>();
  if (WebPConfigInit(config_.get()) == 0) return Fail(WebpWriteFailure::kOptions);
  if (options.lossless) {
    if (WebPConfigLosslessPreset(config_.get(), kLosslessLevel) == 0) return Fail(WebpWriteFailure::kOptions);
  } else {
    config_->quality = static_cast<float>(options.quality);
  }
  config_->thread_level = 1;
  if (WebPValidateConfig(config_.get()) == 0) return Fail(WebpWriteFailure::kOptions);
  mux_.reset(WebPMuxNew());
  if (mux_ == nullptr) return Fail(WebpWriteFailure::kAssemble, 0, WEBP_MUX_MEMORY_ERROR);

  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  now_.assign(pixels, 0);
  before_.assign(pixels, 0);
  const int threads = ThreadsFor(options.threads, static_cast<int64_t>(pixels));
  for (int n = 0; threads > 1 && n < threads; ++n) threads_.emplace_back([this] { Work(); });
  return true;
}

void WebpAnimationWriter::Straighten(const Picture& canvas) {
  const auto width = static_cast<std::size_t>(width_);
  if (canvas.BitsPerPixel() == 8) {
    std::array<uint32_t, 256> colours{};
    for (std::size_t n = 0; n < colours.size(); ++n) colours[n] = canvas.Colors()[n] | 0xFF000000u;
    if (options_.transparentIndex >= 0 && options_.transparentIndex < 256) {
      colours[static_cast<std::size_t>(options_.transparentIndex)] = 0;
    }
    for (int y = 0; y < height_; ++y) {
      const uint8_t* row = canvas.Row(y);
      uint32_t* out = now_.data() + static_cast<std::size_t>(y) * width;
      for (std::size_t x = 0; x < width; ++x) out[x] = colours[row[x]];
    }
    return;
  }
  // Each colour c of a pixel of alpha a (0 < a < 255) becomes c * 255 / a,
  // rounded to nearest: premultiplied again, (c' * a + 127) / 255, it is c
  // once more, so a lossless frame decodes to the very canvas. Every pixel
  // of alpha 0 is 0, so that the same canvas always compares the same.
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(canvas.Row(y));
    uint32_t* out = now_.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) {
      const uint32_t pixel = row[x];
      const uint32_t alpha = pixel >> 24;
      if (alpha == 255) {
        out[x] = pixel;
      } else if (alpha == 0) {
        out[x] = 0;
      } else {
        uint32_t straight = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t colour = (pixel >> shift) & 0xFF;
          straight |= std::min<uint32_t>(255, (colour * 255 + alpha / 2) / alpha) << shift;
        }
        out[x] = straight;
      }
    }
  }
}

bool WebpAnimationWriter::AddFrame(const Picture& canvas) {
  if (failure_ != WebpWriteFailure::kNone) return false;
  if (mux_ == nullptr || (canvas.BitsPerPixel() != 8 && canvas.BitsPerPixel() != 32) || canvas.Width() != width_ ||
      canvas.Height() != height_ || canvas.Bits() == nullptr) {
    return Fail(WebpWriteFailure::kNotAFrame);
  }
  const int delayMs = options_.delayCentiseconds * 10;
  if ((frames_ + 1) * delayMs > INT_MAX) return Fail(WebpWriteFailure::kTooLong);
  Straighten(canvas);

  // The rectangle of rows and columns that changed; all of the first canvas.
  int left = 0, top = 0, right = width_ - 1, bottom = height_ - 1;
  const auto width = static_cast<std::size_t>(width_);
  if (frames_ > 0) {
    right = -1;
    for (int y = 0; y < height_; ++y) {
      const uint32_t* now = now_.data() + static_cast<std::size_t>(y) * width;
      const uint32_t* before = before_.data() + static_cast<std::size_t>(y) * width;
      if (std::memcmp(now, before, width * sizeof(uint32_t)) == 0) continue;
      int first = 0;
      while (now[first] == before[first]) ++first;
      int last = width_ - 1;
      while (now[last] == before[last]) --last;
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
    if (right < 0) {
      // Nothing changed: the frame before lasts longer, while WebP can say
      // so; past that, a frame of one pixel, the same as before, goes on.
      Frame& last = *inHand_.back();
      if (last.durationMs <= kMaxDurationMs - delayMs) {
        last.durationMs += delayMs;
        ++frames_;
        return true;
      }
      left = right = top = bottom = 0;
    }
  }
  ++frames_;
  // A frame lies at even coordinates.
  left &= ~1;
  top &= ~1;

  auto frame = std::make_shared<Frame>();
  frame->left = left;
  frame->top = top;
  frame->width = right - left + 1;
  frame->height = bottom - top + 1;
  frame->durationMs = delayMs;
  const auto frameWidth = static_cast<std::size_t>(frame->width);
  frame->pixels.resize(frameWidth * static_cast<std::size_t>(frame->height));
  for (int y = 0; y < frame->height; ++y) {
    std::memcpy(frame->pixels.data() + static_cast<std::size_t>(y) * frameWidth,
                now_.data() + static_cast<std::size_t>(top + y) * width + static_cast<std::size_t>(left),
                frameWidth * sizeof(uint32_t));
  }
  now_.swap(before_);

  if (threads_.empty()) {
    Encode(*frame);
    frame->encoded = true;
    inHand_.push_back(std::move(frame));
    return MuxReady(false, 0);
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    inHand_.push_back(frame);
    toEncode_.push_back(std::move(frame));
  }
  work_.notify_one();
  // A frame a thread in hand at most, while the caller draws the next.
  return MuxReady(false, threads_.size());
}

void WebpAnimationWriter::Encode(Frame& frame) const {
  WebPPicture picture;
  WebPMemoryWriter memory;
  WebPMemoryWriterInit(&memory);
  if (WebPPictureInit(&picture) == 0) {
    frame.encodingError = VP8_ENC_ERROR_INVALID_CONFIGURATION;
    frame.pixels = {};
    return;
  }
  picture.use_argb = 1;
  picture.width = frame.width;
  picture.height = frame.height;
  picture.argb = frame.pixels.data();
  picture.argb_stride = frame.width;
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &memory;
  if (WebPEncode(config_.get(), &picture) != 0) {
    frame.bytes.assign(memory.mem, memory.mem + memory.size);
  } else {
    frame.encodingError = picture.error_code != VP8_ENC_OK ? picture.error_code : VP8_ENC_ERROR_OUT_OF_MEMORY;
  }
  // The picture's pixels are the frame's; what the encoder made of them
  // (the lossy encoder's YUV planes) is its own.
  WebPPictureFree(&picture);
  WebPMemoryWriterClear(&memory);
  frame.pixels = {};
}

bool WebpAnimationWriter::MuxReady(bool all, std::size_t kept) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The last frame stays in hand until the end: a later canvas the same
  // as its own makes it last longer.
  const std::size_t last = all ? 0 : 1;
  while (inHand_.size() > last) {
    const std::shared_ptr<Frame> front = inHand_.front();
    if (!front->encoded) {
      if (!all && inHand_.size() <= kept) break;
      encoded_.wait(lock, [&front] { return front->encoded; });
    }
    inHand_.pop_front();
    const bool still = muxed_ == 0 && inHand_.empty();
    lock.unlock();
    if (!Mux(*front, still)) return false;
    lock.lock();
  }
  return true;
}

bool WebpAnimationWriter::Mux(const Frame& frame, bool still) {
  if (frame.encodingError != 0) return Fail(WebpWriteFailure::kFrame, frame.encodingError);
  WebPData bytes{frame.bytes.data(), frame.bytes.size()};
  WebPMuxError error = WEBP_MUX_OK;
  if (still) {
    // The one frame of them all, the whole canvas: a still picture.
    error = WebPMuxSetImage(mux_.get(), &bytes, 1);
  } else {
    WebPMuxFrameInfo info{};
    info.bitstream = bytes;
    info.x_offset = frame.left;
    info.y_offset = frame.top;
    info.duration = frame.durationMs;
    info.id = WEBP_CHUNK_ANMF;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_NO_BLEND;
    error = WebPMuxPushFrame(mux_.get(), &info, 1);
  }
  if (error != WEBP_MUX_OK) return Fail(WebpWriteFailure::kAssemble, 0, error);
  ++muxed_;
  return true;
}

void WebpAnimationWriter::Work() {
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

bool WebpAnimationWriter::Finish() {
  if (failure_ != WebpWriteFailure::kNone) return false;
  if (mux_ == nullptr || frames_ == 0) return Fail(WebpWriteFailure::kNoFrames);
  if (!MuxReady(true, 0)) return false;
  if (muxed_ > 1) {
    WebPMuxAnimParams animation{};
    animation.bgcolor = 0;     // what a viewer may show under the canvas: nothing
    animation.loop_count = 0;  // forever
    WebPMuxError error = WebPMuxSetAnimationParams(mux_.get(), &animation);
    if (error == WEBP_MUX_OK) error = WebPMuxSetCanvasSize(mux_.get(), width_, height_);
    if (error != WEBP_MUX_OK) return Fail(WebpWriteFailure::kAssemble, 0, error);
  }
  WebPData file;
  WebPDataInit(&file);
  const DataClearer clearer(&file);
  const WebPMuxError error = WebPMuxAssemble(mux_.get(), &file);
  // The encoded frames are in the file now.
  mux_.reset();
  now_ = {};
  before_ = {};
  if (error != WEBP_MUX_OK) return Fail(WebpWriteFailure::kAssemble, 0, error);
  for (std::size_t at = 0; at < file.size; at += kSinkPiece) {
    if (!sink_(file.bytes + at, std::min(kSinkPiece, file.size - at))) return Fail(WebpWriteFailure::kSinkRefused);
  }
  return true;
}
