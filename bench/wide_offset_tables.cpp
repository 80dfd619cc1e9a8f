#include "wide_remap_peer.h"

#include <algorithm>
#include <cfloat>
#include <limits>

#include "instruction_set.h"
#include "rounding.h"

namespace wide_peer {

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
//
// The wide tables of the remap the benchmarks' peer (wide_remap_peer.h),
// formed by a copy of render/offset_tables.cpp's code as it stood, rounded
// to 32 bits instead of 16; where both fit, they hold the same values.

namespace {

double Fraction(int32_t index, int32_t last) {
  return last == 0 ? 0.0 : static_cast<double>(index) / static_cast<double>(last);
}

// Nor do entries past the ends of wide tables sized for a smaller source.
int32_t LastEntry(int32_t last, size_t sinEntries, size_t cosEntries) {
  return static_cast<int32_t>(
      std::min<int64_t>({int64_t{last}, static_cast<int64_t>(sinEntries) - 1, static_cast<int64_t>(cosEntries) - 1}));
}

// The two ends of the values that round into an entry of type Entry: R of a
// value v fits when low < v < high.
template <typename Entry>
constexpr double kLow = static_cast<double>(std::numeric_limits<Entry>::min()) - 0.5;
template <typename Entry>
constexpr double kHigh = static_cast<double>(std::numeric_limits<Entry>::max()) + 0.5;

// R itself: RoundToInt16 or RoundToInt32, which throw.
template <typename Entry>
Entry RoundChecked(double value);
template <>
int32_t RoundChecked<int32_t>(double value) {
  return RoundToInt32(value);
}

// R, the same value RoundChecked gives, without a call into the maths
// library for each entry: adding and then taking away 1.5 * 2^52 rounds any
// value of magnitude below 2^51 to the nearest integer, halves to the even
// one, in the default rounding mode (the sum lies where doubles are spaced
// exactly 1 apart, and the constant is even). Values that may round outside
// the entry's type, and NaN, go to RoundChecked, which throws.
template <typename Entry>
inline Entry Round(double value) {
#if FLT_EVAL_METHOD == 0
  if (value > kLow<Entry> && value < kHigh<Entry>) {
    constexpr double kShift = 0x1.8p52;
    return static_cast<Entry>((value + kShift) - kShift);
  }
#endif
  return RoundChecked<Entry>(value);
}

// The terms of a frame, the same for the column and the row tables.
struct Spans {
  double halfSin;  // SinSpan / 2
  double sinSpan;
  double halfCos;  // CosSpan / 2
  double cosSpan;
  double centre;  // LastY / 1.5
};

// The spans of a frame for a source with these last indices, from the
// angle tables' entry k.
Spans SpansOf(int32_t lastX, int32_t lastY, const FormState& angles, size_t k) {
  const double sinSpan = static_cast<double>(lastX) * angles.SinTab[k];
  const double cosSpan = static_cast<double>(lastY) * angles.CosTab[k];
  return {.halfSin = sinSpan / 2.0,
          .sinSpan = sinSpan,
          .halfCos = cosSpan / 2.0,
          .cosSpan = cosSpan,
          .centre = static_cast<double>(lastY) / 1.5};
}

// Two tables filled side by side: ColX and ColY by column, or RowY and RowX
// by row.
template <typename Entry>
struct TablePair {
  Entry* sinTerm;  // ColX or RowY
  Entry* cosTerm;  // ColY or RowX
  int32_t last;    // LastX or LastY
  int32_t end;     // the last entry filled: `last`, or less where the tables end
};

// Entries 0 .. end, index by index: sinTerm[n] = R(halfSin - f * sinSpan),
// then cosTerm[n] = R((halfCos - f * cosSpan) + centre), f = Fraction(n,
// last).
template <typename Entry>
void FillEntries(const TablePair<Entry>& tables, const Spans& spans) {
  Entry* const sinTerm = tables.sinTerm;
  Entry* const cosTerm = tables.cosTerm;
  const int32_t last = tables.last;
  const double halfSin = spans.halfSin, sinSpan = spans.sinSpan;
  const double halfCos = spans.halfCos, cosSpan = spans.cosSpan, centre = spans.centre;
  const int32_t end = tables.end;
  int32_t n = 0;
#if RUOTA_SSE2 && FLT_EVAL_METHOD == 0
  // Two indices at a time, by the same IEEE operations on each lane (the
  // division included, since last > 0 whenever there are two entries). A
  // pair with a value that may round outside the entry's type, or NaN, is
  // done one entry at a time in the plain order below, so the one that
  // throws does so after the same entries as before.
  if (end >= 1) {
    const __m128d divisor = _mm_set1_pd(static_cast<double>(last));
    const __m128d vHalfSin = _mm_set1_pd(halfSin), vSinSpan = _mm_set1_pd(sinSpan);
    const __m128d vHalfCos = _mm_set1_pd(halfCos), vCosSpan = _mm_set1_pd(cosSpan), vCentre = _mm_set1_pd(centre);
    const __m128d low = _mm_set1_pd(kLow<Entry>), high = _mm_set1_pd(kHigh<Entry>), shift = _mm_set1_pd(0x1.8p52);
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
      sinTerm[n] = static_cast<Entry>(_mm_cvtsi128_si32(ra));
      sinTerm[n + 1] = static_cast<Entry>(_mm_cvtsi128_si32(_mm_srli_si128(ra, 4)));
      cosTerm[n] = static_cast<Entry>(_mm_cvtsi128_si32(rb));
      cosTerm[n + 1] = static_cast<Entry>(_mm_cvtsi128_si32(_mm_srli_si128(rb, 4)));
    }
  }
#endif
  for (; n <= end; ++n) {
    const double f = Fraction(n, last);
    sinTerm[n] = Round<Entry>(halfSin - f * sinSpan);
    cosTerm[n] = Round<Entry>((halfCos - f * cosSpan) + centre);
  }
}

// The row tables of a square source: each row entry is the column entry of
// the same index by the very same operations on the very same values (RowY
// is ColX's expression, RowX is ColY's), so it is copied, not computed
// again. Had a column entry thrown, no row entry would be reached either way.
template <typename Entry>
void CopyColumnsToRows(const TablePair<Entry>& columns, const TablePair<Entry>& rows) {
  std::copy(columns.sinTerm, columns.sinTerm + rows.end + 1, rows.sinTerm);
  std::copy(columns.cosTerm, columns.cosTerm + rows.end + 1, rows.cosTerm);
}

// Both pairs of tables of one frame.
template <typename Entry>
void FillTables(const TablePair<Entry>& columns, const TablePair<Entry>& rows, const Spans& spans) {
  FillEntries(columns, spans);
  if (columns.last == rows.last && columns.end >= rows.end) {
    CopyColumnsToRows(columns, rows);
  } else {
    FillEntries(rows, spans);
  }
}

}  // namespace

void ComputeWideTables(WideTables& tables, const FormState& angles, int16_t sliderPosition) {
  // The source's size is whole, so its last indices are exact: R(w - 1.0) is w - 1.
  const int32_t lastX = tables.width - 1;
  const int32_t lastY = tables.height - 1;
  tables.AngleIdx = static_cast<uint8_t>(sliderPosition & 0xFF);
  // Entries past the tables' ends do not exist: tables sized for another
  // source are filled only in part.
  const int32_t endX = LastEntry(lastX, tables.ColX.size(), tables.ColY.size());
  const int32_t endY = LastEntry(lastY, tables.RowY.size(), tables.RowX.size());
  FillTables<int32_t>({tables.ColX.data(), tables.ColY.data(), lastX, endX},
                      {tables.RowY.data(), tables.RowX.data(), lastY, endY},
                      SpansOf(lastX, lastY, angles, tables.AngleIdx));
}

}  // namespace wide_peer
