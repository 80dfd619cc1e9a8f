/*
 * Drives giflib to turn palette indices into a GIF, with giflib calling back into Write, which
 * passes the bytes on to the caller's sink. AddFrame and EncodeFrame share Fits and PutFrame;
 * EncodeFrame runs them on a temporary encoder and cuts out the frame's bytes, which
 * AddEncodedFrame hands straight to the sink. Errors meet in Fail, and its stored result blocks
 * further frames until the encoder is destroyed.
 */
#include "gif_encoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Owns a colour map made for one call of giflib.
struct MapCloser {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, MapCloser>;

// Starts at 2 and stops at 256, so 0 or 1 gives 2, 5 gives 8 and 300 gives 256.
int PowerOfTwoAtLeast(int count) {
  int size = 2;
  while (size < count && size < 256) size *= 2;
  return size;
}

ColorMap MakeMap(const Picture::Palette& palette, int colours) {
  const int size = PowerOfTwoAtLeast(colours);
  // Value-initialised entries are black, which fills the gap: 5 colours make a map of 8 with three
  // black ones.
  std::vector<GifColorType> entries(static_cast<size_t>(size));
  for (int i = 0; i < std::min(colours, size); ++i) {
    const uint32_t c = palette[static_cast<size_t>(i)];
    // The casts keep the low byte, so 0xFF102030 becomes red 0x10, green 0x20, blue 0x30 and the
    // alpha is dropped.
    entries[static_cast<size_t>(i)] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                                       static_cast<GifByteType>(c)};
  }
  return ColorMap(GifMakeMapObject(size, entries.data()));
}

}  // namespace

GifEncoder::~GifEncoder() {
  // Close() clears gif_, so only a file left open is closed here. Closing may still write through
  // sink_, which is alive until this body ends.
  if (gif_ != nullptr) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
  }
}

// giflib's output callback. A count other than `length` tells giflib the write failed, and once
// the sink has refused, it is not called again from here.
int GifEncoder::Write(GifFileType* gif, const uint8_t* data, int length) {
  auto* self = static_cast<GifEncoder*>(gif->UserData);
  if (self->sinkFailed_ || length < 0) return 0;
  if (length > 0 && !self->sink_(data, static_cast<size_t>(length))) {
    self->sinkFailed_ = true;
    return 0;
  }
  return length;
}

// Keeps the first failure only and returns false in every case, so callers can return its result
// directly. A refused write takes precedence over the step that noticed it, and giflib's code then
// stays 0.
bool GifEncoder::Fail(GifWriteFailure failure, int code) {
  if (failure_ != GifWriteFailure::kNone) return false;
  if (sinkFailed_) {
    failure_ = GifWriteFailure::kSinkRefused;
  } else {
    failure_ = failure;
    giflibError_ = code;
  }
  return false;
}

bool GifEncoder::Open(GifSink sink, const GifScreen& screen) {
  // A second Open on an open encoder records kInUse, which also stops the frames of the file under
  // way.
  if (gif_ != nullptr || failure_ != GifWriteFailure::kNone) return Fail(GifWriteFailure::kInUse);
  if (screen.width <= 0 || screen.height <= 0 || screen.width > 65535 || screen.height > 65535) {
    return Fail(GifWriteFailure::kScreenSize);
  }
  sink_ = std::move(sink);
  screen_ = screen;
  int code = 0;
  // giflib keeps `this` as UserData, so the encoder must stay at its address while the file is
  // open.
  gif_ = EGifOpen(this, &GifEncoder::Write, &code);
  if (gif_ == nullptr) return Fail(GifWriteFailure::kStart, code);
  // Graphics control and application extensions are GIF89a.
  EGifSetGifVersion(gif_, true);
  // giflib copies the map into its own handle, so this one can be freed on return.
  const ColorMap map = MakeMap(screen.palette, screen.colours);
  if (map == nullptr) return Fail(GifWriteFailure::kPalette, E_GIF_ERR_NOT_ENOUGH_MEM);
  if (EGifPutScreenDesc(gif_, screen.width, screen.height, 8, 0, map.get()) != GIF_OK) {
    return Fail(GifWriteFailure::kScreen, gif_->Error);
  }
  if (screen.loops >= 0) {
    // NETSCAPE2.0: sub-block 1, then the loop count, little-endian.
    static constexpr GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // 300 loops, 0x012C, are written as 1, 0x2C, 0x01.
    const GifByteType loop[3] = {1, static_cast<GifByteType>(screen.loops & 0xFF),
                                 static_cast<GifByteType>(screen.loops >> 8 & 0xFF)};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, sizeof kApplication, kApplication) != GIF_OK ||
        EGifPutExtensionBlock(gif_, sizeof loop, loop) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK) {
      return Fail(GifWriteFailure::kLoop, gif_->Error);
    }
  }
  return true;
}

bool GifEncoder::AddFrame(const uint8_t* pixels, std::ptrdiff_t stride, const GifRect& rect,
                          const GifFrameOptions& options) {
  // Fits must pass before the pointer below is formed, since it rules out offsets outside the
  // picture.
  if (gif_ == nullptr || failure_ != GifWriteFailure::kNone || !Fits(rect)) return false;
  // With top 2, left 5 and a stride of 100 the frame starts 205 bytes in.
  return PutFrame(pixels + static_cast<std::ptrdiff_t>(rect.top) * stride + rect.left, stride, rect, options);
}

