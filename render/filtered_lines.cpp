/*
 * Filters lines of four-channel pixels with 4 or 8 weighted taps, in plain C++, SSE2 and AVX2
 * variants that must agree bit for bit. LineKernelsFor hands out a constant table holding two
 * loops of one variant. Picture bytes enter through Widen or WidenColumns as 16-bit values,
 * fourLines moves four lines and writes them transposed so that the next pass again runs along
 * memory, and drawCovered sums the last pass and blends it onto the canvas. Nothing is kept
 * between calls, so bands may run on several threads as long as their outputs do not overlap.
 */
#include "filtered_lines.h"

#include <algorithm>
#include <cstring>

// Each path sums the same products in 32 bits (which they fit: at most 1.4
// x 16384 x 32767 for a line of carried values), rounds with the same
// shift and saturates the same way, so all give the same values. The SIMD
// paths sum a pixel's four channels side by side in 16-bit lanes, two taps
// at a time with pmaddwd: its pairs of lanes are a pixel's channel at taps
// k and k + 1, from two loads one pixel apart, interleaved.

namespace filtered {
namespace {

// Clamps before narrowing, as a bare cast would wrap; this matches what _mm_packs_epi32 does in
// the SIMD paths.
int16_t Saturate(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

// Needs a shift of at least 1. The right shift floors, so halves go up for negative sums too: with
// shift 8, 384 (1.5) gives 2 and -384 (-1.5) gives -1.
int32_t RoundDown(int32_t sum, int shift) { return (sum + (int32_t{1} << (shift - 1))) >> shift; }

// Taps k and k + 1 of `weights` as one 32-bit lane, as pmaddwd pairs them.
int32_t PairAt(const Weights& weights, int k) {
  // The casts to uint16_t stop a negative weight's sign bits from spilling over its partner:
  // weights -1 and 2 give 0x0002FFFF.
  return static_cast<int32_t>(static_cast<uint16_t>(weights[k]) |
                              (uint32_t{static_cast<uint16_t>(weights[k + 1])} << 16));
}

// ---- Plain C++ ----

template <int kTaps>
void FourLinesPlain(const Carried* const* in, const Weights* const* weights, Carried* out, int64_t stride,
                    int64_t count, int shift) {
  for (int j = 0; j < 4; ++j) {
    const Carried* line = in[j];
    const Weights& w = *weights[j];
    for (int64_t i = 0; i < count; ++i) {
      Carried& to = out[i * stride + j];
      for (int c = 0; c < 4; ++c) {
        int32_t sum = 0;
        // Reads up to line[count + kTaps - 2], so the caller must have pixels, repeated ones if
        // need be, past the last moved pixel.
        for (int k = 0; k < kTaps; ++k) sum += int32_t{w[k]} * line[i + k].c[c];
        to.c[c] = Saturate(RoundDown(sum, shift));
      }
    }
  }
}

// Also finishes the pixels left over by the SIMD loops, so a change to its rounding must be made
// in those loops as well.
template <int kTaps>
void DrawOneCovered(const Carried* in, uint8_t* canvas, const Weights& weights) {
  std::array<int32_t, 4> value{};
  for (int c = 0; c < 4; ++c) {
    int32_t sum = 0;
    for (int k = 0; k < kTaps; ++k) sum += int32_t{weights[k]} * in[k].c[c];
    // One shift of 20 bits takes off weight and carried bits together, so the value is rounded
    // once: 16320 under weights summing to 16384 gives exactly 255.
    value[c] = RoundDown(sum, kWeightBits + kCarriedBits);
  }
  DrawOver(canvas, Finished(value));
}

template <int kTaps>
void DrawCoveredPlain(const Carried* in, uint8_t* canvas, int64_t count, const Weights& weights) {
  for (int64_t i = 0; i < count; ++i) DrawOneCovered<kTaps>(in + i, canvas + i * 4, weights);
}

// Has static storage, which lets LineKernelsFor return a reference to it.
template <int kTaps>
constexpr LineKernels kPlain = {FourLinesPlain<kTaps>, DrawCoveredPlain<kTaps>};

#if RUOTA_SSE2

// ---- SSE2: two pixels a register ----

__m128i Load(const Carried* pixel) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel)); }

