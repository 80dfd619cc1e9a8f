/*
 * Filters lines of 32-bit pixels with four weights, draws the results over a canvas, and copies
 * canvas or picture pixels into lines by column or in reverse. ByteKernelsFor turns a TurnPath
 * into a table of three functions: one filters four lines and writes them transposed, one filters
 * a single line in order, one draws a finished line. The wide loops work in blocks of four or
 * eight pixels; the single-line, drawing and copying ones hand the remainder to the one-pixel
 * code, while the four-line ones round up to a whole block. The functions keep no state between
 * calls, so what they touch is decided by the pointers and counts passed in.
 */
#include <algorithm>
#include <cstring>

#include "filtered_lines.h"

// The moving turn's loops, on pixels of 8 bits a channel with weights in
// 1/64. Every path sums the same products exactly (at most 255 x 88 in a
// channel: the weights' magnitudes sum to at most 1.375), rounds them the
// same way and cuts them to 0..255, so all give the same bytes. AVX2
// multiplies the bytes by the weights with pmaddubsw, two taps a
// channel at a time, its pairs of bytes a pixel's channel at taps k and
// k + 1 from two loads one pixel apart, interleaved; SSE2, which has no
// multiply of bytes, widens them to 16 bits for pmaddwd.

namespace filtered {
namespace {

// The vector code takes the taps as two pairs, 0 with 1 and 2 with 3, and MoveEight and the
// single-line loops write both pairs out by hand, so another number of taps needs changes there
// too.
constexpr int kTaps = 4;

// Channel 0 is the lowest byte and channel 3 the highest, which CutToAlpha takes as the alpha.
uint32_t Channel(uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xFF; }

// Reads in[0] to in[3], so a line of `count` results needs count + 3 readable pixels.
uint32_t MovedPixel(const uint32_t* in, const Weights& weights) {
  uint32_t pixel = 0;
  for (int c = 0; c < 4; ++c) {
    int32_t sum = 0;
    for (int k = 0; k < kTaps; ++k) sum += int32_t{weights[k]} * static_cast<int32_t>(Channel(in[k], c));
    // Negative weights can push a sum outside the byte range on either side, hence the clamp. A
    // sum of -100 gives (-100 + 32) >> 6 = -2 and becomes 0; the largest, 22440, gives 351 and
    // becomes 255.
    const int32_t value = (sum + (1 << (kByteWeightBits - 1))) >> kByteWeightBits;
    pixel |= static_cast<uint32_t>(std::clamp(value, 0, 255)) << (8 * c);
  }
  return pixel;
}

// Each colour cut to the pixel's alpha.
uint32_t CutToAlpha(uint32_t pixel) {
  // The channels are rounded and clamped separately, so a colour can come out above its alpha,
  // which a source-over of colours already multiplied by alpha cannot take. 0x80FF4020 becomes
  // 0x80804020: only the 0xFF exceeds 0x80.
  const uint32_t alpha = pixel >> 24;
  uint32_t cut = alpha << 24;
  for (int c = 0; c < 3; ++c) cut |= std::min(Channel(pixel, c), alpha) << (8 * c);
  return cut;
}

// ---- Plain C++ ----

void FourLinesPlain(const uint32_t* const* in, const Weights* const* weights, uint32_t* out, int64_t stride,
                    int64_t count) {
  for (int j = 0; j < 4; ++j) {
    // The lines come out transposed: pixel i of line j lands in row i, column j, with `stride`
    // counted in pixels, not bytes.
    for (int64_t i = 0; i < count; ++i) out[i * stride + j] = MovedPixel(in[j] + i, *weights[j]);
  }
}

void LinePlain(const uint32_t* in, uint32_t* out, int64_t count, const Weights& weights) {
  for (int64_t i = 0; i < count; ++i) out[i] = MovedPixel(in + i, weights);
}

void DrawOverPlain(const uint32_t* colours, uint8_t* canvas, int64_t count) {
  for (int64_t i = 0; i < count; ++i) DrawOver(canvas + i * 4, CutToAlpha(colours[i]));
}

// The entries are given by position, so the three tables must keep the same order as the fields of
// ByteKernels.
constexpr ByteKernels kPlain = {FourLinesPlain, LinePlain, DrawOverPlain};

#if RUOTA_SSE2

// ---- SSE2: four pixels a register, widened to 16 bits two by two ----

__m128i Load(const uint32_t* pixel) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel)); }