bool GifEncoder::Fits(const GifRect& rect) {
  if (rect.width <= 0 || rect.height <= 0 || rect.left < 0 || rect.top < 0 || rect.left + rect.width > screen_.width ||
      rect.top + rect.height > screen_.height) {
    return Fail(GifWriteFailure::kFrameOutside);
  }
  return true;
}

bool GifEncoder::PutFrame(const uint8_t* first, std::ptrdiff_t stride, const GifRect& rect,
                          const GifFrameOptions& options) {
  const bool animated = screen_.loops >= 0;
  // Index 0 is a valid transparent colour, so the test is >= 0 and not != 0.
  if (animated || options.delayCentiseconds != 0 || options.transparentIndex >= 0) {
    GraphicsControlBlock control{};
    control.DisposalMode = static_cast<int>(options.disposal);
    control.UserInputFlag = false;
    control.DelayTime = options.delayCentiseconds;
    control.TransparentColor = options.transparentIndex >= 0 ? options.transparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    const size_t length = EGifGCBToExtension(&control, block);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) != GIF_OK) {
      return Fail(GifWriteFailure::kControlBlock, gif_->Error);
    }
  }
  // The control block applies to the image that follows it, so it has to be written first. The
  // null map makes the frame use the global palette.
  if (EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, nullptr) != GIF_OK) {
    return Fail(GifWriteFailure::kFrame, gif_->Error);
  }
  // giflib takes a line it may not change through a non-const pointer.
  std::vector<GifPixelType> line(static_cast<size_t>(rect.width));
  for (int y = 0; y < rect.height; ++y) {
    const uint8_t* row = first + static_cast<std::ptrdiff_t>(y) * stride;
    // Takes only the rectangle's width, leaving out the rest of the stride.
    std::copy(row, row + rect.width, line.begin());
    if (EGifPutLine(gif_, line.data(), rect.width) != GIF_OK) {
      return Fail(GifWriteFailure::kFrame, gif_->Error);
    }
  }
  return true;
}

bool GifEncoder::EncodeFrame(const GifScreen& screen, const uint8_t* first, std::ptrdiff_t stride, const GifRect& rect,
                             const GifFrameOptions& options, std::vector<uint8_t>& bytes, GifWriteFailure& failure,
                             int& giflibError) {
  // A file of its own for the one frame: what giflib writes before the
  // frame (the header, the screen, its palette and any loop extension) and
  // the trailer after it are left out; the frame's bytes between them are
  // what the file being written takes. giflib hands every byte of a frame
  // to the sink before its last line returns.
  bytes.clear();
  // A local encoder shares no state with others, which is what lets several threads encode at
  // once.
  GifEncoder part;
  const GifSink keep = [&bytes](const uint8_t* data, size_t size) {
    bytes.insert(bytes.end(), data, data + size);
    return true;
  };
  bool done = part.Open(keep, screen) && part.Fits(rect);
  // Open has already sent all that precedes the frame. For 256 colours without a loop extension
  // that is 6 + 7 + 768 = 781 bytes.
  const size_t header = bytes.size();
  done = done && part.PutFrame(first, stride, rect, options) && part.Close();
  if (!done || bytes.size() <= header) {
    // Reached with kNone when every call succeeded but no frame bytes came out; that counts as
    // kFrame.
    failure = part.Failure() == GifWriteFailure::kNone ? GifWriteFailure::kFrame : part.Failure();
    giflibError = part.GiflibError();
    bytes.clear();
    return false;
  }
  // With a header of 781 and 1000 bytes in all, 219 remain here and 218 after the trailer's single
  // byte goes.
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(header));
  bytes.pop_back();  // the trailer
  return true;
}

// Bypasses giflib, which works because a frame's blocks are complete in themselves. Its pixels
// index the global palette, so both screens need the same one.
bool GifEncoder::AddEncodedFrame(const std::vector<uint8_t>& bytes) {
  if (gif_ == nullptr || failure_ != GifWriteFailure::kNone) return false;
  if (bytes.empty()) return true;
  if (sinkFailed_ || !sink_(bytes.data(), bytes.size())) {
    // Set before Fail, so the failure is recorded as kSinkRefused and the code passed along is not
    // kept.
    sinkFailed_ = true;
    return Fail(GifWriteFailure::kFrame, E_GIF_ERR_WRITE_FAILED);
  }
  return true;
}

bool GifEncoder::Close() {
  if (gif_ == nullptr) return false;
  int code = 0;
  const int result = EGifCloseFile(gif_, &code);
  // Cleared whatever the result, so neither the destructor nor a second Close touches the handle
  // again.
  gif_ = nullptr;
  // The flag catches a sink that refused the trailer even if giflib reports success.
  if (result != GIF_OK || sinkFailed_) return Fail(GifWriteFailure::kFinish, code);
  // An earlier failure still makes Close return false, although the file was closed.
  return failure_ == GifWriteFailure::kNone;
}
