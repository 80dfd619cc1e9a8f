#pragma once
// Memory for one canvas with guard bytes on both sides, at least two of its
// rows, so that a write one row off lands in a guard too: a stray write
// fails at the frame that made it, in any build (and under ASan past the
// guards too). The remap tests draw into these.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture.h"

class FencedCanvas {
 public:
  FencedCanvas(int32_t stride, int32_t rows);

  std::span<uint8_t> Canvas() { return {memory_.data() + fence_, bytes_}; }

  // Where the first guard byte was overwritten, or nothing.
  std::optional<std::string> Breach() const;

  // Where two canvases first differ, "(column, row): a, not b", or nothing.
  std::optional<std::string> FirstDifference(const FencedCanvas& expected) const;

 private:
  static constexpr uint8_t kGuard = 0xA5;
  std::size_t fence_;
  std::size_t bytes_;
  std::vector<uint8_t> memory_;
  std::size_t stride_;
};

// The same 8-bit canvas twice, each a picture in fenced memory of its own:
// one for the remap under test, one for its measure.
class FencedFrames {
 public:
  // For a size that Picture::Create takes.
  FencedFrames(int32_t width, int32_t height);

  Picture& Actual() { return *actualPicture_; }
  Picture& Expected() { return *expectedPicture_; }

  // Both canvases hold `value` everywhere, the leftovers of an earlier frame.
  void Smudge(uint8_t value);

  // The first fault of the frame, or nothing: a write past the actual
  // canvas, then past the expected one, then the first byte where the two
  // differ.
  std::optional<std::string> Fault() const;

 private:
  FencedCanvas actual_;
  FencedCanvas expected_;
  std::unique_ptr<Picture> actualPicture_;
  std::unique_ptr<Picture> expectedPicture_;
};
