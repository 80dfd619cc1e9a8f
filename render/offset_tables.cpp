#include "offset_tables.h"

#include <algorithm>
#include <cfloat>

#include "rounding.h"

// All arithmetic is IEEE double, one rounding per operation, in the order
// written (the build forbids contraction into fused multiply-adds). Integer
// operands convert exactly; every division is a real division. Each entry is
// rounded by itself with R (rounding.h).
//
//   SinSpan = LastX * sin(k)          CosSpan = LastY * cos(k)
//   ColX[i] = R(SinSpan/2 - (i/LastX) * SinSpan)
//   ColY[i] = R((CosSpan/2 - (i/LastX) * CosSpan) + LastY/1.5)
//   RowY[j] = R(SinSpan/2 - (j/LastY) * SinSpan)
//   RowX[j] = R((CosSpan/2 - (j/LastY) * CosSpan) + LastY/1.5)
//
// The sine span is built on the width and the cosine span on the height in
// both of their tables, and the centre term is LastY/1.5 for both. A last
// index of 0 (a source one pixel wide or high) gives the fraction 0 for its
// one entry rather than 0/0.

namespace {

double Fraction(int index, int16_t last) {
  return last == 0 ? 0.0 : static_cast<double>(index) / static_cast<double>(last);
}

// Entries past 255 do not exist: a larger source is drawn only in part.
int LastEntry(int16_t last) { return std::min<int>(last, kTableSize - 1); }

// R, the same value RoundToInt16 gives, without a call into the maths
// library for each entry: adding and then taking away 1.5 * 2^52 rounds any
// value of magnitude below 2^51 to the nearest integer, halves to the even
// one, in the default rounding mode (the sum lies where doubles are spaced
// exactly 1 apart, and the constant is even). Values that may round outside
// 16 bits, and NaN, go to RoundToInt16 itself, which throws.
inline int16_t Round(double value) {
#if FLT_EVAL_METHOD == 0
  if (value > -32768.5 && value < 32767.5) {
    constexpr double kShift = 0x1.8p52;
    return static_cast<int16_t>((value + kShift) - kShift);
  }
#endif
  return RoundToInt16(value);
}

}  // namespace

void ComputeOffsetTables(FormState& state, float innerWidth, float innerHeight, int16_t sliderPosition) {
  const int16_t lastX = RoundToInt16(static_cast<double>(innerWidth) - 1.0);
  const int16_t lastY = RoundToInt16(static_cast<double>(innerHeight) - 1.0);
  state.AngleIdx = static_cast<uint8_t>(sliderPosition & 0xFF);
  const size_t k = state.AngleIdx;

  const double sinSpan = static_cast<double>(lastX) * state.SinTab[k];
  const double cosSpan = static_cast<double>(lastY) * state.CosTab[k];
  const double halfSin = sinSpan / 2.0;
  const double halfCos = cosSpan / 2.0;
  const double centre = static_cast<double>(lastY) / 1.5;

  for (int i = 0; i <= LastEntry(lastX); ++i) {
    const double f = Fraction(i, lastX);
    state.ColX[static_cast<size_t>(i)] = Round(halfSin - f * sinSpan);
    state.ColY[static_cast<size_t>(i)] = Round((halfCos - f * cosSpan) + centre);
  }
  if (lastX == lastY) {
    // A square source: each row entry is the column entry of the same index
    // by the very same operations on the very same values (RowY is ColX's
    // expression, RowX is ColY's), so it is copied, not computed again. Had
    // a column entry thrown, no row entry would be reached either way.
    for (int j = 0; j <= LastEntry(lastY); ++j) {
      state.RowY[static_cast<size_t>(j)] = state.ColX[static_cast<size_t>(j)];
      state.RowX[static_cast<size_t>(j)] = state.ColY[static_cast<size_t>(j)];
    }
    return;
  }
  for (int j = 0; j <= LastEntry(lastY); ++j) {
    const double f = Fraction(j, lastY);
    state.RowY[static_cast<size_t>(j)] = Round(halfSin - f * sinSpan);
    state.RowX[static_cast<size_t>(j)] = Round((halfCos - f * cosSpan) + centre);
  }
}