// The arithmetic shift keeps the sign of negative sums, as the scalar overload does; its count
// goes in a register because it is known only at run time.
__m128i RoundDown(__m128i sum, int shift) {
  return _mm_sra_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (shift - 1))), _mm_cvtsi32_si128(shift));
}

// The sums of moved pixels 0 and 1 (first, second), from in[k] and in[1 + k].
template <int kTaps>
__attribute__((always_inline)) inline void SumTwo(const Carried* in, const __m128i* pairs, __m128i& first,
                                                  __m128i& second) {
  first = _mm_setzero_si128();
  second = _mm_setzero_si128();
  // The last step loads up to in[kTaps], which is the last tap of moved pixel 1.
  for (int k = 0; k < kTaps; k += 2) {
    const __m128i a = Load(in + k);      // pixels k, k + 1
    const __m128i b = Load(in + k + 1);  // pixels k + 1, k + 2
    // The low halves hold pixels k and k + 1, the taps of moved pixel 0; the high halves hold k +
    // 1 and k + 2, those of moved pixel 1.
    first = _mm_add_epi32(first, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), pairs[k / 2]));
    second = _mm_add_epi32(second, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), pairs[k / 2]));
  }
}

template <int kTaps>
void FourLinesSse2(const Carried* const* in, const Weights* const* weights, Carried* out, int64_t stride,
                   int64_t count, int shift) {
  // Weight pairs are spread over registers once per line, ahead of the pixel loop, since they stay
  // the same along the whole line.
  __m128i pairs[4][kTaps / 2];
  for (int j = 0; j < 4; ++j) {
    for (int k = 0; k < kTaps; k += 2) pairs[j][k / 2] = _mm_set1_epi32(PairAt(*weights[j], k));
  }
  // There is no loop for a remainder: an odd count would write one moved pixel too many, hence the
  // header's demand for a multiple of 4.
  for (int64_t i = 0; i < count; i += 2) {
    __m128i two[4];
    for (int j = 0; j < 4; ++j) {
      __m128i first;
      __m128i second;
      SumTwo<kTaps>(in[j] + i, pairs[j], first, second);
      // Packing saturates as Saturate does and leaves pixel i in the low 64 bits, i + 1 in the
      // high 64.
      two[j] = _mm_packs_epi32(RoundDown(first, shift), RoundDown(second, shift));
    }
    Carried* at = out + i * stride;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi64(two[0], two[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 2), _mm_unpacklo_epi64(two[2], two[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + stride), _mm_unpackhi_epi64(two[0], two[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + stride + 2), _mm_unpackhi_epi64(two[2], two[3]));
  }
}

// Two finished pixels, 16 bits a channel, drawn over the two canvas pixels
// at `to`: alpha cut to 0..255, each colour to 0..alpha, and (under x (255
// - alpha) + 128) / 255 rounded as Div255, added.
__attribute__((always_inline)) inline void DrawTwo(__m128i value, uint8_t* to) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i most = _mm_set1_epi16(255);
  // The two shuffles copy lane 3 of each pixel, its alpha, over that pixel's four lanes.
  const __m128i alpha =
      _mm_min_epi16(_mm_max_epi16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(value, 0xFF), 0xFF), zero), most);
  const __m128i over = _mm_min_epi16(_mm_max_epi16(value, zero), alpha);
  const __m128i under = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(to));
  // Unsigned 16 bits suffice: 255 x 255 + 128 is 65153, and adding its own upper byte, 254, gives
  // 65407. The shifts below must therefore be logical ones. Under 200 with alpha 100: 31000, then
  // 31128, plus 121 is 31249, and shifted down 122.
  const __m128i kept = _mm_mullo_epi16(_mm_unpacklo_epi8(under, zero), _mm_sub_epi16(most, alpha));
  const __m128i rounded = _mm_add_epi16(kept, _mm_set1_epi16(128));
  const __m128i shown = _mm_srli_epi16(_mm_add_epi16(rounded, _mm_srli_epi16(rounded, 8)), 8);
  // No channel passes 255 here, as `over` is at most alpha and `shown` at most 255 - alpha.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(_mm_add_epi16(over, shown), zero));
}

