/*
 * Makes angles tagged by how they were given and converts them on demand, a slider position going
 * through the degrees unless the angle already is one.
 */
#include "frame_angle.h"

#include <algorithm>
#include <cmath>

FrameAngle FrameAngle::Position(int position) {
  FrameAngle angle;
  angle.numerator_ = position;
  return angle;
}

FrameAngle FrameAngle::Fraction(int numerator, int denominator) {
  FrameAngle angle;
  angle.kind_ = Kind::kFraction;
  angle.numerator_ = numerator;
  angle.denominator_ = std::max(denominator, 1);
  return angle;
}

FrameAngle FrameAngle::Degrees(double degrees) {
  FrameAngle angle;
  angle.kind_ = Kind::kDegrees;
  angle.numerator_ = 0;
  angle.denominator_ = 1;
  angle.degrees_ = degrees;
  return angle;
}

double FrameAngle::InDegrees() const {
  if (kind_ == Kind::kDegrees) return degrees_;
  return 360.0 * numerator_ / denominator_;
}

int16_t FrameAngle::SliderPosition() const {
  if (kind_ == Kind::kPosition) return static_cast<int16_t>(numerator_);
  // The turn's fraction in [0, 1), then in positions, halves up; 0 is a
  // whole turn, the slider's 255.
  double turn = InDegrees() / 360.0;
  turn -= std::floor(turn);
  const auto position = static_cast<int>(std::floor(turn * kPositionsPerTurn + 0.5)) % kPositionsPerTurn;
  return static_cast<int16_t>(position == 0 ? kPositionsPerTurn : position);
}

std::vector<FrameAngle> SpinAngles(int frames, bool clockwise) {
  std::vector<FrameAngle> angles;
  // A count of 0 or less gives an empty list.
  angles.reserve(static_cast<size_t>(std::max(frames, 0)));
  for (int i = 1; i <= frames; ++i) angles.push_back(FrameAngle::Fraction(i, frames));
  if (clockwise) std::reverse(angles.begin(), angles.end());
  return angles;
}