// Taps k and k + 1 as one 32-bit lane of 16-bit weights, for pmaddwd.
__m128i Pair16(const Weights& weights, int k) {
  // Each weight goes through uint16_t first, or the sign bits of a negative weight k would
  // overwrite weight k + 1. Weights -4 and 60 give 0x003CFFFC.
  return _mm_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(weights[k]) |
                                             (uint32_t{static_cast<uint16_t>(weights[k + 1])} << 16)));
}

// Moved pixels 0..3 of a line, from in[0] to in[6].
__attribute__((always_inline)) inline __m128i MoveFour(const uint32_t* in, const __m128i* pairs) {
  const __m128i zero = _mm_setzero_si128();
  __m128i sums[4] = {zero, zero, zero, zero};  // pixel n's four channels in 32 bits
  for (int k = 0; k < kTaps; k += 2) {
    // The two loads are one pixel apart, so after interleaving, each 32-bit lane holds one channel
    // at taps k and k + 1, and pmaddwd yields that channel's two products already added.
    const __m128i a = Load(in + k);
    const __m128i b = Load(in + k + 1);
    const __m128i aLow = _mm_unpacklo_epi8(a, zero);
    const __m128i aHigh = _mm_unpackhi_epi8(a, zero);
    const __m128i bLow = _mm_unpacklo_epi8(b, zero);
    const __m128i bHigh = _mm_unpackhi_epi8(b, zero);
    const __m128i w = pairs[k / 2];
    sums[0] = _mm_add_epi32(sums[0], _mm_madd_epi16(_mm_unpacklo_epi16(aLow, bLow), w));
    sums[1] = _mm_add_epi32(sums[1], _mm_madd_epi16(_mm_unpackhi_epi16(aLow, bLow), w));
    sums[2] = _mm_add_epi32(sums[2], _mm_madd_epi16(_mm_unpacklo_epi16(aHigh, bHigh), w));
    sums[3] = _mm_add_epi32(sums[3], _mm_madd_epi16(_mm_unpackhi_epi16(aHigh, bHigh), w));
  }
  const __m128i half = _mm_set1_epi16(1 << (kByteWeightBits - 1));
  // The narrowing to 16 bits loses nothing, since a sum plus the half is at most 22472. The shift
  // must be the arithmetic one to keep negative sums negative; the final unsigned pack then does
  // the clamp to 0..255.
  const __m128i low = _mm_srai_epi16(_mm_add_epi16(_mm_packs_epi32(sums[0], sums[1]), half), kByteWeightBits);
  const __m128i high = _mm_srai_epi16(_mm_add_epi16(_mm_packs_epi32(sums[2], sums[3]), half), kByteWeightBits);
  return _mm_packus_epi16(low, high);
}

// Works in whole blocks of four with no single-pixel tail. A count of 6 writes 8 rows and reads
// each line up to in[10], so the caller needs a multiple of four or room for the rounded-up count
// in both input and output.
void FourLinesSse2(const uint32_t* const* in, const Weights* const* weights, uint32_t* out, int64_t stride,
                   int64_t count) {
  __m128i pairs[4][kTaps / 2];
  for (int j = 0; j < 4; ++j) {
    for (int k = 0; k < kTaps; k += 2) pairs[j][k / 2] = Pair16(*weights[j], k);
  }
  for (int64_t i = 0; i < count; i += 4) {
    __m128i four[4];
    for (int j = 0; j < 4; ++j) four[j] = MoveFour(in[j] + i, pairs[j]);
    const __m128i t0 = _mm_unpacklo_epi32(four[0], four[1]);  // pixels 0, 1 of lines 0 and 1
    const __m128i t1 = _mm_unpackhi_epi32(four[0], four[1]);  // pixels 2, 3
    const __m128i t2 = _mm_unpacklo_epi32(four[2], four[3]);
    const __m128i t3 = _mm_unpackhi_epi32(four[2], four[3]);
    uint32_t* at = out + i * stride;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi64(t0, t2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + stride), _mm_unpackhi_epi64(t0, t2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 2 * stride), _mm_unpacklo_epi64(t1, t3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 3 * stride), _mm_unpackhi_epi64(t1, t3));
  }
}

void LineSse2(const uint32_t* in, uint32_t* out, int64_t count, const Weights& weights) {
  const __m128i pairs[2] = {Pair16(weights, 0), Pair16(weights, 2)};
  int64_t i = 0;
  // The last full block reads up to in[count + 2], the same last pixel the one-pixel loop would
  // read, so the wide loop asks for no extra input.
  for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), MoveFour(in + i, pairs));
  for (; i < count; ++i) out[i] = MovedPixel(in + i, weights);
}