template <int kTaps>
void DrawCoveredSse2(const Carried* in, uint8_t* canvas, int64_t count, const Weights& weights) {
  constexpr int kShift = kWeightBits + kCarriedBits;
  __m128i pairs[kTaps / 2];
  for (int k = 0; k < kTaps; k += 2) pairs[k / 2] = _mm_set1_epi32(PairAt(weights, k));
  int64_t i = 0;
  // Stops short of an odd last pixel, because DrawTwo would also rewrite the canvas pixel after
  // it.
  for (; i + 2 <= count; i += 2) {
    __m128i first;
    __m128i second;
    SumTwo<kTaps>(in + i, pairs, first, second);
    DrawTwo(_mm_packs_epi32(RoundDown(first, kShift), RoundDown(second, kShift)), canvas + i * 4);
  }
  for (; i < count; ++i) DrawOneCovered<kTaps>(in + i, canvas + i * 4, weights);
}

template <int kTaps>
constexpr LineKernels kSse2 = {FourLinesSse2<kTaps>, DrawCoveredSse2<kTaps>};

#endif

#if RUOTA_AVX2

// ---- AVX2: four pixels a register, two in each half ----

RUOTA_AVX2_INLINE __m256i Load4(const Carried* pixel) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixel));
}

RUOTA_AVX2_INLINE __m256i RoundDown4(__m256i sum, int shift) {
  return _mm256_sra_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(1 << (shift - 1))), _mm_cvtsi32_si128(shift));
}

// The sums of moved pixels 0 and 2 (first: one in each half) and 1 and 3
// (second), from in[k] on.
template <int kTaps>
RUOTA_AVX2_INLINE void SumFour(const Carried* in, const __m256i* pairs, __m256i& first, __m256i& second) {
  first = _mm256_setzero_si256();
  second = _mm256_setzero_si256();
  // The last step loads up to in[kTaps + 2], the last tap of moved pixel 3.
  for (int k = 0; k < kTaps; k += 2) {
    const __m256i a = Load4(in + k);      // pixels k, k + 1 | k + 2, k + 3
    const __m256i b = Load4(in + k + 1);  // pixels k + 1, k + 2 | k + 3, k + 4
    // AVX2 unpacks within each 128-bit half, which is why pixels 0 and 2 come out together, not 0
    // and 1.
    first = _mm256_add_epi32(first, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), pairs[k / 2]));
    second = _mm256_add_epi32(second, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), pairs[k / 2]));
  }
}

template <int kTaps>
RUOTA_AVX2_FUNCTION void FourLinesAvx2(const Carried* const* in, const Weights* const* weights, Carried* out,
                                       int64_t stride, int64_t count, int shift) {
  __m256i pairs[4][kTaps / 2];
  for (int j = 0; j < 4; ++j) {
    for (int k = 0; k < kTaps; k += 2) pairs[j][k / 2] = _mm256_set1_epi32(PairAt(*weights[j], k));
  }
  // As in the SSE2 loop, no remainder is handled: a count of 6 would write 8 moved pixels.
  for (int64_t i = 0; i < count; i += 4) {
    __m256i four[4];  // pixels i, i + 1 | i + 2, i + 3 of line j
    for (int j = 0; j < 4; ++j) {
      __m256i first;
      __m256i second;
      SumFour<kTaps>(in[j] + i, pairs[j], first, second);
      // Packing also works by halves, so it puts the pixels back in order: 0, 1 in the low half
      // and 2, 3 in the high one.
      four[j] = _mm256_packs_epi32(RoundDown4(first, shift), RoundDown4(second, shift));
    }
    // Transposed: pixel i + n of the four lines side by side.
    const __m256i even01 = _mm256_unpacklo_epi64(four[0], four[1]);  // i | i + 2
    const __m256i odd01 = _mm256_unpackhi_epi64(four[0], four[1]);   // i + 1 | i + 3
    const __m256i even23 = _mm256_unpacklo_epi64(four[2], four[3]);
    const __m256i odd23 = _mm256_unpackhi_epi64(four[2], four[3]);
    Carried* at = out + i * stride;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_permute2x128_si256(even01, even23, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + stride), _mm256_permute2x128_si256(odd01, odd23, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 2 * stride), _mm256_permute2x128_si256(even01, even23, 0x31));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 3 * stride), _mm256_permute2x128_si256(odd01, odd23, 0x31));
  }
}

