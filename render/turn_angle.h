#pragma once
// An angle of the true turn (true_turn.h), kept as it was asked for: a
// fraction of a whole turn (slider position k is k / 255 of a turn, so 255
// is upright; frame i of a spin of N frames is i / N) or degrees, any real
// number. A growing angle turns the picture anticlockwise on screen, as the
// growing slider does.
//
// The angle is split once, where it is made, into whole quarter turns and a
// rest of at most 45 degrees either way. The quarter turns are exact: a
// fraction's in whole numbers, degrees' by fmod, which is exact, and the
// subtraction of the nearest multiple of 90, which is too (the two lie
// within a factor of 2 of each other). The rest alone is ever rounded, to
// the nearest double of its radians, and its sine and cosine are those of
// the C library: so 90, 180, 270 and 0 degrees (1/4, 1/2, 3/4 and 0 of a
// turn) have a rest of exactly 0, and sines and cosines of exactly 0 and
// +-1. Every frame's angle is made afresh from its own fraction or degrees,
// so nothing accumulates from one frame to the next.

#include <cstdint>

class TurnAngle {
 public:
  // At rest.
  TurnAngle() = default;

  // `numerator` / `denominator` of a whole turn, either sign of numerator;
  // the denominator from 1 to 2^32. Throws std::invalid_argument for
  // another denominator.
  static TurnAngle OfTurn(int64_t numerator, int64_t denominator);

  // The slider's position k: k / 255 of a turn.
  static TurnAngle OfSliderPosition(int position) { return OfTurn(position, 255); }

  // Any finite number of degrees; throws std::invalid_argument for NaN or
  // an infinity.
  static TurnAngle OfDegrees(double degrees);

  // Whole quarter turns anticlockwise, 0 to 3: those nearest the angle.
  int QuarterTurns() const { return quarters_; }

  // What is left after them, in radians, from -pi/4 to pi/4.
  double Rest() const { return rest_; }

  // Whether the angle is an exact multiple of a quarter turn (0, 90, 180 or
  // 270 degrees, give or take whole turns).
  bool IsQuarterTurn() const { return rest_ == 0.0; }

  // Of the whole angle: exactly 0 and +-1 at the quarter turns.
  double Sin() const;
  double Cos() const;

  // The angle in degrees, from 0 up to 360 (for what the window shows).
  double Degrees() const { return degrees_; }

 private:
  TurnAngle(int quarters, double rest, double degrees) : quarters_(quarters), rest_(rest), degrees_(degrees) {}

  int quarters_ = 0;
  double rest_ = 0.0;
  double degrees_ = 0.0;
};
