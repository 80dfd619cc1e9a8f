#pragma once
// The angle of one frame, as it was asked for: a slider position K (K / 255
// of a whole turn, so that 255 is upright; the only angle the tables of 256
// entries turn the shipped pair and a source as stored by), frame i of a
// spin of N frames (i / N of a turn), or a number of degrees, negative
// allowed. Anticlockwise as it grows, as the slider turns the picture. Each
// frame's angle is kept as it was asked for and handed to the turn as such
// (true_turn.h), so that nothing is rounded or added up from one frame to
// the next.

#include <cstdint>
#include <vector>

class FrameAngle {
 public:
  // Slider position 1 (the window's start).
  FrameAngle() = default;

  static FrameAngle Position(int position);
  // `numerator` / `denominator` of a whole turn; `denominator` above 0.
  static FrameAngle Fraction(int numerator, int denominator);
  static FrameAngle Degrees(double degrees);

  enum class Kind { kPosition, kFraction, kDegrees };
  Kind How() const { return kind_; }
  bool IsPosition() const { return kind_ == Kind::kPosition; }

  // The slider position of a position; for any other angle the nearest of
  // 1 to 255 (the slider's place for it, halves up; a whole turn is 255).
  int16_t SliderPosition() const;
  // Numerator and denominator of a fraction of a turn: K / 255 for a
  // position, i / N for a fraction (for degrees, 0 / 1).
  int Numerator() const { return numerator_; }
  int Denominator() const { return denominator_; }
  // The degrees asked for, for degrees.
  double AskedDegrees() const { return degrees_; }
  // The angle in degrees, for what the program shows and names: K * 360 /
  // 255 for a position, as asked for degrees.
  double InDegrees() const;

  bool operator==(const FrameAngle& other) const = default;

 private:
  Kind kind_ = Kind::kPosition;
  int numerator_ = 1;
  int denominator_ = 255;
  double degrees_ = 0;
};

// Slider positions to a whole turn: position K is K / 255 of a turn.
inline constexpr int kPositionsPerTurn = 255;
// The frames a spin of evenly spaced angles may have.
inline constexpr int kLeastSpinFrames = 2;
inline constexpr int kMostSpinFrames = 3600;

// The spin of `frames` angles evenly spaced over a whole turn, i / frames
// for i = 1 .. frames (so that the last is upright and the loop steps from
// it to the first as from any frame to the next), anticlockwise, or the same
// in reverse order when `clockwise`. 255 frames are the angles of slider
// positions 1 to 255.
std::vector<FrameAngle> SpinAngles(int frames, bool clockwise);