template <int kTaps>
RUOTA_AVX2_FUNCTION void DrawCoveredAvx2(const Carried* in, uint8_t* canvas, int64_t count, const Weights& weights) {
  constexpr int kShift = kWeightBits + kCarriedBits;
  __m256i pairs[kTaps / 2];
  for (int k = 0; k < kTaps; k += 2) pairs[k / 2] = _mm256_set1_epi32(PairAt(weights, k));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i most = _mm256_set1_epi16(255);
  int64_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m256i first;
    __m256i second;
    SumFour<kTaps>(in + i, pairs, first, second);
    const __m256i value = _mm256_packs_epi32(RoundDown4(first, kShift), RoundDown4(second, kShift));
    const __m256i alpha =
        _mm256_min_epi16(_mm256_max_epi16(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(value, 0xFF), 0xFF), zero),
                         most);
    const __m256i over = _mm256_min_epi16(_mm256_max_epi16(value, zero), alpha);
    uint8_t* to = canvas + i * 4;
    // This widening runs across both halves in order, so canvas pixels 0, 1 | 2, 3 line up with
    // those of `value`.
    const __m256i under = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(to)));
    const __m256i kept = _mm256_mullo_epi16(under, _mm256_sub_epi16(most, alpha));
    const __m256i rounded = _mm256_add_epi16(kept, _mm256_set1_epi16(128));
    const __m256i shown = _mm256_srli_epi16(_mm256_add_epi16(rounded, _mm256_srli_epi16(rounded, 8)), 8);
    const __m256i drawn = _mm256_packus_epi16(_mm256_add_epi16(over, shown), zero);  // pixels 0, 1 | 2, 3
    // Packing left the pixels in 64-bit quarters 0 and 2, with zeros between; 0x08 brings these
    // two together in the low half.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(drawn, 0x08)));
  }
  // At most three pixels remain: a count of 7 draws four above and three here.
  for (; i < count; ++i) DrawOneCovered<kTaps>(in + i, canvas + i * 4, weights);
}

template <int kTaps>
constexpr LineKernels kAvx2 = {FourLinesAvx2<kTaps>, DrawCoveredAvx2<kTaps>};

#endif

}  // namespace

// Alpha is cut first because it bounds the colours: {300, -5, 90, 200} becomes {200, 0, 90, 200},
// packed as 0xC85A00C8.
uint32_t Finished(const std::array<int32_t, 4>& value) {
  const auto alpha = static_cast<uint32_t>(std::clamp<int32_t>(value[3], 0, 255));
  uint32_t pixel = alpha << 24;
  for (int c = 0; c < 3; ++c) {
    pixel |= static_cast<uint32_t>(std::clamp<int32_t>(value[c], 0, static_cast<int32_t>(alpha))) << (8 * c);
  }
  return pixel;
}

