#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "angle_tables.h"
#include "form_state.h"
#include "offset_tables.h"
#include "rounding.h"

namespace {

enum class Table { ColX, ColY, RowX, RowY };

const std::array<int16_t, kTableSize>& Of(const FormState& state, Table table) {
  switch (table) {
    case Table::ColX:
      return state.ColX;
    case Table::ColY:
      return state.ColY;
    case Table::RowX:
      return state.RowX;
    case Table::RowY:
      break;
  }
  return state.RowY;
}

const char* NameOf(Table table) {
  switch (table) {
    case Table::ColX:
      return "ColX";
    case Table::ColY:
      return "ColY";
    case Table::RowX:
      return "RowX";
    case Table::RowY:
      break;
  }
  return "RowY";
}

// Every entry starts as this, so an entry the frame should not touch shows.
constexpr int16_t kUntouched = 7777;

std::unique_ptr<FormState> FilledState() {
  auto state = std::make_unique<FormState>();  // on the heap: a write past the last table shows under ASan
  FillAngleTables(*state);
  for (auto* table : {&state->ColX, &state->ColY, &state->RowX, &state->RowY}) table->fill(kUntouched);
  return state;
}

struct Entry {
  Table table;
  int index;
  int value;
};

struct FrameCase {
  const char* name;
  float width;
  float height;
  int16_t slider;
  std::vector<Entry> entries;
};

// A table of rows: clang-format would put each field of a long row on a line.
// clang-format off
const FrameCase kFrameCases[] = {
    {"Square200AtFirstStep", 200, 200, 1,
     {{Table::ColX, 0, 2}, {Table::ColX, 199, -2}, {Table::ColY, 0, 232}, {Table::ColY, 199, 33}}},
    {"Square200JustPastQuarter", 200, 200, 64,
     {{Table::ColX, 0, 99},
      {Table::ColX, 1, 98},
      {Table::ColX, 99, 0},   // unrounded +0.49999
      {Table::ColX, 100, 0},  // unrounded -0.49999
      {Table::ColX, 199, -99},
      {Table::ColY, 0, 132},
      {Table::ColY, 99, 133},  // unrounded 132.6636: rounded, not truncated
      {Table::ColY, 199, 133}}},
    {"Square200JustPastHalf", 200, 200, 128,
     {{Table::ColX, 0, -1}, {Table::ColX, 199, 1}, {Table::ColY, 0, 33}, {Table::ColY, 199, 232}}},
    {"Square200JustShortOfFullTurn", 200, 200, 255,
     {{Table::ColX, 0, 0}, {Table::ColX, 199, 0}, {Table::ColY, 0, 232}, {Table::ColY, 199, 33}}},
    // LastX 99, LastY 199: the sine span is built on the width in both of its
    // tables, the centre term is 199 / 1.5 in both cosine tables.
    {"NarrowSourceJustPastQuarter", 100, 200, 64,
     {{Table::ColX, 0, 49},
      {Table::ColX, 1, 48},
      {Table::ColX, 2, 47},
      {Table::ColX, 99, -49},
      {Table::RowY, 0, 49},
      {Table::RowY, 1, 49},
      {Table::RowY, 2, 49},
      {Table::RowY, 199, -49},
      {Table::ColY, 0, 132},
      {Table::RowX, 0, 132},
      {Table::ColY, 99, 133},
      {Table::RowX, 199, 133},
      {Table::ColX, 100, kUntouched},
      {Table::ColY, 255, kUntouched},
      {Table::RowY, 200, kUntouched},
      {Table::RowX, 255, kUntouched}}},
    {"Square256AtFirstStep", 256, 256, 1,
     {{Table::ColY, 0, 297}, {Table::ColY, 255, 43}, {Table::RowX, 0, 297}, {Table::RowX, 255, 43}}},
    {"Square256JustPastQuarter", 256, 256, 64,
     {{Table::ColX, 0, 127}, {Table::ColX, 255, -127}, {Table::RowY, 0, 127}, {Table::RowY, 255, -127}}},
    // Entry 101 of the cosine tables is exactly 133.5 before rounding and its
    // neighbours lie within 1e-13 of 134.5 and 132.5: one wrong rounding step
    // or a fused multiply-add anywhere on the way moves one of them.
    {"Square202ExactHalfRoundsUpToEven", 202, 202, 255,
     {{Table::RowX, 101, 134}, {Table::ColY, 101, 134}, {Table::RowX, 100, 134}, {Table::RowX, 102, 133}}},
    // Entry 109 is exactly 146.5: halves go to the even neighbour, not away
    // from zero. Entries 108 and 110 sit just below 147.5 and just above 145.5.
    {"Square220ExactHalfRoundsDownToEven", 220, 220, 255,
     {{Table::RowX, 109, 146}, {Table::ColY, 109, 146}, {Table::RowX, 108, 147}, {Table::RowX, 110, 146}}},
    // LastX 0: the one column takes the fraction 0 instead of 0 / 0.
    {"OnePixelWide", 1, 200, 64,
     {{Table::ColX, 0, 0}, {Table::ColY, 0, 132}, {Table::ColX, 1, kUntouched}, {Table::RowX, 199, 133}}},
    {"OnePixelHigh", 200, 1, 64,
     {{Table::RowY, 0, 99}, {Table::RowX, 0, 0}, {Table::RowY, 1, kUntouched}, {Table::ColY, 199, 0}}},
    {"OnePixel", 1, 1, 64, {{Table::ColX, 0, 0}, {Table::ColY, 0, 0}, {Table::RowY, 0, 0}, {Table::RowX, 0, 0}}},
    // LastX -1: no column entry is written, the rows still are, with
    // SinSpan = -SinTab[64].
    {"ZeroWidth", 0, 200, 64,
     {{Table::ColX, 0, kUntouched},
      {Table::ColY, 0, kUntouched},
      {Table::RowY, 0, 0},
      {Table::RowY, 199, 0},
      {Table::RowX, 0, 132},
      {Table::RowX, 199, 133},
      {Table::RowX, 200, kUntouched}}},
    {"ZeroHeight", 200, 0, 64, {{Table::ColX, 0, 99}, {Table::RowY, 0, kUntouched}, {Table::RowX, 0, kUntouched}}},
    // Too large for the tables: entries 0..255 hold the values of the full
    // size, nothing past 255 is written (RowY's entries past 255 would land
    // on ColX, RowX's on ColY).
    {"LargerThanTheTables", 300, 300, 64,
     {{Table::ColX, 0, 149},
      {Table::ColY, 0, 198},
      {Table::RowY, 0, 149},
      {Table::RowX, 0, 198},
      {Table::ColX, 255, -105},
      {Table::RowX, 255, 200}}},
};
// clang-format on

class OffsetTablesFrame : public testing::TestWithParam<FrameCase> {};

TEST_P(OffsetTablesFrame, GivesTheListedEntries) {
  const FrameCase& c = GetParam();
  auto state = FilledState();
  ComputeOffsetTables(*state, c.width, c.height, c.slider);
  EXPECT_EQ(state->AngleIdx, c.slider);
  for (const Entry& e : c.entries) {
    EXPECT_EQ(Of(*state, e.table)[static_cast<size_t>(e.index)], e.value) << NameOf(e.table) << "[" << e.index << "]";
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, OffsetTablesFrame, testing::ValuesIn(kFrameCases),
                         [](const testing::TestParamInfo<FrameCase>& p) { return std::string(p.param.name); });

TEST(OffsetTables, SpansOfSquare200MatchTheirListedValues) {
  FormState state;
  FillAngleTables(state);
  struct Span {
    int k;
    double sinSpan;
    double cosSpan;
  };
  for (const Span& s : {Span{1, 4.90285, 198.93959}, Span{64, 198.99622, -1.22581}, Span{128, -2.45158, -198.98490},
                        Span{255, -0.0000611, 198.99999999999}}) {
    EXPECT_NEAR(199 * state.SinTab[static_cast<size_t>(s.k)], s.sinSpan, 1e-5) << s.k;
    EXPECT_NEAR(199 * state.CosTab[static_cast<size_t>(s.k)], s.cosSpan, 1e-5) << s.k;
  }
}

// For a square source the row tables repeat the column tables, and at the
// last angle index they are those of no turn.
TEST(OffsetTables, SquareSourceRowsRepeatColumns) {
  auto state = FilledState();
  for (const int16_t slider : std::array<int16_t, 5>{1, 64, 128, 200, 255}) {
    ComputeOffsetTables(*state, 200, 200, slider);
    for (size_t i = 0; i < 200; ++i) {
      ASSERT_EQ(state->RowY[i], state->ColX[i]) << slider << " " << i;
      ASSERT_EQ(state->RowX[i], state->ColY[i]) << slider << " " << i;
      if (slider == 255) {
        ASSERT_EQ(state->ColX[i], 0) << i;
        ASSERT_EQ(state->ColY[i], 232 - static_cast<int>(i)) << i;
      }
    }
  }
}

// A last index that does not fit 16 bits ends the call before anything of
// the frame is written, the angle index included.
TEST(OffsetTables, InnerSizePast16BitsOverflowsBeforeAnyWrite) {
  for (const auto& [width, height] : {std::pair{70000.0f, 200.0f}, std::pair{200.0f, 70000.0f}}) {
    auto state = FilledState();
    state->AngleIdx = 9;
    EXPECT_THROW(ComputeOffsetTables(*state, width, height, 64), Overflow) << width << "x" << height;
    EXPECT_EQ(state->AngleIdx, 9);
    EXPECT_EQ(state->ColX[0], kUntouched);
    EXPECT_EQ(state->RowX[0], kUntouched);
  }
}

TEST(OffsetTables, EntriesPastTheSourceStayZeroFrameAfterFrame) {
  FormState state;
  FillAngleTables(state);
  for (int16_t slider = 1; slider <= 255; slider = static_cast<int16_t>(slider + 7)) {
    ComputeOffsetTables(state, 200, 150, slider);
  }
  for (size_t i = 200; i < kTableSize; ++i) {
    EXPECT_EQ(state.ColX[i], 0) << i;
    EXPECT_EQ(state.ColY[i], 0) << i;
  }
  for (size_t j = 150; j < kTableSize; ++j) {
    EXPECT_EQ(state.RowX[j], 0) << j;
    EXPECT_EQ(state.RowY[j], 0) << j;
  }
}

TEST(OffsetTables, SliderPositionSelectsTheAngleByItsLowByte) {
  struct Position {
    int16_t slider;
    uint8_t angle;
  };
  FormState reference;
  FillAngleTables(reference);
  for (const Position& p :
       {Position{1, 1}, Position{64, 64}, Position{255, 255}, Position{256, 0}, Position{320, 64}, Position{-1, 255}}) {
    FormState state = reference;
    ComputeOffsetTables(state, 200, 200, p.slider);
    FormState direct = reference;
    ComputeOffsetTables(direct, 200, 200, p.angle);
    EXPECT_EQ(state.AngleIdx, p.angle) << p.slider;
    EXPECT_EQ(state.ColX, direct.ColX) << p.slider;
    EXPECT_EQ(state.ColY, direct.ColY) << p.slider;
  }
}

// For sources of 2 to 256 pixels a side the entries stay within
// -128..128 (ColX, RowY) and 0..298 (ColY, RowX) at every angle.
TEST(OffsetTables, EntriesStayWithinTheirRangesForEveryFittingSource) {
  auto state = FilledState();
  const int sides[] = {2, 3, 17, 100, 199, 200, 201, 255, 256};
  for (const int w : sides) {
    for (const int h : sides) {
      for (int k = 1; k <= 255; ++k) {
        ComputeOffsetTables(*state, static_cast<float>(w), static_cast<float>(h), static_cast<int16_t>(k));
        for (int i = 0; i < w; ++i) {
          const size_t n = static_cast<size_t>(i);
          ASSERT_TRUE(state->ColX[n] >= -128 && state->ColX[n] <= 128) << w << "x" << h << " k" << k << " i" << i;
          ASSERT_TRUE(state->ColY[n] >= 0 && state->ColY[n] <= 298) << w << "x" << h << " k" << k << " i" << i;
        }
        for (int j = 0; j < h; ++j) {
          const size_t n = static_cast<size_t>(j);
          ASSERT_TRUE(state->RowY[n] >= -128 && state->RowY[n] <= 128) << w << "x" << h << " k" << k << " j" << j;
          ASSERT_TRUE(state->RowX[n] >= 0 && state->RowX[n] <= 298) << w << "x" << h << " k" << k << " j" << j;
        }
      }
    }
  }
}

// The tables round each entry without calling into the maths library; they
// must hold exactly what the formulas give when rounded by std::nearbyint,
// the rounding of the 16-bit conversion, at every angle and source size.
TEST(OffsetTables, EqualTheFormulasRoundedByTheLibrary) {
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
