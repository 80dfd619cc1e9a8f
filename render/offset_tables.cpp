#include "offset_tables.h"

#include <algorithm>
#include <cfloat>

#include "instruction_set.h"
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

// Entries 0 .. LastEntry(last), index by index: first[n] = R(halfA - f *
// spanA), then second[n] = R((halfB - f * spanB) + centre), f = Fraction(n,
// last).
void FillEntries(int16_t* first, int16_t* second, int16_t last, double halfA, double spanA, double halfB,
                 double spanB, double centre) {
  const int end = LastEntry(last);
  int n = 0;
#if RUOTA_SSE2 && FLT_EVAL_METHOD == 0
  // Two indices at a time, by the same IEEE operations on each lane (the
  // division included, since last > 0 whenever there are two entries). A
  // pair with a value that may round outside 16 bits, or NaN, is done one
  // entry at a time in the plain order below, so the one that throws does
  // so after the same entries as before.
  if (end >= 1) {
    const __m128d divisor = _mm_set1_pd(static_cast<double>(last));
    const __m128d vHalfA = _mm_set1_pd(halfA), vSpanA = _mm_set1_pd(spanA);
    const __m128d vHalfB = _mm_set1_pd(halfB), vSpanB = _mm_set1_pd(spanB), vCentre = _mm_set1_pd(centre);
    const __m128d low = _mm_set1_pd(-32768.5), high = _mm_set1_pd(32767.5), shift = _mm_set1_pd(0x1.8p52);
    for (; n + 1 <= end; n += 2) {
      const __m128d f = _mm_div_pd(_mm_set_pd(static_cast<double>(n + 1), static_cast<double>(n)), divisor);
      const __m128d a = _mm_sub_pd(vHalfA, _mm_mul_pd(f, vSpanA));
      const __m128d b = _mm_add_pd(_mm_sub_pd(vHalfB, _mm_mul_pd(f, vSpanB)), vCentre);
      const __m128d fits = _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(a, low), _mm_cmplt_pd(a, high)),
                                      _mm_and_pd(_mm_cmpgt_pd(b, low), _mm_cmplt_pd(b, high)));
      if (_mm_movemask_pd(fits) != 3) break;
      // Integers after the shift, so the conversion is exact.
      const __m128i ra = _mm_cvtpd_epi32(_mm_sub_pd(_mm_add_pd(a, shift), shift));
      const __m128i rb = _mm_cvtpd_epi32(_mm_sub_pd(_mm_add_pd(b, shift), shift));
      first[n] = static_cast<int16_t>(_mm_cvtsi128_si32(ra));
      first[n + 1] = static_cast<int16_t>(_mm_cvtsi128_si32(_mm_srli_si128(ra, 4)));
      second[n] = static_cast<int16_t>(_mm_cvtsi128_si32(rb));
      second[n + 1] = static_cast<int16_t>(_mm_cvtsi128_si32(_mm_srli_si128(rb, 4)));
    }
  }
#endif
  for (; n <= end; ++n) {
    const double f = Fraction(n, last);
    first[n] = Round(halfA - f * spanA);
    second[n] = Round((halfB - f * spanB) + centre);
  }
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

  FillEntries(state.ColX.data(), state.ColY.data(), lastX, halfSin, sinSpan, halfCos, cosSpan, centre);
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
  FillEntries(state.RowY.data(), state.RowX.data(), lastY, halfSin, sinSpan, halfCos, cosSpan, centre);
}