void DrawOver(uint8_t* canvas, uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  // A shortcut only: the blend with alpha 0 and colours 0 would give back the canvas pixel, just
  // as the SIMD loops do without a branch.
  if (alpha == 0) return;
  if (alpha != 255) {
    uint32_t under = 0;
    std::memcpy(&under, canvas, sizeof under);
    uint32_t over = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      // Alpha goes through the same formula as the colours, so an opaque canvas stays opaque:
      // alpha 128 over 255 keeps 127, and the sum is 255.
      const uint32_t kept = ((under >> shift) & 0xFF) * (255 - alpha) + 128;
      const uint32_t sum = ((pixel >> shift) & 0xFF) + ((kept + (kept >> 8)) >> 8);
      // QuarterTurn passes picture pixels straight in, so a colour may exceed its alpha; without
      // the cut, its sum could carry into the next channel.
      over |= std::min<uint32_t>(sum, 255) << shift;
    }
    pixel = over;
  }
  std::memcpy(canvas, &pixel, sizeof pixel);
}

const LineKernels& LineKernelsFor(TurnPath path, int taps) {
  const bool four = taps == 4;
#if RUOTA_AVX2
  if (path == TurnPath::kAvx2) return four ? kAvx2<4> : kAvx2<8>;
#endif
#if RUOTA_SSE2
  if (path == TurnPath::kSse2) return four ? kSse2<4> : kSse2<8>;
#endif
  (void)path;
  // Also reached when the path asked for was not compiled in. Any `taps` other than 4 gets the
  // 8-tap loops.
  return four ? kPlain<4> : kPlain<8>;
}

// Values stay 0..255 here; the first pass adds the carried bits by shifting only 8 down instead of
// 14, so that 255 x 16384 becomes 16320.
void Widen(TurnPath path, const uint8_t* in, Carried* out, int64_t count, bool backwards) {
  int64_t i = 0;
#if RUOTA_SSE2
  if (path != TurnPath::kPlain) {
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
      // Backwards, `in` is the highest pixel, so the load starts at the lowest of the four: for i
      // = 4 at in - 28, holding pixels 7, 6, 5, 4, which the shuffle then reverses.
      __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(backwards ? in - 4 * i - 12 : in + 4 * i));
      if (backwards) four = _mm_shuffle_epi32(four, 0x1B);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(four, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 2), _mm_unpackhi_epi8(four, zero));
    }
  }
#else
  (void)path;
#endif
  // Takes the last one to three pixels after the SIMD loop, or all of them on the plain path.
  for (; i < count; ++i) {
    const uint8_t* pixel = backwards ? in - 4 * i : in + 4 * i;
    for (int c = 0; c < 4; ++c) out[i].c[c] = pixel[c];
  }
}

void WidenColumns(TurnPath path, const uint8_t* in, int64_t step, Carried* const* lines, int64_t columns,
                  int64_t count) {
#if RUOTA_SSE2
  if (path != TurnPath::kPlain) {
    const __m128i zero = _mm_setzero_si128();
    for (int64_t i = 0; i < count; ++i, in += step) {
      // Reads and writes four columns at a time with no remainder loop, so `columns` must be a
      // multiple of 4. `step` may be negative, for columns read upwards.
      for (int64_t c = 0; c < columns; c += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * c));
        const __m128i low = _mm_unpacklo_epi8(four, zero);
        const __m128i high = _mm_unpackhi_epi8(four, zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(lines[c] + i), low);
        // _mm_storel_epi64 stores only the low 64 bits, one pixel, so the upper pixel is moved
        // down first.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(lines[c + 1] + i), _mm_unpackhi_epi64(low, low));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(lines[c + 2] + i), high);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(lines[c + 3] + i), _mm_unpackhi_epi64(high, high));
      }
    }
    // All rows are done and `in` has moved past them, so the plain loop must not run as well.
    return;
  }
#else
  (void)path;
#endif
  for (int64_t i = 0; i < count; ++i, in += step) {
    for (int64_t c = 0; c < columns; ++c) {
      for (int k = 0; k < 4; ++k) lines[c][i].c[k] = in[4 * c + k];
    }
  }
}

}  // namespace filtered
