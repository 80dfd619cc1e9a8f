#pragma once
// Memory for one canvas with guard bytes on both sides, at least two of its
// rows, so that a write one row off lands in a guard too: a stray write
// fails at the frame that made it, in any build (and under ASan past the
// guards too). The remap tests draw into these.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