// Four pixels, each colour cut to its alpha, drawn source-over onto the
// canvas pixels at `to`: (under x (255 - alpha) + 128) / 255 rounded as
// DrawOver's, added with saturation.
__attribute__((always_inline)) inline void DrawFour(__m128i pixels, uint8_t* to) {
  // Copies the alpha into all four bytes of its pixel, 0x80 to 0x8080 to 0x80808080, so that one
  // byte-wise minimum cuts the three colours and leaves the alpha as it is.
  __m128i alpha = _mm_srli_epi32(pixels, 24);
  alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
  alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
  const __m128i over = _mm_min_epu8(pixels, alpha);
  const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
  // With four opaque pixels nothing of the canvas remains, so it is not even read. The general
  // path below would store the same bytes, as its canvas share comes to 0.
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(alpha, opaque)) == 0xFFFF) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), over);
    return;
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i rest = _mm_xor_si128(alpha, opaque);  // 255 - alpha
  const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
  const __m128i round = _mm_set1_epi16(128);
  // Divides by 255 without a division: with x = product + 128, the result is (x + (x >> 8)) >> 8.
  // Canvas 200 under alpha 128 gives 200 x 127 + 128 = 25528, plus 99 is 25627, and >> 8 gives
  // 100. The largest value on the way is 65153 + 254 = 65407, which fits 16 bits only as unsigned,
  // so the shifts must be logical ones.
  __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi8(rest, zero)), round);
  __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi8(rest, zero)), round);
  low = _mm_srli_epi16(_mm_add_epi16(low, _mm_srli_epi16(low, 8)), 8);
  high = _mm_srli_epi16(_mm_add_epi16(high, _mm_srli_epi16(high, 8)), 8);
  // The colour is at most alpha and the canvas share at most 255 - alpha, so the sum stays within
  // 255 as long as the cut above is kept.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_adds_epu8(over, _mm_packus_epi16(low, high)));
}

void DrawOverSse2(const uint32_t* colours, uint8_t* canvas, int64_t count) {
  int64_t i = 0;
  for (; i + 4 <= count; i += 4) DrawFour(Load(colours + i), canvas + i * 4);
  // The last one to three pixels need the explicit CutToAlpha, which DrawFour does for itself.
  for (; i < count; ++i) DrawOver(canvas + i * 4, CutToAlpha(colours[i]));
}

constexpr ByteKernels kSse2 = {FourLinesSse2, LineSse2, DrawOverSse2};

#endif

#if RUOTA_AVX2

// ---- AVX2: eight pixels a register, four in each half ----

RUOTA_AVX2_INLINE __m256i Load8(const uint32_t* pixel) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixel));
}

// Taps k and k + 1 as a pair of signed bytes in each 16-bit lane, for
// pmaddubsw.
RUOTA_AVX2_INLINE __m256i Pair8(const Weights& weights, int k) {
  // Weight k sits in the low byte because the interleave puts the pixel of tap k first. The casts
  // to uint8_t keep a negative weight from spilling into its neighbour: -4 and 60 give 0x3CFC.
  return _mm256_set1_epi16(static_cast<int16_t>(static_cast<uint8_t>(weights[k]) |
                                                (static_cast<uint8_t>(weights[k + 1]) << 8)));
}

// Moved pixels 0..7 of a line, from in[0] to in[10].
RUOTA_AVX2_INLINE __m256i MoveEight(const uint32_t* in, __m256i taps01, __m256i taps23) {
  // The order of operands matters to pmaddubsw: the first is read as unsigned bytes (pixels), the
  // second as signed (weights). It saturates at 16 bits, but no partial sum exceeds 22440 in
  // magnitude, so neither it nor the additions lose anything.
  const __m256i a = Load8(in);
  const __m256i b = Load8(in + 1);
  const __m256i c = Load8(in + 2);
  const __m256i d = Load8(in + 3);
  // Pixels 0, 1 | 4, 5 from the low bytes of each half, 2, 3 | 6, 7 from
  // the high ones.
  __m256i low = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), taps01),
                                 _mm256_maddubs_epi16(_mm256_unpacklo_epi8(c, d), taps23));
  __m256i high = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), taps01),
                                  _mm256_maddubs_epi16(_mm256_unpackhi_epi8(c, d), taps23));
  // (sum + 32) >> 6, as pmulhrsw by 512 rounds it.
  const __m256i scale = _mm256_set1_epi16(1 << (15 - kByteWeightBits));
  low = _mm256_mulhrs_epi16(low, scale);
  high = _mm256_mulhrs_epi16(high, scale);
  // Unpacking and packing both work within each 128-bit half, so the pack undoes the split and the
  // pixels are in order 0 to 7 again with no permute.
  return _mm256_packus_epi16(low, high);
}

