#include "offset_tables.h"

#include <algorithm>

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
    state.ColX[static_cast<size_t>(i)] = RoundToInt16(halfSin - f * sinSpan);
    state.ColY[static_cast<size_t>(i)] = RoundToInt16((halfCos - f * cosSpan) + centre);
  }
  for (int j = 0; j <= LastEntry(lastY); ++j) {
    const double f = Fraction(j, lastY);
    state.RowY[static_cast<size_t>(j)] = RoundToInt16(halfSin - f * sinSpan);
    state.RowX[static_cast<size_t>(j)] = RoundToInt16((halfCos - f * cosSpan) + centre);
  }
}
