// The fast remap must draw exactly what the plain reference draws, byte for
// byte over the whole canvas memory (padding included), at every angle and
// for every shape of source and canvas; and for tables of any content, since
// the remap trusts nothing about them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "angle_tables.h"
#include "form_state.h"
#include "offset_tables.h"
#include "picture.h"
#include "reference_remap.h"
#include "remap.h"

namespace {

class NoMessages : public MessageBox {
 public:
  void Show(std::string_view text, int) override { ADD_FAILURE() << "unexpected message:" << text; }
};

// Bytes 0 and 1 (background) with probability `background`, else 2..255.
void FillRandom(Picture& picture, double background, uint32_t seed) {
  std::mt19937 random(seed);
  std::bernoulli_distribution isBackground(background);
  std::uniform_int_distribution<int> foreground(2, 255);
  std::uniform_int_distribution<int> backgroundValue(0, 1);
  uint8_t* bytes = picture.Bits();
  for (int64_t n = 0; n < picture.ByteCount(); ++n) {
    bytes[n] = static_cast<uint8_t>(isBackground(random) ? backgroundValue(random) : foreground(random));
  }
}

// A disc of 2..255 on a checker of 0 and 1, padding bytes background too.
void FillDisc(Picture& picture) {
  const int64_t centreX = picture.Width() / 2;
  const int64_t centreY = picture.Height() / 2;
  const int64_t radius = std::min(centreX, centreY);
  for (int32_t row = 0; row < picture.Height(); ++row) {
    for (int32_t column = 0; column < picture.Stride(); ++column) {
      const int64_t dx = column - centreX;
      const int64_t dy = row - centreY;
      const bool inside = column < picture.Width() && dx * dx + dy * dy <= radius * radius;
      picture.Row(row)[column] =
          static_cast<uint8_t>(inside ? 2 + (column * 3 + row * 5) % 254 : (row + column) & 1);
    }
  }
}

// Runs both remaps from the same tables over a canvas full of leftovers and
// returns where they first differ, or an empty string.
std::string Compare(const FormState& state, Picture& canvas, const Picture& source) {
  std::vector<uint8_t> expected(static_cast<size_t>(canvas.ByteCount()), 0xCD);
  ReferenceRemap(state, expected.data(), canvas.Stride(), canvas.Height(), source.Bits(), source.Stride(),
                 source.Height());
  std::fill(canvas.Bits(), canvas.Bits() + canvas.ByteCount(), uint8_t{0xCD});
  NoMessages messages;
  DoImagePro(state, canvas.Handle(), source.Handle(), messages);
  for (int64_t n = 0; n < canvas.ByteCount(); ++n) {
    if (canvas.Bits()[n] != expected[static_cast<size_t>(n)]) {
      return "first difference at column " + std::to_string(n % canvas.Stride()) + ", row " +
             std::to_string(n / canvas.Stride()) + ": " + std::to_string(canvas.Bits()[n]) + " instead of " +
             std::to_string(expected[static_cast<size_t>(n)]);
    }
  }
  return {};
}

enum class Content { Disc, Random };

struct Shape {
  const char* name;
  int32_t sourceWidth;
  int32_t sourceHeight;
  uint16_t sourceBits;
  int32_t canvasWidth;
  int32_t canvasHeight;
  Content content;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class EveryAngle : public testing::TestWithParam<Shape> {};

// The tables as the program computes them, for angle indices 0 to 255.
TEST_P(EveryAngle, DrawsWhatTheReferenceDraws) {
  const Shape& shape = GetParam();
  auto source = Picture::Create(shape.sourceWidth, shape.sourceHeight, shape.sourceBits);
  auto canvas = Picture::Create(shape.canvasWidth, shape.canvasHeight, 8);
  ASSERT_TRUE(source && canvas);
  if (shape.content == Content::Disc) {
    FillDisc(*source);
  } else {
    FillRandom(*source, 0.3, 12345);
  }
  FormState state;
  FillAngleTables(state);
  for (int angle = 0; angle < kTableSize; ++angle) {
    ComputeOffsetTables(state, static_cast<float>(shape.sourceWidth), static_cast<float>(shape.sourceHeight),
                        static_cast<int16_t>(angle));
    const std::string difference = Compare(state, *canvas, *source);
    ASSERT_EQ(difference, "") << "angle index " << angle;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, EveryAngle,
    testing::Values(
        // The two benchmark cases.
        Shape{"disc_150_into_200", 150, 150, 8, 200, 200, Content::Disc},
        Shape{"disc_256_into_384", 256, 256, 8, 384, 384, Content::Disc},
        Shape{"random_150_into_200", 150, 150, 8, 200, 200, Content::Random},
        // Odd sizes: padded rows on both sides, source wider than high.
        Shape{"odd_37x53_into_61x47", 37, 53, 8, 61, 47, Content::Random},
        Shape{"odd_201x99_into_203x203", 201, 99, 8, 203, 203, Content::Random},
        // Canvases smaller than the turned picture: writes fall off every edge.
        Shape{"canvas_smaller_150_into_90x70", 150, 150, 8, 90, 70, Content::Random},
        Shape{"canvas_one_column", 40, 40, 8, 1, 60, Content::Random},
        Shape{"canvas_one_row", 40, 40, 8, 61, 1, Content::Random},
        // Six pixels in eight bytes: the padding columns are walked too.
        Shape{"padding_6_wide", 6, 9, 8, 20, 20, Content::Random},
        // Degenerate sources: one pixel wide or high.
        Shape{"source_1x1", 1, 1, 8, 8, 8, Content::Random},
        Shape{"source_1x40", 1, 40, 8, 64, 64, Content::Random},
        Shape{"source_40x1", 40, 1, 8, 64, 64, Content::Random},
        // Another depth is walked byte by byte.
        Shape{"source_24_bit", 50, 30, 24, 160, 100, Content::Random},
        // Past the tables: only byte columns and rows 0..255 are drawn.
        Shape{"source_300x270", 300, 270, 8, 400, 400, Content::Random}),
    [](const testing::TestParamInfo<Shape>& row) { return std::string(row.param.name); });

struct TableRange {
  const char* name;
  int32_t canvasWidth;
  int32_t canvasHeight;
  // Each half of a target sum is drawn from these ranges: ColX and RowX
  // from x, ColY and -RowY from y.
  int32_t xLow;
  int32_t xHigh;
  int32_t yLow;
  int32_t yHigh;
};

void PrintTo(const TableRange& range, std::ostream* out) { *out << range.name; }

class AnyTables : public testing::TestWithParam<TableRange> {};

// Tables that no angle gives: not monotonic, targets all around and past
// every edge, sums that leave 16 bits.
TEST_P(AnyTables, DrawWhatTheReferenceDraws) {
  const TableRange& range = GetParam();
  auto source = Picture::Create(61, 45, 8);
  auto canvas = Picture::Create(range.canvasWidth, range.canvasHeight, 8);
  ASSERT_TRUE(source && canvas);
  std::mt19937 random(777);
  std::uniform_int_distribution<int32_t> xHalf(range.xLow, range.xHigh);
  std::uniform_int_distribution<int32_t> yHalf(range.yLow, range.yHigh);
  for (int round = 0; round < 40; ++round) {
    FillRandom(*source, 0.2, static_cast<uint32_t>(round));
    FormState state;
    for (int n = 0; n < kTableSize; ++n) {
      const auto k = static_cast<size_t>(n);
      state.ColX[k] = static_cast<int16_t>(xHalf(random));
      state.RowX[k] = static_cast<int16_t>(xHalf(random));
      state.ColY[k] = static_cast<int16_t>(yHalf(random));
      state.RowY[k] = static_cast<int16_t>(-yHalf(random));
    }
    const std::string difference = Compare(state, *canvas, *source);
    ASSERT_EQ(difference, "") << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, AnyTables,
    testing::Values(
        // Halves of each sum near the canvas: many targets on and just past the edges.
        TableRange{"around_the_edges", 30, 20, -4, 18, -4, 13},
        TableRange{"full_16_bits", 64, 64, -32768, 32767, -32767, 32767},
        // Canvases wider or higher than 16 bits reach: columns and rows past
        // 32767 are never written, the right write of column 32767 included.
        TableRange{"wider_than_16_bits", 33000, 2, 16300, 16400, -1, 1},
        TableRange{"higher_than_16_bits", 4, 33000, -1, 2, 16300, 16400}),
    [](const testing::TestParamInfo<TableRange>& row) { return std::string(row.param.name); });

// The tables round each entry without calling into the maths library; they
// must hold exactly what the formulas give when rounded by std::nearbyint,
// the rounding of the 16-bit conversion, at every angle and source size.
TEST(FastTables, EqualTheFormulasRoundedByTheLibrary) {
  FormState state;
  FillAngleTables(state);
  const auto round = [](double value) { return static_cast<int16_t>(std::nearbyint(value)); };
  for (int size : {1, 2, 3, 7, 100, 150, 199, 200, 201, 202, 220, 255, 256}) {
    const double last = size - 1;
    for (int angle = 0; angle < kTableSize; ++angle) {
      ComputeOffsetTables(state, static_cast<float>(size), static_cast<float>(size), static_cast<int16_t>(angle));
      const double sinSpan = last * state.SinTab[static_cast<size_t>(angle)];
      const double cosSpan = last * state.CosTab[static_cast<size_t>(angle)];
      for (int n = 0; n < size; ++n) {
        const double fraction = size == 1 ? 0.0 : n / last;
        const auto k = static_cast<size_t>(n);
        ASSERT_EQ(state.ColX[k], round(sinSpan / 2 - fraction * sinSpan)) << size << " " << angle << " " << n;
        ASSERT_EQ(state.ColY[k], round((cosSpan / 2 - fraction * cosSpan) + last / 1.5))
            << size << " " << angle << " " << n;
      }
    }
  }
}

}  // namespace