// Rounds the count up to a multiple of eight: a count of 10 writes 16 rows and reads each line up
// to in[18]. Input and output must have that room.
RUOTA_AVX2_FUNCTION void FourLinesAvx2(const uint32_t* const* in, const Weights* const* weights, uint32_t* out,
                                       int64_t stride, int64_t count) {
  __m256i taps[4][2];
  for (int j = 0; j < 4; ++j) {
    taps[j][0] = Pair8(*weights[j], 0);
    taps[j][1] = Pair8(*weights[j], 2);
  }
  const uint32_t* lines[4] = {in[0], in[1], in[2], in[3]};
  for (int64_t i = 0; i < count; i += 8) {
    const __m256i l0 = MoveEight(lines[0] + i, taps[0][0], taps[0][1]);
    const __m256i l1 = MoveEight(lines[1] + i, taps[1][0], taps[1][1]);
    const __m256i l2 = MoveEight(lines[2] + i, taps[2][0], taps[2][1]);
    const __m256i l3 = MoveEight(lines[3] + i, taps[3][0], taps[3][1]);
    // Transposed: pixel n of the four lines side by side, n and n + 4 in
    // the two halves.
    const __m256i t0 = _mm256_unpacklo_epi32(l0, l1);  // 0, 1 | 4, 5 of lines 0 and 1
    const __m256i t1 = _mm256_unpackhi_epi32(l0, l1);  // 2, 3 | 6, 7
    const __m256i t2 = _mm256_unpacklo_epi32(l2, l3);
    const __m256i t3 = _mm256_unpackhi_epi32(l2, l3);
    const __m256i p0 = _mm256_unpacklo_epi64(t0, t2);
    const __m256i p1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i p2 = _mm256_unpacklo_epi64(t1, t3);
    const __m256i p3 = _mm256_unpackhi_epi64(t1, t3);
    uint32_t* at = out + i * stride;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(p0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + stride), _mm256_castsi256_si128(p1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 2 * stride), _mm256_castsi256_si128(p2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 3 * stride), _mm256_castsi256_si128(p3));
    // The upper halves hold pixels 4 to 7, so they go four rows below their lower halves.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4 * stride), _mm256_extracti128_si256(p0, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 5 * stride), _mm256_extracti128_si256(p1, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 6 * stride), _mm256_extracti128_si256(p2, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 7 * stride), _mm256_extracti128_si256(p3, 1));
  }
}

RUOTA_AVX2_FUNCTION void LineAvx2(const uint32_t* in, uint32_t* out, int64_t count, const Weights& weights) {
  const __m256i taps01 = Pair8(weights, 0);
  const __m256i taps23 = Pair8(weights, 2);
  int64_t i = 0;
  // A full block reads as far as in[i + 10], which is at most in[count + 2], as far as the
  // one-pixel loop goes.
  for (; i + 8 <= count; i += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), MoveEight(in + i, taps01, taps23));
  }
  for (; i < count; ++i) out[i] = MovedPixel(in + i, weights);
}

RUOTA_AVX2_FUNCTION void DrawOverAvx2(const uint32_t* colours, uint8_t* canvas, int64_t count) {
  // The byte shuffle picks within each 128-bit half, so the same sixteen indices appear twice.
  // Bytes 3, 7, 11 and 15 are the alphas, each spread over its own pixel.
  const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7, 7,
                                          11, 11, 11, 11, 15, 15, 15, 15);
  const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xFF));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i round = _mm256_set1_epi16(128);
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i pixels = Load8(colours + i);
    const __m256i alpha = _mm256_shuffle_epi8(pixels, alphas);
    const __m256i over = _mm256_min_epu8(pixels, alpha);
    auto* to = reinterpret_cast<__m256i*>(canvas + i * 4);
    // The mask has one bit for each of the 32 bytes, so all set reads as -1 in an int.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(alpha, opaque)) == -1) {
      _mm256_storeu_si256(to, over);
      continue;
    }
    const __m256i rest = _mm256_xor_si256(alpha, opaque);  // 255 - alpha
    const __m256i under = _mm256_loadu_si256(to);
    // The same division by 255 as in DrawFour, with the same need for logical shifts; the pack at
    // the end restores the pixel order within each half.
    __m256i low = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_unpacklo_epi8(under, zero), _mm256_unpacklo_epi8(rest, zero)), round);
    __m256i high = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_unpackhi_epi8(under, zero), _mm256_unpackhi_epi8(rest, zero)), round);
    low = _mm256_srli_epi16(_mm256_add_epi16(low, _mm256_srli_epi16(low, 8)), 8);
    high = _mm256_srli_epi16(_mm256_add_epi16(high, _mm256_srli_epi16(high, 8)), 8);
    _mm256_storeu_si256(to, _mm256_adds_epu8(over, _mm256_packus_epi16(low, high)));
  }
  for (; i < count; ++i) DrawOver(canvas + i * 4, CutToAlpha(colours[i]));
}

