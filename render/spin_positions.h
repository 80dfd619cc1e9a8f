#pragma once
// The positions of a spin: one whole turn at an even pace, for an animation
// that loops. Angle index 255 lies a hair short of a full turn
// (angle_tables.h), so a turn ends there and index 1 is one step on from
// it: every step-th index from 1, that is 1, 1 + step, ..., 256 - step,
// with a step that divides 255, steps as far from the last back to the
// first as from any index to the next. In this order the picture turns
// anticlockwise on screen, as the growing slider turns it; clockwise the
// same indices run the other way, 256 - step down to 1.

#include <array>
#include <cstdint>
#include <vector>

// The steps that divide 255, apart from 255 itself (a turn of one frame).
inline constexpr std::array<int, 7> kSpinSteps{1, 3, 5, 15, 17, 51, 85};

constexpr bool IsSpinStep(int step) {
  for (const int allowed : kSpinSteps) {
    if (step == allowed) return true;
  }
  return false;
}

// 255 / step positions; `step` one of kSpinSteps.
std::vector<int16_t> SpinPositions(int step, bool clockwise);
