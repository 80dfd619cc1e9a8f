#include "turn_angle.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

TurnAngle TurnAngle::OfTurn(int64_t numerator, int64_t denominator) {
  if (denominator < 1 || denominator > (int64_t{1} << 32)) throw std::invalid_argument("denominator out of range");
  // n / d of a turn, 0 <= n < d: n in whole quarters is 4n / d, and the
  // nearest whole number of quarters q leaves (4n - q d) / (4 d) of a turn,
  // at most 1/8 either way; all of it in whole numbers (4n + d < 2^35).
  int64_t n = numerator % denominator;
  if (n < 0) n += denominator;
  const int64_t quarters = (8 * n + denominator) / (2 * denominator);  // 4n / d, halves up
  const int64_t left = 4 * n - quarters * denominator;                 // quarters of a turn, times d
  const double rest = static_cast<double>(left) / static_cast<double>(denominator) * (std::numbers::pi / 2);
  const double degrees = static_cast<double>(n) * 360.0 / static_cast<double>(denominator);
  return {static_cast<int>(quarters % 4), rest, degrees};
}

TurnAngle TurnAngle::OfDegrees(double degrees) {
  if (!std::isfinite(degrees)) throw std::invalid_argument("not a finite angle");
  double d = std::fmod(degrees, 360.0);  // exact, within (-360, 360)
  const double quarters = std::nearbyint(d / 90.0);
  const double left = d - 90.0 * quarters;  // exact: the two within a factor of 2, or d itself
  int q = static_cast<int>(quarters) % 4;
  if (q < 0) q += 4;
  if (d < 0) d += 360.0;
  if (d >= 360.0) d = 0.0;
  return {q, left * (std::numbers::pi / 180.0), d};
}

double TurnAngle::Sin() const {
  const double s = std::sin(rest_);
  const double c = std::cos(rest_);
  switch (quarters_) {
    case 1:
      return c;
    case 2:
      return -s;
    case 3:
      return -c;
    default:
      return s;
  }
}

double TurnAngle::Cos() const {
  const double s = std::sin(rest_);
  const double c = std::cos(rest_);
  switch (quarters_) {
    case 1:
      return -s;
    case 2:
      return -c;
    case 3:
      return s;
    default:
      return c;
  }
}
