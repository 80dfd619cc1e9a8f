// The exact turn: on the canvas made for a picture, every pixel of the
// picture is there exactly once in every frame of the slider's turn and at
// angles in degrees, nothing lands past the canvas, at rest the picture is
// itself and at the quarter turns it is turned exactly. Pictures of
// distinct values make each pixel findable: up to 254 pixels in 8 bits, more
// in 32. Every canvas lies in fenced memory and starts from another
// frame's leftovers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exact_turn.h"
#include "fenced_canvas.h"
#include "picture.h"
#include "turn_angle.h"
#include "turn_placement.h"

namespace {

uint32_t Pixel32(const Picture& picture, int32_t x, int32_t y) {
  uint32_t pixel = 0;
  std::memcpy(&pixel, picture.Row(y) + int64_t{x} * 4, sizeof pixel);
  return pixel;
}

void Put32(Picture& picture, int32_t x, int32_t y, uint32_t pixel) {
  std::memcpy(picture.Row(y) + int64_t{x} * 4, &pixel, sizeof pixel);
}

uint32_t ValueAt(const Picture& picture, int32_t x, int32_t y) {
  return picture.BitsPerPixel() == 8 ? picture.Row(y)[x] : Pixel32(picture, x, y);
}

// A canvas in fenced memory.
class Fenced {
 public:
  Fenced(int32_t width, int32_t height, uint16_t bits)
      : memory_(Picture::RowStride(width, height, bits).value_or(0), height),
        picture_(Picture::CreateIn(memory_.Canvas(), width, height, bits)) {}

  Picture& Canvas() { return *picture_; }
  void Fill(uint8_t value) { std::fill(memory_.Canvas().begin(), memory_.Canvas().end(), value); }
  std::optional<std::string> Breach() const { return memory_.Breach(); }

 private:
  FencedCanvas memory_;
  std::unique_ptr<Picture> picture_;
};

// The value of the picture's pixel n (row by row): 8-bit indices 2.. (0
// and 1 are the background), 32-bit opaque words of n + 1.
uint32_t Distinct(uint16_t bits, int64_t n) {
  return bits == 8 ? static_cast<uint32_t>(2 + n) : 0xFF000000u | static_cast<uint32_t>(n + 1);
}

// Which pixel of the picture a canvas value is, or -1 for none.
int64_t Which(uint16_t bits, uint32_t value, int64_t pixels) {
  const int64_t n = bits == 8 ? int64_t{value} - 2 : (value >> 24) == 0xFF ? int64_t{value & 0xFFFFFF} - 1 : -1;
  return n >= 0 && n < pixels ? n : -1;
}

std::unique_ptr<Picture> DistinctPicture(int32_t width, int32_t height, uint16_t bits) {
  auto picture = Picture::Create(width, height, bits);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t value = Distinct(bits, int64_t{y} * width + x);
      if (bits == 8) {
        picture->Row(y)[x] = static_cast<uint8_t>(value);
      } else {
        Put32(*picture, x, y, value);
      }
    }
  }
  return picture;
}

bool Turn(const Picture& source, Picture& canvas, const TurnAngle& angle, const TurnPlacement& placement) {
  if (source.BitsPerPixel() == 8) {
    TurnBackground background;
    background.set(0).set(1);
    return ExactTurn(source, background, canvas, angle, placement);
  }
  return ExactTurn(source, canvas, angle, placement);
}

// Where pixel (x, y) of a w x h picture belongs after `quarters` exact
// quarter turns anticlockwise, drawn by `placement`: its centre relative
// to the turning point, (u, v), goes to (v, -u) for each.
std::pair<int64_t, int64_t> QuarterTurned(const TurnPlacement& placement, int quarters, int32_t x, int32_t y) {
  int64_t u = 2 * int64_t{x} + 1 - placement.TwicePictureX();  // doubled
  int64_t v = 2 * int64_t{y} + 1 - placement.TwicePictureY();
  for (int q = 0; q < quarters; ++q) {
    const int64_t was = u;
    u = v;
    v = -was;
  }
  return {(u + placement.TwiceCanvasX() - 1) / 2, (v + placement.TwiceCanvasY() - 1) / 2};
}

