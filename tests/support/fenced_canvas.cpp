/*
 * Lays a canvas between two runs of guard bytes and reports the first one overwritten.
 * FencedFrames keeps two such canvases with a picture made in each; a test smudges both, draws
 * into both, then asks Fault, which looks at the guards before it compares the pixels.
 */
#include "fenced_canvas.h"

#include <algorithm>
#include <cstring>

// Each fence is two rows but at least 4096 bytes: a stride of 200 gets 4096, one of 3000 gets
// 6000. `memory_` is sized from `fence_` and `bytes_`, so those two must stay declared before it.
FencedCanvas::FencedCanvas(int32_t stride, int32_t rows)
    : fence_(std::max<std::size_t>(4096, 2 * static_cast<std::size_t>(stride))),
      bytes_(static_cast<std::size_t>(int64_t{stride} * rows)),
      memory_(fence_ + bytes_ + fence_, kGuard),
      stride_(static_cast<std::size_t>(stride)) {}

std::optional<std::string> FencedCanvas::Breach() const {
  // Goes outwards from the canvas on both sides at once, so the breach nearest to it is the one
  // named.
  for (std::size_t n = 0; n < fence_; ++n) {
    if (memory_[fence_ - 1 - n] != kGuard) return "the guard byte " + std::to_string(n + 1) + " before the canvas";
    if (memory_[fence_ + bytes_ + n] != kGuard) return "the guard byte " + std::to_string(n) + " past its end";
  }
  return std::nullopt;
}

std::optional<std::string> FencedCanvas::FirstDifference(const FencedCanvas& expected) const {
  const uint8_t* a = memory_.data() + fence_;
  const uint8_t* b = expected.memory_.data() + expected.fence_;
  // Must come before memcmp, which reads `bytes_` bytes from both canvases.
  if (bytes_ != expected.bytes_) return "a canvas of another size";
  if (std::memcmp(a, b, bytes_) == 0) return std::nullopt;
  const auto n = static_cast<std::size_t>(std::mismatch(a, a + bytes_, b).first - a);
  // With a stride of 200, offset 405 is reported as (5, 2).
  return "(" + std::to_string(n % stride_) + ", " + std::to_string(n / stride_) + "): " + std::to_string(a[n]) +
         ", not " + std::to_string(b[n]);
}

namespace {

int32_t StrideOf(int32_t width, int32_t height) { return Picture::RowStride(width, height, 8).value_or(0); }

}  // namespace

FencedFrames::FencedFrames(int32_t width, int32_t height)
    : actual_(StrideOf(width, height), height),
      expected_(StrideOf(width, height), height),
      actualPicture_(Picture::CreateIn(actual_.Canvas(), width, height, 8)),
      expectedPicture_(Picture::CreateIn(expected_.Canvas(), width, height, 8)) {}

void FencedFrames::Smudge(uint8_t value) {
  std::fill(actual_.Canvas().begin(), actual_.Canvas().end(), value);
  std::fill(expected_.Canvas().begin(), expected_.Canvas().end(), value);
}

std::optional<std::string> FencedFrames::Fault() const {
  if (const auto breach = actual_.Breach()) return "the remap wrote " + *breach;
  if (const auto breach = expected_.Breach()) return "its measure wrote " + *breach;
  if (const auto difference = actual_.FirstDifference(expected_)) return "canvas " + *difference;
  return std::nullopt;
}
