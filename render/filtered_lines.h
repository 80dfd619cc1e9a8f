#pragma once
// The filtered turn's inner loops (filtered_turn.cpp): the sums of its
// passes along whole lines, and the reading of the picture's pixels into
// them, one set for each path (instruction_set.h), all giving the very
// same values.

#include <array>
#include <cstdint>

#include "instruction_set.h"

namespace filtered {

constexpr int kMaxTaps = 8;
constexpr int kWeightBits = 14;
constexpr int32_t kOne = 1 << kWeightBits;
constexpr int kCarriedBits = 6;

// One pixel between passes: the four channels in the picture's byte order
// (blue, green, red, alpha), with kCarriedBits more bits, signed.
struct Carried {
  std::array<int16_t, 4> c;
};

// A line's weights, tap by tap, in 1/16384; the taps past the kernel's 0.
using Weights = std::array<int16_t, kMaxTaps>;

struct LineKernels {
  // Four lines at once, j from 0 to 3: moved pixel i of line j, for i from
  // 0 to count - 1 (count a multiple of 4), is the sum of weights[j][k]
  // in[j][i + k] over the taps, rounded `shift` bits down (halves up) and
  // saturated to 16 bits, written to out[i * stride + j].
  void (*fourLines)(const Carried* const* in, const Weights* const* weights, Carried* out, int64_t stride,
                    int64_t count, int shift);
  // The last pass over canvas pixels 0..count - 1 of a row that the picture
  // covers wholly: pixel i summed from in[i] to in[i + taps - 1], rounded
  // kWeightBits + kCarriedBits bits down (halves up), alpha cut to 0..255
  // and each colour to 0..alpha, drawn source-over onto canvas pixel i.
  void (*drawCovered)(const Carried* in, uint8_t* canvas, int64_t count, const Weights& weights);
};

// The loops of `path` (one that CanTake) for a kernel of `taps` (4 or 8).
const LineKernels& LineKernelsFor(TurnPath path, int taps);

// `count` pixels of the picture as carried values, unshifted: out[i] from
// the 4 bytes at in + 4 i, or, backwards, at in - 4 i.
void Widen(TurnPath path, const uint8_t* in, Carried* out, int64_t count, bool backwards);

// `columns` pixels side by side (a multiple of 4) from each of `count`
// rows `step` bytes apart, from `in` on, as carried values: pixel c of row
// i to lines[c][i]. Each row is read once for all the columns.
void WidenColumns(TurnPath path, const uint8_t* in, int64_t step, Carried* const* lines, int64_t columns,
                  int64_t count);

// The moving turn's passes carry the picture's own 8 bits a channel, and
// its weights are in 1/64 (filtered_turn.cpp): a pixel is the four bytes
// of the picture, and the sums fit 16 bits. Each path's loops:
constexpr int kByteWeightBits = 6;

struct ByteKernels {
  // Four lines at once, j from 0 to 3: each channel of moved pixel i of
  // line j, for i from 0 to count - 1 (count a multiple of 8), is the sum
  // of weights[j][k] in[j][i + k] over the 4 taps, rounded 6 bits down
  // (halves up) and cut to 0..255, written to out[i * stride + j].
  void (*fourLines)(const uint32_t* const* in, const Weights* const* weights, uint32_t* out, int64_t stride,
                    int64_t count);
  // The same for one line, into out[i].
  void (*line)(const uint32_t* in, uint32_t* out, int64_t count, const Weights& weights);
  // Pixels colours[i], i from 0 to count - 1, each colour cut to its
  // alpha, drawn source-over onto canvas pixel i (as DrawOver).
  void (*drawOver)(const uint32_t* colours, uint8_t* canvas, int64_t count);
};

const ByteKernels& ByteKernelsFor(TurnPath path);

// The same for the picture's own pixels.
void CopyColumns(TurnPath path, const uint8_t* in, int64_t step, uint32_t* const* lines, int64_t columns,
                 int64_t count);

// `count` pixels from `in` backwards: out[i] from the 4 bytes at in - 4 i.
void CopyBackwards(TurnPath path, const uint8_t* in, uint32_t* out, int64_t count);

// The last pass's pixel from its colour sums: alpha cut to 0..255, each
// colour to 0..alpha.
uint32_t Finished(const std::array<int32_t, 4>& value);

// `pixel` drawn source-over onto the 4 bytes at `canvas`, both
// premultiplied: under * (255 - alpha) / 255 rounded to nearest, added.
void DrawOver(uint8_t* canvas, uint32_t pixel);

}  // namespace filtered
