#include "fenced_canvas.h"

#include <algorithm>
#include <cstring>

FencedCanvas::FencedCanvas(int32_t stride, int32_t rows)
    : fence_(std::max<std::size_t>(4096, 2 * static_cast<std::size_t>(stride))),
      bytes_(static_cast<std::size_t>(int64_t{stride} * rows)),
      memory_(fence_ + bytes_ + fence_, kGuard),
      stride_(static_cast<std::size_t>(stride)) {}

std::optional<std::string> FencedCanvas::Breach() const {
  for (std::size_t n = 0; n < fence_; ++n) {
    if (memory_[fence_ - 1 - n] != kGuard) return "the guard byte " + std::to_string(n + 1) + " before the canvas";
    if (memory_[fence_ + bytes_ + n] != kGuard) return "the guard byte " + std::to_string(n) + " past its end";
  }
  return std::nullopt;
}

std::optional<std::string> FencedCanvas::FirstDifference(const FencedCanvas& expected) const {
  const uint8_t* a = memory_.data() + fence_;
  const uint8_t* b = expected.memory_.data() + expected.fence_;
  if (bytes_ != expected.bytes_) return "a canvas of another size";
  if (std::memcmp(a, b, bytes_) == 0) return std::nullopt;
  const auto n = static_cast<std::size_t>(std::mismatch(a, a + bytes_, b).first - a);
  return "(" + std::to_string(n % stride_) + ", " + std::to_string(n / stride_) + "): " + std::to_string(a[n]) +
         ", not " + std::to_string(b[n]);
}