struct PictureCase {
  const char* name;
  int32_t width;
  int32_t height;
  uint16_t bits;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class ExactTurnOfPictures : public testing::TestWithParam<PictureCase> {
 protected:
  // The frame at `angle` on the made canvas, smudged first: the first fault
  // found, or nothing.
  std::optional<std::string> Check(const TurnAngle& angle, int exactQuarters = -1) {
    const PictureCase& c = GetParam();
    const TurnCanvasSize size = CanvasForTurn(c.width, c.height);
    Fenced canvas(size.width, size.height, c.bits);
    canvas.Fill(c.bits == 8 ? 1 : 0);  // background in 8 bits, transparent in 32
    const TurnPlacement placement = TurnPlacement::Centred(c.width, c.height, size.width, size.height);
    if (!Turn(*source_, canvas.Canvas(), angle, placement)) return "refused";
    if (const auto breach = canvas.Breach()) return "wrote " + *breach;
    const int64_t pixels = int64_t{c.width} * c.height;
    std::vector<int> seen(static_cast<size_t>(pixels), 0);
    for (int32_t y = 0; y < size.height; ++y) {
      for (int32_t x = 0; x < size.width; ++x) {
        const uint32_t value = ValueAt(canvas.Canvas(), x, y);
        const int64_t n = Which(c.bits, value, pixels);
        if (n >= 0) {
          ++seen[n];
        } else if (value != (c.bits == 8 ? 1u : 0u)) {
          return "(" + std::to_string(x) + ", " + std::to_string(y) + ") holds " + std::to_string(value);
        }
      }
    }
    for (int64_t n = 0; n < pixels; ++n) {
      if (seen[n] != 1) {
        return "pixel (" + std::to_string(n % c.width) + ", " + std::to_string(n / c.width) + ") is there " +
               std::to_string(seen[n]) + " times";
      }
    }
    if (exactQuarters >= 0) {
      for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
          const auto [column, row] = QuarterTurned(placement, exactQuarters, x, y);
          const uint32_t value = ValueAt(canvas.Canvas(), static_cast<int32_t>(column), static_cast<int32_t>(row));
          if (value != ValueAt(*source_, x, y)) {
            return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is not at (" + std::to_string(column) +
                   ", " + std::to_string(row) + ")";
          }
        }
      }
    }
    return std::nullopt;
  }

  void SetUp() override { source_ = DistinctPicture(GetParam().width, GetParam().height, GetParam().bits); }

  std::unique_ptr<Picture> source_;
};

TEST_P(ExactTurnOfPictures, EveryPixelOnceAtEverySliderPosition) {
  for (int k = 0; k <= 255; ++k) {
    // 0 and 255 are both at rest, the picture itself.
    const auto fault = Check(TurnAngle::OfSliderPosition(k), k % 255 == 0 ? 0 : -1);
    ASSERT_FALSE(fault) << "position " << k << ": " << *fault;
  }
}

TEST_P(ExactTurnOfPictures, QuarterTurnsAreExact) {
  struct QuarterCase {
    TurnAngle angle;
    int quarters;
  };
  const QuarterCase quarters[] = {
      {TurnAngle::OfDegrees(0), 0},       {TurnAngle::OfDegrees(90), 1},  {TurnAngle::OfDegrees(180), 2},
      {TurnAngle::OfDegrees(270), 3},     {TurnAngle::OfDegrees(-90), 3}, {TurnAngle::OfDegrees(450), 1},
      {TurnAngle::OfDegrees(-720), 0},    {TurnAngle::OfTurn(1, 4), 1},   {TurnAngle::OfTurn(3, 6), 2},
      {TurnAngle::OfTurn(2700, 3600), 3}, {TurnAngle::OfTurn(-5, 4), 3},  {TurnAngle::OfTurn(255, 255), 0},
  };
  for (const QuarterCase& q : quarters) {
    const auto fault = Check(q.angle, q.quarters);
    ASSERT_FALSE(fault) << q.angle.Degrees() << " degrees: " << *fault;
  }
}

