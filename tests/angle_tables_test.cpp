#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "angle_tables.h"
#include "form_state.h"
#include "rounding.h"

namespace {

// The expected entries are the correctly rounded sine and cosine of the
// double angle (k / 255.0) * 6.283185, worked out at 300 bits and written
// as exact hexadecimal doubles.
struct AngleEntry {
  const char* name;
  int k;
  double sine;
  double cosine;
};

const AngleEntry kAngleEntries[] = {
    {"NoTurn", 0, 0.0, 1.0},
    {"FirstStep", 1, 0x1.93a8f2583dc08p-6, 0x1.ffd8369e996d7p-1},
    {"JustPastQuarter", 64, 0x1.fffd83663ef51p-1, -0x1.93b1763cb6e67p-8},
    {"JustPastHalf", 128, -0x1.93af804d0b4a3p-7, -0x1.fff60d9f2ae08p-1},
    {"JustShortOfFullTurn", 255, -0x1.49d4e1c46983ep-22, 0x1.ffffffffffe57p-1},
};

class AngleTableEntry : public testing::TestWithParam<AngleEntry> {};

TEST_P(AngleTableEntry, IsExactlyTheRoundedSineAndCosine) {
  FormState state;
  FillAngleTables(state);
  const AngleEntry& e = GetParam();
  EXPECT_EQ(state.SinTab[static_cast<size_t>(e.k)], e.sine);
  EXPECT_EQ(state.CosTab[static_cast<size_t>(e.k)], e.cosine);
}

INSTANTIATE_TEST_SUITE_P(Entries, AngleTableEntry, testing::ValuesIn(kAngleEntries),
                         [](const testing::TestParamInfo<AngleEntry>& p) { return std::string(p.param.name); });

TEST(AngleTables, UseTheDecimalFactorAndDivisor255) {
  FormState state;
  FillAngleTables(state);
  // With 2*pi entry 255 would be a whole turn (sine about 1e-16); with the
  // divisor 256 entry 64 would be a quarter turn exactly.
  EXPECT_NEAR(state.SinTab[255], -3.0718e-7, 1e-11);
  EXPECT_NEAR(1.0 - state.CosTab[255], 4.72e-14, 1e-16);
  EXPECT_NEAR(state.SinTab[64], 0.99998103, 1e-8);
  EXPECT_NEAR(state.CosTab[64], -0.00615987, 1e-8);
  EXPECT_NEAR(state.SinTab[128], -0.01231951, 1e-8);
  EXPECT_NEAR(state.CosTab[128], -0.99992411, 1e-8);
  // Every entry is one point of the same circle, none left unfilled.
  for (size_t k = 0; k < state.SinTab.size(); ++k) {
    EXPECT_NEAR(state.SinTab[k] * state.SinTab[k] + state.CosTab[k] * state.CosTab[k], 1.0, 1e-15) << k;
  }
}

struct RoundCase {
  const char* name;
  double value;
  int expected;
};

const RoundCase kRoundCases[] = {
    {"TwoAndAHalfGoesDownToEven", 2.5, 2},
    {"ThreeAndAHalfGoesUpToEven", 3.5, 4},
    {"MinusHalfGoesToZero", -0.5, 0},
    {"MinusOneAndAHalfGoesToMinusTwo", -1.5, -2},
    {"JustBelowAHalfRoundsDown", 0.49999999999999994, 0},
    {"JustAboveAHalfRoundsUp", 132.66360000000001, 133},
    {"NegativeIsNotTruncated", -98.7, -99},
    {"LargestValue", 32767.4, 32767},
    {"SmallestValue", -32768.4, -32768},
    {"HalfBelowSmallestGoesToEvenInRange", -32768.5, -32768},
};

class RoundToInt16Case : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundToInt16Case, RoundsToNearestHalvesToEven) {
  EXPECT_EQ(RoundToInt16(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, RoundToInt16Case, testing::ValuesIn(kRoundCases),
                         [](const testing::TestParamInfo<RoundCase>& p) { return std::string(p.param.name); });

TEST(RoundToInt16, ThrowsOverflowOutside16Bits) {
  for (const double value : {32767.5, 32768.0, -32769.0, -32768.51, 1e9, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    EXPECT_THROW(RoundToInt16(value), Overflow) << value;
  }
}

}  // namespace