constexpr ByteKernels kAvx2 = {FourLinesAvx2, LineAvx2, DrawOverAvx2};

#endif

}  // namespace

// The tables last for the whole program, so the reference may be kept. The processor is not asked
// here: the caller must choose a path it can run. A path that was not built in gets the plain
// table, even kAvx2 where the SSE2 one exists.
const ByteKernels& ByteKernelsFor(TurnPath path) {
#if RUOTA_AVX2
  if (path == TurnPath::kAvx2) return kAvx2;
#endif
#if RUOTA_SSE2
  if (path == TurnPath::kSse2) return kSse2;
#endif
  (void)path;
  return kPlain;
}

// Pixel c of row i goes to lines[c][i]. `step` is the distance between rows in bytes, while
// `columns` and `count` are in pixels and rows.
void CopyColumns(TurnPath path, const uint8_t* in, int64_t step, uint32_t* const* lines, int64_t columns,
                 int64_t count) {
  int64_t i = 0;
#if RUOTA_SSE2
  // The AVX2 path takes this loop too.
  if (path != TurnPath::kPlain) {
    // Four rows at a time, four columns of them at a time, transposed.
    for (; i + 4 <= count; i += 4, in += 4 * step) {
      // Columns go in fours with no remainder loop, so `columns` must be a multiple of four here:
      // with 6, the second round would read 8 pixels of each row and use lines[6] and lines[7].
      for (int64_t c = 0; c < columns; c += 4) {
        const uint8_t* at = in + 4 * c;
        const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + step));
        const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2 * step));
        const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 3 * step));
        const __m128i t0 = _mm_unpacklo_epi32(r0, r1);  // pixels 0, 1 of rows 0 and 1
        const __m128i t1 = _mm_unpackhi_epi32(r0, r1);  // pixels 2, 3
        const __m128i t2 = _mm_unpacklo_epi32(r2, r3);
        const __m128i t3 = _mm_unpackhi_epi32(r2, r3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lines[c] + i), _mm_unpacklo_epi64(t0, t2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lines[c + 1] + i), _mm_unpackhi_epi64(t0, t2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lines[c + 2] + i), _mm_unpacklo_epi64(t1, t3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lines[c + 3] + i), _mm_unpackhi_epi64(t1, t3));
      }
    }
  }
#else
  (void)path;
#endif
  // Takes the rows left over, or all of them on the plain path; `in` has advanced along with i, so
  // it already points at row i.
  for (; i < count; ++i, in += step) {
    for (int64_t c = 0; c < columns; ++c) std::memcpy(lines[c] + i, in + 4 * c, 4);
  }
}

// `in` points at the last pixel of the run in memory, the one that becomes out[0], and the reading
// goes down from there: out[i] is the pixel 4 x i bytes before it.
void CopyBackwards(TurnPath path, const uint8_t* in, uint32_t* out, int64_t count) {
  int64_t i = 0;
#if RUOTA_SSE2
  if (path != TurnPath::kPlain) {
    for (; i + 4 <= count; i += 4) {
      // The load starts three pixels lower, so its highest lane is the pixel for out[i]; shuffle
      // 0x1B reverses the four lanes. With a count of 5, this reads from in - 12 to in + 3, and
      // the loop below takes the pixel at in - 16.
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in - 4 * i - 12));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi32(four, 0x1B));
    }
  }
#else
  (void)path;
#endif
  for (; i < count; ++i) std::memcpy(out + i, in - 4 * i, 4);
}

}  // namespace filtered
