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

// The terms of a frame, the same for the column and the row tables.
struct Spans {
  double halfSin;  // SinSpan / 2
  double sinSpan;
  double halfCos;  // CosSpan / 2
  double cosSpan;
  double centre;  // LastY / 1.5
};

// Two tables filled side by side: ColX and ColY by column, or RowY and RowX
// by row.
struct TablePair {
  int16_t* sinTerm;  // ColX or RowY
  int16_t* cosTerm;  // ColY or RowX
  int16_t last;      // LastX or LastY
};

// Entries 0 .. LastEntry(last), index by index: sinTerm[n] = R(halfSin - f
// * sinSpan), then cosTerm[n] = R((halfCos - f * cosSpan) + centre), f =
// Fraction(n, last).
void FillEntries(const TablePair& tables, const Spans& spans) {
  int16_t* const sinTerm = tables.sinTerm;
  int16_t* const cosTerm = tables.cosTerm;
  const int16_t last = tables.last;
  const double halfSin = spans.halfSin, sinSpan = spans.sinSpan;
  const double halfCos = spans.halfCos, cosSpan = spans.cosSpan, centre = spans.centre;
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
    const __m128d vHalfSin = _mm_set1_pd(halfSin), vSinSpan = _mm_set1_pd(sinSpan);
    const __m128d vHalfCos = _mm_set1_pd(halfCos), vCosSpan = _mm_set1_pd(cosSpan), vCentre = _mm_set1_pd(centre);
    const __m128d low = _mm_set1_pd(-32768.5), high = _mm_set1_pd(32767.5), shift = _mm_set1_pd(0x1.8p52);
    for (; n + 1 <= end; n += 2) {
      const __m128d f = _mm_div_pd(_mm_set_pd(static_cast<double>(n + 1), static_cast<double>(n)), divisor);
      const __m128d a = _mm_sub_pd(vHalfSin, _mm_mul_pd(f, vSinSpan));
      const __m128d b = _mm_add_pd(_mm_sub_pd(vHalfCos, _mm_mul_pd(f, vCosSpan)), vCentre);
      const __m128d fits = _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(a, low), _mm_cmplt_pd(a, high)),
                                      _mm_and_pd(_mm_cmpgt_pd(b, low), _mm_cmplt_pd(b, high)));
      if (_mm_movemask_pd(fits) != 3) break;
      // Integers after the shift, so the conversion is exact.
      const __m128i ra = _mm_cvtpd_epi32(_mm_sub_pd(_mm_add_pd(a, shift), shift));
      const __m128i rb = _mm_cvtpd_epi32(_mm_sub_pd(_mm_add_pd(b, shift), shift));
      sinTerm[n] = static_cast<int16_t>(_mm_cvtsi128_si32(ra));
      sinTerm[n + 1] = static_cast<int16_t>(_mm_cvtsi128_si32(_mm_srli_si128(ra, 4)));
      cosTerm[n] = static_cast<int16_t>(_mm_cvtsi128_si32(rb));
      cosTerm[n + 1] = static_cast<int16_t>(_mm_cvtsi128_si32(_mm_srli_si128(rb, 4)));
    }
  }
#endif
  for (; n <= end; ++n) {
    const double f = Fraction(n, last);
    sinTerm[n] = Round(halfSin - f * sinSpan);
    cosTerm[n] = Round((halfCos - f * cosSpan) + centre);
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
  const Spans spans{.halfSin = sinSpan / 2.0,
                    .sinSpan = sinSpan,
                    .halfCos = cosSpan / 2.0,
                    .cosSpan = cosSpan,
                    .centre = static_cast<double>(lastY) / 1.5};

  FillEntries({.sinTerm = state.ColX.data(), .cosTerm = state.ColY.data(), .last = lastX}, spans);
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
  FillEntries({.sinTerm = state.RowY.data(), .cosTerm = state.RowX.data(), .last = lastY}, spans);
}
