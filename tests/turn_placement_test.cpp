// The true turn's angle and placement: the quarter turns exact whatever
// form an angle takes, sines and cosines exactly 0 and +-1 there; the
// canvas made for a picture centred on its turning point, and a given
// canvas's centre within half a pixel of it.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "turn_angle.h"
#include "turn_placement.h"

namespace {

struct AngleCase {
  const char* name;
  TurnAngle angle;
  int quarters;    // the whole quarter turns taken
  double rest;     // what is left, in degrees
  bool quarter;    // an exact quarter turn
  double degrees;  // the angle, 0 <= degrees < 360
};

void PrintTo(const AngleCase& c, std::ostream* out) { *out << c.name; }

class TurnAngles : public testing::TestWithParam<AngleCase> {};

TEST_P(TurnAngles, SplitIntoQuarterTurnsAndARest) {
  const AngleCase& c = GetParam();
  EXPECT_EQ(c.angle.QuarterTurns(), c.quarters);
  EXPECT_EQ(c.angle.IsQuarterTurn(), c.quarter);
  EXPECT_NEAR(c.angle.Rest() * 180 / std::numbers::pi, c.rest, 1e-9);
  EXPECT_LE(std::fabs(c.angle.Rest()), std::numbers::pi / 4);
  EXPECT_NEAR(c.angle.Degrees(), c.degrees, 1e-9);
  const double radians = c.degrees * std::numbers::pi / 180;
  if (c.quarter) {
    // Exactly, not nearly.
    const double sines[] = {0, 1, 0, -1};
    EXPECT_EQ(c.angle.Sin(), sines[c.quarters]);
    EXPECT_EQ(c.angle.Cos(), sines[(c.quarters + 1) % 4]);
  } else {
    EXPECT_NEAR(c.angle.Sin(), std::sin(radians), 1e-12);
    EXPECT_NEAR(c.angle.Cos(), std::cos(radians), 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Angles, TurnAngles,
    testing::Values(
        AngleCase{"at_rest", TurnAngle(), 0, 0, true, 0},
        AngleCase{"slider_255_a_whole_turn", TurnAngle::OfSliderPosition(255), 0, 0, true, 0},
        AngleCase{"slider_1", TurnAngle::OfSliderPosition(1), 0, 360.0 / 255, false, 360.0 / 255},
        AngleCase{"slider_64_past_a_quarter", TurnAngle::OfSliderPosition(64), 1, 360.0 * 64 / 255 - 90, false,
                  360.0 * 64 / 255},
        AngleCase{"slider_31_short_of_an_eighth", TurnAngle::OfSliderPosition(31), 0, 360.0 * 31 / 255, false,
                  360.0 * 31 / 255},
        AngleCase{"slider_32_past_an_eighth", TurnAngle::OfSliderPosition(32), 1, 360.0 * 32 / 255 - 90, false,
                  360.0 * 32 / 255},
        AngleCase{"slider_254", TurnAngle::OfSliderPosition(254), 0, -360.0 / 255, false, 360.0 * 254 / 255},
        AngleCase{"frame_1_of_4", TurnAngle::OfTurn(1, 4), 1, 0, true, 90},
        AngleCase{"frame_1800_of_3600", TurnAngle::OfTurn(1800, 3600), 2, 0, true, 180},
        AngleCase{"frame_1_of_8_an_eighth", TurnAngle::OfTurn(1, 8), 1, -45, false, 45},
        AngleCase{"minus_a_quarter", TurnAngle::OfTurn(-1, 4), 3, 0, true, 270},
        AngleCase{"seven_quarters_and_a_whole_turn", TurnAngle::OfTurn(11, 4), 3, 0, true, 270},
        AngleCase{"degrees_90", TurnAngle::OfDegrees(90), 1, 0, true, 90},
        AngleCase{"degrees_180", TurnAngle::OfDegrees(180), 2, 0, true, 180},
        AngleCase{"degrees_270", TurnAngle::OfDegrees(270), 3, 0, true, 270},
        AngleCase{"degrees_minus_90", TurnAngle::OfDegrees(-90), 3, 0, true, 270},
        AngleCase{"degrees_3690", TurnAngle::OfDegrees(3690), 1, 0, true, 90},
        AngleCase{"degrees_30", TurnAngle::OfDegrees(30), 0, 30, false, 30},
        AngleCase{"degrees_minus_30", TurnAngle::OfDegrees(-30), 0, -30, false, 330},
        AngleCase{"degrees_100", TurnAngle::OfDegrees(100), 1, 10, false, 100},
        AngleCase{"degrees_a_hair_past_270", TurnAngle::OfDegrees(270.000001), 3, 0.000001, false, 270.000001},
        AngleCase{"degrees_minus_a_hair", TurnAngle::OfDegrees(-1e-12), 0, -1e-12, false, 360 - 1e-12}),
    [](const testing::TestParamInfo<AngleCase>& row) { return std::string(row.param.name); });

TEST(TurnAngleRefuses, WhatIsNoAngle) {
  EXPECT_THROW(TurnAngle::OfTurn(1, 0), std::invalid_argument);
  EXPECT_THROW(TurnAngle::OfTurn(1, -4), std::invalid_argument);
  EXPECT_THROW(TurnAngle::OfDegrees(NAN), std::invalid_argument);
  EXPECT_THROW(TurnAngle::OfDegrees(INFINITY), std::invalid_argument);
}

// Frame i of a spin of N is made from i / N itself: the last of 3600 is as
// near a whole turn as the first is past one.
TEST(TurnAngleOfFrames, NothingAccumulates) {
  for (const int frames : {2, 7, 255, 360, 3600}) {
    EXPECT_EQ(TurnAngle::OfTurn(frames - 1, frames).Rest(), -TurnAngle::OfTurn(1, frames).Rest()) << frames;
    EXPECT_TRUE(TurnAngle::OfTurn(frames, frames).IsQuarterTurn());
  }
}

struct SizeCase {
  int32_t width;
  int32_t height;
};

class MadeCanvas : public testing::TestWithParam<SizeCase> {};

// The made canvas: square, the turning point at its centre exactly, the
// picture's centre within half a pixel of it (exactly when both sides are
// odd or both even), of the side's parity that puts the grids on each
// other, and no larger than the picture's diagonal and 8.
TEST_P(MadeCanvas, CentresTheTurningPoint) {
  const auto [width, height] = GetParam();
  const TurnCanvasSize size = CanvasForTurn(width, height);
  EXPECT_EQ(size.width, size.height);
  EXPECT_LE(size.width, std::hypot(width, height) + 8);
  EXPECT_GE(size.width, std::max(width, height));
  const TurnPlacement placement = TurnPlacement::Centred(width, height, size.width, size.height);
  EXPECT_EQ(placement.TwiceCanvasX(), size.width);
  EXPECT_EQ(placement.TwiceCanvasY(), size.height);
  // The picture's centre, relative to its turning point, doubled.
  const int64_t offX = int64_t{width} - placement.TwicePictureX();
  const int64_t offY = int64_t{height} - placement.TwicePictureY();
  EXPECT_LE(std::abs(offX) + std::abs(offY), 1);
  EXPECT_EQ(offX == 0 && offY == 0, width % 2 == height % 2);
  // Pixel centres on pixel centres: the doubled point is odd exactly when
  // it is a pixel's centre, on both.
  EXPECT_EQ(placement.TwicePictureX() % 2, placement.TwicePictureY() % 2);
  EXPECT_EQ(placement.TwiceCanvasX() % 2, placement.TwicePictureX() % 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MadeCanvas,
                         testing::Values(SizeCase{1, 1}, SizeCase{2, 1}, SizeCase{1, 2}, SizeCase{3, 2}, SizeCase{2, 2},
                                         SizeCase{16, 12}, SizeCase{64, 63}, SizeCase{257, 256}, SizeCase{201, 41},
                                         SizeCase{1024, 640}, SizeCase{4096, 4096}));

// On a given canvas of either parity the turning point lands within half
// a pixel of its centre on each axis, on a point of the same kind.
TEST(GivenCanvas, CentredWithinHalfAPixel) {
  for (const SizeCase picture : {SizeCase{3, 2}, SizeCase{4, 4}, SizeCase{5, 7}}) {
    for (const SizeCase canvas : {SizeCase{10, 10}, SizeCase{11, 10}, SizeCase{10, 11}, SizeCase{401, 267}}) {
      const TurnPlacement placement =
          TurnPlacement::Centred(picture.width, picture.height, canvas.width, canvas.height);
      EXPECT_LE(std::fabs(placement.CanvasX() - canvas.width / 2.0), 0.5);
      EXPECT_LE(std::fabs(placement.CanvasY() - canvas.height / 2.0), 0.5);
      EXPECT_EQ(placement.TwiceCanvasX() % 2, placement.TwicePictureX() % 2);
      EXPECT_EQ(placement.TwiceCanvasY() % 2, placement.TwicePictureY() % 2);
    }
  }
}

}  // namespace
