#pragma once
// R: every conversion of this program from a double to a signed integer, of
// 16 bits for the tables of 256 entries, of 32 bits for the wide ones. Round
// to the nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4,
// -0.5 -> 0); never truncate. std::nearbyint does exactly that in the
// default rounding mode, which this program never changes; std::round would
// send halves away from zero and a cast would truncate.

#include <cstdint>
#include <stdexcept>

class Overflow : public std::range_error {
 public:
  using std::range_error::range_error;
};

// Throws Overflow for a value that rounds outside -32768..32767 (or is NaN).
int16_t RoundToInt16(double value);

// Throws Overflow for a value that rounds outside 32 bits (or is NaN).
int32_t RoundToInt32(double value);