TEST_P(ExactTurnOfPictures, EveryPixelOnceAtAnglesInDegrees) {
  // Near and at the eighths, where the quarter turns taken change, tiny
  // rests, and a spin of 3600 frames in part.
  const double degrees[] = {0.001, -0.001, 1e-9, 44.999, 45, 45.001, -45, 135, 224.5, 315, -30, 29.65, 1234.5};
  for (const double d : degrees) {
    const auto fault = Check(TurnAngle::OfDegrees(d));
    ASSERT_FALSE(fault) << d << " degrees: " << *fault;
  }
  for (int frame = 0; frame < 3600; frame += 97) {
    const auto fault = Check(TurnAngle::OfTurn(frame, 3600));
    ASSERT_FALSE(fault) << "frame " << frame << " of 3600: " << *fault;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExactTurnOfPictures,
                         testing::Values(PictureCase{"one_pixel", 1, 1, 8}, PictureCase{"three_by_two", 3, 2, 8},
                                         PictureCase{"two_by_two", 2, 2, 8}, PictureCase{"five_by_eight", 5, 8, 8},
                                         PictureCase{"a_row_of_eleven", 11, 1, 8},
                                         PictureCase{"192_colours_16_by_12", 16, 12, 8},
                                         PictureCase{"odd_and_even_64_by_63", 64, 63, 32},
                                         PictureCase{"odd_and_odd_31_by_45", 31, 45, 32},
                                         PictureCase{"even_and_odd_257_by_256", 257, 256, 32}),
                         [](const testing::TestParamInfo<PictureCase>& row) { return std::string(row.param.name); });

// A picture of 1-pixel lines on a background of 0 and 1 (a checker, so
// that both are used), each line of a colour of its own, drawn over a given
// canvas of another size and parity than the made one: in every frame of
// the slider's turn every pixel of every line is there, no background
// pixel is drawn, every canvas pixel the turn does not cover keeps the
// canvas's own picture, and the turn stays centred on the canvas.
TEST(ExactTurnOnAGivenCanvas, LinesStayWholeAndTheCanvasShowsAround) {
  constexpr int32_t kWidth = 201;
  constexpr int32_t kHeight = 41;
  auto source = Picture::Create(kWidth, kHeight, 8);
  std::vector<int64_t> expected(256, 0);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      uint8_t index = static_cast<uint8_t>((x + y) & 1);
      if (y == 20) index = 5;                                                  // across
      if (x == 100) index = 6;                                                 // down
      if (x == 5 * y) index = 7;                                               // a shallow slope
      if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) index = 8;  // the frame
      source->Row(y)[x] = index;
      ++expected[index];
    }
  }
  const int32_t canvasWidth = 230;
  const int32_t canvasHeight = 233;
  Fenced canvas(canvasWidth, canvasHeight, 8);
  const TurnPlacement placement = TurnPlacement::Centred(kWidth, kHeight, canvasWidth, canvasHeight);
  TurnBackground background;
  background.set(0).set(1);
  for (int k = 0; k <= 255; ++k) {
    canvas.Fill(200);  // the canvas's own picture
    ASSERT_TRUE(ExactTurn(*source, background, canvas.Canvas(), TurnAngle::OfSliderPosition(k), placement));
    ASSERT_FALSE(canvas.Breach()) << "position " << k << ": " << *canvas.Breach();
    std::vector<int64_t> seen(256, 0);
    int32_t left = canvasWidth;
    int32_t right = -1;
    int32_t top = canvasHeight;
    int32_t bottom = -1;
    for (int32_t y = 0; y < canvasHeight; ++y) {
      for (int32_t x = 0; x < canvasWidth; ++x) {
        const uint8_t index = canvas.Canvas().Row(y)[x];
        ++seen[index];
        if (index == 200) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    for (const int index : {5, 6, 7, 8}) {
      ASSERT_EQ(seen[index], expected[index]) << "position " << k << ": pixels of the line of " << index;
    }
    ASSERT_EQ(seen[0] + seen[1], 0) << "position " << k << ": background drawn";
    ASSERT_EQ(seen[200], int64_t{canvasWidth} * canvasHeight - (kWidth * kHeight - expected[0] - expected[1]));
    // The frame's reach is the picture's: centred, within the strays of
    // two of its corners.
    EXPECT_LE(std::abs(left - (canvasWidth - 1 - right)), 4) << "position " << k;
    EXPECT_LE(std::abs(top - (canvasHeight - 1 - bottom)), 4) << "position " << k;
  }
}

// The background set is the caller's: an index in it is never drawn, any
// other is, 0 and 1 included.
TEST(ExactTurnBackground, OnlyTheIndicesOfTheSetAreLeftOut) {
  auto source = Picture::Create(6, 5, 8);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 6; ++x) source->Row(y)[x] = static_cast<uint8_t>((x + 2 * y) % 4 == 0 ? 7 : x + y);
  }
  const TurnCanvasSize size = CanvasForTurn(6, 5);
  Fenced canvas(size.width, size.height, 8);
  TurnBackground background;
  background.set(7);
  for (const TurnAngle& angle : {TurnAngle(), TurnAngle::OfDegrees(33), TurnAngle::OfDegrees(180)}) {
    canvas.Fill(250);
    ASSERT_TRUE(
        ExactTurn(*source, background, canvas.Canvas(), angle, TurnPlacement::Centred(6, 5, size.width, size.height)));
    std::vector<int> seen(256, 0);
    for (int32_t y = 0; y < size.height; ++y) {
      for (int32_t x = 0; x < size.width; ++x) ++seen[canvas.Canvas().Row(y)[x]];
    }
    std::vector<int> expected(256, 0);
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 6; ++x) ++expected[source->Row(y)[x]];
    }
    EXPECT_EQ(seen[7], 0);
    for (int index = 0; index < 250; ++index) {
      if (index != 7) {
        EXPECT_EQ(seen[index], expected[index]) << "index " << index;
      }
    }
  }
}

