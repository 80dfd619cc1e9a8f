#pragma once
// The positions of the automatic sweep, in order: forwards 1, 6, ..., 251 in
// steps of 5 (255 is not reached that way), then backwards 255, 254, ..., 1
// one at a time: 51 + 255 = 306 positions. The window's sweep and the
// export of a whole turn both walk this list.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kSweepSteps = 306;

constexpr std::array<int16_t, kSweepSteps> SweepPositions() {
  std::array<int16_t, kSweepSteps> positions{};
  std::size_t n = 0;
  for (int counter = 1; counter <= 255; counter += 5) positions[n++] = static_cast<int16_t>(counter);
  for (int counter = 255; counter >= 1; --counter) positions[n++] = static_cast<int16_t>(counter);
  return positions;
}
