// The fast remap must draw exactly what the plain reference (tests/support)
// draws, byte for byte over the whole canvas memory, padding included: at
// every angle the tables give, for every shape of source and canvas, and for
// tables of any content, since the remap trusts nothing about them.
//
// Both draw into fenced canvases (tests/support): each canvas picture lies
// inside a larger buffer of the test's own, with guard bytes before and
// after its memory, checked after every frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "angle_tables.h"
#include "fenced_canvas.h"
#include "form_state.h"
#include "message_box.h"
#include "offset_tables.h"
#include "picture.h"
#include "random_pictures.h"
#include "reference_remap.h"
#include "remap.h"

namespace {

class NoMessages : public MessageBox {
 public:
  void Show(std::string_view text, MessageStyle) override { ADD_FAILURE() << "unexpected message:" << text; }
};

enum class Content { Disc, Random };
enum class Tables { Turned, Random };

struct Span {
  int32_t low;
  int32_t high;
};

struct Case {
  const char* name;
  int32_t sourceWidth;
  int32_t sourceHeight;
  uint16_t sourceBits;
  int32_t canvasWidth;
  int32_t canvasHeight;
  Content content;
  double background;  // Random content: the share of source bytes that are 0 or 1
  Tables tables;
  int angleStep;                     // Turned: angle indices 0, step, 2 step, ... up to 255
  int frames;                        // Random: frames drawn, each with new tables and a new source
  Span colX, rowX, colY, minusRowY;  // Random: where each table's entries lie (RowY negated)
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

struct Size {
  int32_t width;
  int32_t height;
};

// The tables as a redraw computes them, for the angle indices 0 to 255.
Case Turned(const char* name, Size source, Size canvas, double background, int angleStep = 1, uint16_t sourceBits = 8) {
  return {name,
          source.width,
          source.height,
          sourceBits,
          canvas.width,
          canvas.height,
          Content::Random,
          background,
          Tables::Turned,
          angleStep,
          0,
          {},
          {},
          {},
          {}};
}

// A disc of 2..255 on a checker of 0 and 1, padding bytes background too.
Case TurnedDisc(const char* name, Size source, Size canvas) {
  Case c = Turned(name, source, canvas, 0);
  c.content = Content::Disc;
  return c;
}

// Tables no angle gives: not monotonic, targets around and past the edges.
Case RandomTables(const char* name, Size source, Size canvas, double background, int frames, Span colX, Span rowX,
                  Span colY, Span minusRowY) {
  return {
      name, source.width, source.height, 8,    canvas.width, canvas.height, Content::Random, background, Tables::Random,
      0,    frames,       colX,          rowX, colY,         minusRowY};
}

const Case kCases[] = {
    // The two benchmark cases.
    TurnedDisc("disc_150_into_200", {150, 150}, {200, 200}),
    TurnedDisc("disc_256_into_384", {256, 256}, {384, 384}),
    Turned("random_150_into_200", {150, 150}, {200, 200}, 0.3),
    // Odd sizes: padded rows on both sides, wider or higher sources.
    Turned("tiny_3x5_into_4x4", {3, 5}, {4, 4}, 0.5),
    Turned("odd_37x23_into_smaller_20x17", {37, 23}, {20, 17}, 0.5),
    Turned("odd_37x53_into_61x47", {37, 53}, {61, 47}, 0.3),
    Turned("odd_101x77_into_larger_301x299", {101, 77}, {301, 299}, 0.6),
    Turned("odd_151x149_into_200", {151, 149}, {200, 200}, 0.5),
    Turned("odd_201x99_into_203", {201, 99}, {203, 203}, 0.3),
    Turned("odd_255x256_into_303x301", {255, 256}, {303, 301}, 0.5),
    Turned("mostly_foreground_199x255_into_250", {199, 255}, {250, 250}, 0.1, 2),
    // Canvases smaller than the turned picture: writes fall off every edge.
    Turned("full_256_into_smaller_97x61", {256, 256}, {97, 61}, 0.5, 3),
    Turned("canvas_smaller_150_into_90x70", {150, 150}, {90, 70}, 0.3),
    Turned("canvas_one_column", {40, 40}, {1, 60}, 0.3),
    Turned("canvas_one_row", {40, 40}, {61, 1}, 0.3),
    // Six pixels in eight bytes: the padding columns are walked too.
    Turned("padding_6_wide", {6, 9}, {20, 20}, 0.3),
    // One pixel wide or high: the single entry takes the fraction 0.
    Turned("source_1x1", {1, 1}, {8, 8}, 0.3),
    Turned("source_1x40", {1, 40}, {64, 64}, 0.3),
    Turned("source_40x1", {40, 1}, {64, 64}, 0.3),
    Turned("source_1x256_into_50x300", {1, 256}, {50, 300}, 0.5),
    Turned("source_256x1_into_300x50", {256, 1}, {300, 50}, 0.5),
    // Another depth is walked byte by byte.
    Turned("source_24_bit", {50, 30}, {160, 100}, 0.3, 1, 24),
    // Larger than the tables by a path other than the loader: only its first
    // 256 byte columns and 256 rows are drawn.
    Turned("past_the_tables_301x263", {301, 263}, {400, 400}, 0.5),
    RandomTables("random_tables_at_every_edge", {61, 45}, {13, 11}, 0.4, 255, {-3, 15}, {-3, 3}, {-3, 13}, {-3, 3}),
    RandomTables("random_tables_on_odd_canvas", {9, 7}, {5, 3}, 0.3, 255, {-3, 7}, {-3, 3}, {-3, 5}, {-3, 3}),
    RandomTables("random_tables_around_the_edges", {61, 45}, {30, 20}, 0.2, 40, {-4, 18}, {-4, 18}, {-4, 13}, {-4, 13}),
    // Sums of two entries that leave 16 bits.
    RandomTables("random_tables_full_16_bits", {61, 45}, {64, 64}, 0.2, 40, {-32768, 32767}, {-32768, 32767},
                 {-32767, 32767}, {-32767, 32767}),
    // Targets about the largest 16-bit value, on canvases wide or high
    // enough to reach it: columns and rows past 32767 are never written,
    // the right write of column 32767 included.
    RandomTables("random_tables_at_16_bit_column_limit", {21, 13}, {32800, 3}, 0.3, 64, {32734, 32767}, {-3, 3},
                 {-3, 5}, {-3, 3}),
    RandomTables("random_tables_at_16_bit_row_limit", {13, 21}, {3, 32800}, 0.3, 64, {-3, 5}, {-3, 3}, {32734, 32767},
                 {-3, 3}),
    RandomTables("random_tables_wider_than_16_bits", {61, 45}, {33000, 2}, 0.2, 40, {16300, 16400}, {16300, 16400},
                 {-1, 1}, {-1, 1}),
    RandomTables("random_tables_higher_than_16_bits", {61, 45}, {4, 33000}, 0.2, 40, {-1, 2}, {-1, 2}, {16300, 16400},
                 {16300, 16400}),
};

void FillDisc(Picture& picture) {
  const int64_t centreX = picture.Width() / 2;
  const int64_t centreY = picture.Height() / 2;
  const int64_t radius = std::min(centreX, centreY);
  for (int32_t row = 0; row < picture.Height(); ++row) {
    for (int32_t column = 0; column < picture.Stride(); ++column) {
      const int64_t dx = column - centreX;
      const int64_t dy = row - centreY;
      const bool inside = column < picture.Width() && dx * dx + dy * dy <= radius * radius;
      picture.Row(row)[column] = static_cast<uint8_t>(inside ? 2 + (column * 3 + row * 5) % 254 : (row + column) & 1);
    }
  }
}

void FillRandomTables(FormState& state, const Case& c, std::mt19937& random) {
  const auto draw = [&random](Span span) {
    return static_cast<int16_t>(std::uniform_int_distribution<int32_t>(span.low, span.high)(random));
  };
  for (size_t n = 0; n < kTableSize; ++n) {
    state.ColX[n] = draw(c.colX);
    state.RowX[n] = draw(c.rowX);
    state.ColY[n] = draw(c.colY);
    state.RowY[n] = static_cast<int16_t>(-draw(c.minusRowY));
  }
}

class RemapAgainstReference : public testing::TestWithParam<Case> {};

TEST_P(RemapAgainstReference, DrawsWhatTheReferenceDraws) {
  const Case& c = GetParam();
  std::mt19937 random(SeedOf(c.name));
  auto source = Picture::Create(c.sourceWidth, c.sourceHeight, c.sourceBits);
  ASSERT_TRUE(source);
  FencedFrames frames(c.canvasWidth, c.canvasHeight);
  Picture& canvas = frames.Actual();
  Picture& expected = frames.Expected();

  auto state = std::make_unique<FormState>();
  FillAngleTables(*state);
  if (c.content == Content::Disc) {
    FillDisc(*source);
  } else {
    FillRandom(*source, c.background, random);  // padding bytes too
  }
  const int count = c.tables == Tables::Turned ? (kTableSize - 1) / c.angleStep + 1 : c.frames;
  for (int frame = 0; frame < count; ++frame) {
    if (c.tables == Tables::Turned) {
      ComputeOffsetTables(*state, static_cast<float>(c.sourceWidth), static_cast<float>(c.sourceHeight),
                          static_cast<int16_t>(frame * c.angleStep));
    } else {
      FillRandom(*source, c.background, random);
      FillRandomTables(*state, c, random);
    }
    const std::vector<uint8_t> sourceBefore(source->Bits(), source->Bits() + source->ByteCount());
    // Both start from the same leftovers of an earlier frame.
    frames.Smudge(static_cast<uint8_t>(0x80 | frame));

    NoMessages messages;
    RemapFrame(*state, canvas.Handle(), source->Handle(), messages);
    ReferenceRemap(*state, expected.Bits(), expected.Stride(), expected.Height(), source->Bits(), source->Stride(),
                   source->Height());

    const std::string at = "frame " + std::to_string(frame) +
                           (c.tables == Tables::Turned ? ", angle index " + std::to_string(frame * c.angleStep) : "");
    if (const auto fault = frames.Fault()) FAIL() << at << ": " << *fault;
    ASSERT_TRUE(std::equal(sourceBefore.begin(), sourceBefore.end(), source->Bits()))
        << at << ": the source was written";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RemapAgainstReference, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