// A canvas of another depth, or a placement made for a picture of another
// size, is refused, and the canvas is left as it was.
TEST(ExactTurnRefuses, OtherDepthsAndPlacements) {
  auto eight = DistinctPicture(4, 3, 8);
  auto thirtyTwo = DistinctPicture(4, 3, 32);
  Fenced canvas8(12, 12, 8);
  Fenced canvas32(12, 12, 32);
  canvas8.Fill(3);
  canvas32.Fill(3);
  const TurnPlacement placement = TurnPlacement::Centred(4, 3, 12, 12);
  const TurnPlacement otherSize = TurnPlacement::Centred(3, 4, 12, 12);
  const TurnBackground none;
  EXPECT_FALSE(ExactTurn(*eight, none, canvas32.Canvas(), TurnAngle(), placement));
  EXPECT_FALSE(ExactTurn(*thirtyTwo, none, canvas8.Canvas(), TurnAngle(), placement));
  EXPECT_FALSE(ExactTurn(*thirtyTwo, canvas8.Canvas(), TurnAngle(), placement));
  EXPECT_FALSE(ExactTurn(*eight, canvas32.Canvas(), TurnAngle(), placement));
  EXPECT_FALSE(ExactTurn(*eight, none, canvas8.Canvas(), TurnAngle(), otherSize));
  EXPECT_FALSE(ExactTurn(*thirtyTwo, canvas32.Canvas(), TurnAngle(), otherSize));
  auto noMemory = Picture::Create(4, 3, 8, false);
  EXPECT_FALSE(ExactTurn(*noMemory, none, canvas8.Canvas(), TurnAngle(), placement));
  for (Fenced* canvas : {&canvas8, &canvas32}) {
    const Picture& picture = canvas->Canvas();
    EXPECT_TRUE(std::all_of(picture.Bits(), picture.Bits() + picture.ByteCount(), [](uint8_t b) { return b == 3; }));
  }
}

}  // namespace
