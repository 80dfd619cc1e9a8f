// The filtered turn on premultiplied pixels: at rest and at the quarter
// turns the picture exactly, partial alpha and all; in between, the
// inside of a picture of one colour keeps that colour exactly however
// often it is turned (nothing darkens), its outline takes partial alpha
// from its coverage, a given canvas shows wherever the turn does not cover
// it, and the turn stays on the canvas made for it at every angle. The
// sources are allocated to their size, so that a read past them fails
// under AddressSanitizer; the canvases lie in fenced memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fenced_canvas.h"
#include "filtered_turn.h"
#include "picture.h"
#include "turn_angle.h"
#include "turn_placement.h"

namespace {

uint32_t At(const Picture& picture, int32_t x, int32_t y) {
  uint32_t pixel = 0;
  std::memcpy(&pixel, picture.Row(y) + int64_t{x} * 4, sizeof pixel);
  return pixel;
}

void Put(Picture& picture, int32_t x, int32_t y, uint32_t pixel) {
  std::memcpy(picture.Row(y) + int64_t{x} * 4, &pixel, sizeof pixel);
}

uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

// A 32-bit canvas in fenced memory.
class Fenced {
 public:
  Fenced(int32_t width, int32_t height)
      : memory_(width * 4, height), picture_(Picture::CreateIn(memory_.Canvas(), width, height, 32)) {}

  Picture& Canvas() { return *picture_; }
  void Fill(uint32_t pixel) {
    for (int32_t y = 0; y < picture_->Height(); ++y) {
      for (int32_t x = 0; x < picture_->Width(); ++x) Put(*picture_, x, y, pixel);
    }
  }
  std::optional<std::string> Breach() const { return memory_.Breach(); }

 private:
  FencedCanvas memory_;
  std::unique_ptr<Picture> picture_;
};

std::unique_ptr<Picture> OneColour(int32_t width, int32_t height, uint32_t pixel) {
  auto picture = Picture::Create(width, height, 32);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) Put(*picture, x, y, pixel);
  }
  return picture;
}

// Seeded premultiplied pixels of every alpha, a quarter of them 128.
std::unique_ptr<Picture> Speckled(int32_t width, int32_t height, uint32_t seed) {
  std::mt19937 random(seed);
  auto picture = Picture::Create(width, height, 32);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t alpha = random() % 4 == 0 ? 128 : random() % 256;
      uint32_t pixel = alpha << 24;
      for (int shift = 0; shift < 24; shift += 8)
        pixel |= (alpha == 0 ? 0 : static_cast<uint32_t>(random() % (alpha + 1))) << shift;
      Put(*picture, x, y, pixel);
    }
  }
  return picture;
}

const TurnQuality kQualities[] = {TurnQuality::kMoving, TurnQuality::kResting};

const char* NameOf(TurnQuality quality) { return quality == TurnQuality::kMoving ? "moving" : "resting"; }

// At rest and at every quarter turn, each pixel where the rotation puts
// it, unchanged, on a cleared canvas; on a given one drawn over it.
TEST(FilteredTurnExactly, AtRestAndAtTheQuarterTurns) {
  for (const auto& [width, height] : {std::pair{7, 4}, std::pair{6, 6}, std::pair{1, 1}, std::pair{33, 17}}) {
    const auto source = Speckled(width, height, 7);
    const TurnCanvasSize size = CanvasForTurn(width, height);
    const TurnPlacement placement = TurnPlacement::Centred(width, height, size.width, size.height);
    for (const TurnQuality quality : kQualities) {
      for (int quarters = 0; quarters < 4; ++quarters) {
        Fenced canvas(size.width, size.height);
        canvas.Fill(0);
        ASSERT_TRUE(FilteredTurn(*source, canvas.Canvas(), TurnAngle::OfTurn(quarters, 4), placement, quality));
        ASSERT_FALSE(canvas.Breach());
        int64_t drawn = 0;
        for (int32_t y = 0; y < height; ++y) {
          for (int32_t x = 0; x < width; ++x) {
            int64_t u = 2 * int64_t{x} + 1 - placement.TwicePictureX();
            int64_t v = 2 * int64_t{y} + 1 - placement.TwicePictureY();
            for (int q = 0; q < quarters; ++q) std::tie(u, v) = std::pair{v, -u};
            const auto column = static_cast<int32_t>((u + placement.TwiceCanvasX() - 1) / 2);
            const auto row = static_cast<int32_t>((v + placement.TwiceCanvasY() - 1) / 2);
            ASSERT_EQ(At(canvas.Canvas(), column, row), At(*source, x, y))
                << NameOf(quality) << ", " << width << " x " << height << ", " << quarters << " quarters, (" << x
                << ", " << y << ")";
            drawn += At(*source, x, y) != 0;
          }
        }
        int64_t nonzero = 0;
        for (int32_t y = 0; y < size.height; ++y) {
          for (int32_t x = 0; x < size.width; ++x) nonzero += At(canvas.Canvas(), x, y) != 0;
        }
        EXPECT_EQ(nonzero, drawn) << "pixels drawn past the picture";
      }
    }
  }
}

// The middle of a picture of one colour: exactly that colour, partial
// alpha and all, after ten turns there and back by an angle that moves
// every line by a fraction; rounded down instead of to nearest, each pass
// would take a little off.
TEST(FilteredTurnOfOneColour, KeepsItExactlyHoweverOftenTurned) {
  for (const uint32_t colour : {0xFF808080u, 0x80402010u, 0xFFFFFFFFu, 0x01010101u}) {
    for (const TurnQuality quality : kQualities) {
      auto picture = OneColour(40, 30, colour);
      const TurnCanvasSize size = CanvasForTurn(40, 30);
      for (int trip = 0; trip < 10; ++trip) {
        for (const double degrees : {17.0, -17.0}) {
          auto turned = Picture::Create(size.width, size.height, 32);
          ASSERT_TRUE(FilteredTurn(*picture, *turned, TurnAngle::OfDegrees(degrees),
                                   TurnPlacement::Centred(picture->Width(), picture->Height(), size.width, size.height),
                                   quality));
          picture = std::move(turned);
        }
      }
      // Ten round trips eat into the edges, but not into the middle.
      const int32_t cx = size.width / 2;
      const int32_t cy = size.height / 2;
      for (int32_t y = cy - 5; y <= cy + 5; ++y) {
        for (int32_t x = cx - 8; x <= cx + 8; ++x) {
          ASSERT_EQ(At(*picture, x, y), colour) << NameOf(quality) << " at (" << x << ", " << y << ")";
        }
      }
    }
  }
}

// At 30 degrees: the inside keeps its alpha (128 stays 128), the outline
// has partial alpha between 0 and the picture's, each pixel's colours at
// most its alpha, and nothing is drawn that the turned picture does not
// cover in part.
TEST(FilteredTurnOutline, TakesPartialAlphaFromCoverage) {
  for (const uint32_t colour : {0xFFC08040u, 0x80402010u}) {
    for (const TurnQuality quality : kQualities) {
      const auto source = OneColour(50, 20, colour);
      const TurnCanvasSize size = CanvasForTurn(50, 20);
      Fenced canvas(size.width, size.height);
      canvas.Fill(0);
      const TurnPlacement placement = TurnPlacement::Centred(50, 20, size.width, size.height);
      ASSERT_TRUE(FilteredTurn(*source, canvas.Canvas(), TurnAngle::OfDegrees(30), placement, quality));
      ASSERT_FALSE(canvas.Breach());
      const double c = std::cos(30 * 3.14159265358979 / 180);
      const double s = std::sin(30 * 3.14159265358979 / 180);
      int partial = 0;
      for (int32_t y = 0; y < size.height; ++y) {
        for (int32_t x = 0; x < size.width; ++x) {
          const uint32_t pixel = At(canvas.Canvas(), x, y);
          for (int shift = 0; shift < 24; shift += 8) ASSERT_LE((pixel >> shift) & 0xFF, Alpha(pixel));
          // The pixel's centre in the picture's own frame, from its centre.
          const double dx = x + 0.5 - placement.CanvasX();
          const double dy = y + 0.5 - placement.CanvasY();
          const double px = dx * c - dy * s + static_cast<double>(placement.TwicePictureX()) / 2 - 25;
          const double py = dx * s + dy * c + static_cast<double>(placement.TwicePictureY()) / 2 - 10;
          const double inside = std::min(25 - std::fabs(px), 10 - std::fabs(py));  // from the nearest side
          if (inside > 3) {
            ASSERT_EQ(pixel, colour) << NameOf(quality) << " inside at (" << x << ", " << y << ")";
          } else if (inside < -2) {
            ASSERT_EQ(pixel, 0u) << NameOf(quality) << " outside at (" << x << ", " << y << ")";
          } else if (Alpha(pixel) > 0 && Alpha(pixel) < Alpha(colour)) {
            ++partial;
          }
        }
      }
      // Around 140 pixels of outline, nearly all of them partly covered.
      EXPECT_GT(partial, 100) << NameOf(quality);
    }
  }
}

// On a given canvas, the canvas's own picture stays wherever the turn
// does not cover it, shows through where it covers in part, and the turn
// is drawn over it where it covers whole: partial alpha composited.
TEST(FilteredTurnOnAGivenCanvas, DrawsOverTheCanvasAsItStands) {
  const uint32_t under = 0xFF2040E0u;
  const uint32_t over = 0x80402010u;  // alpha 128
  // over + under (1 - 128/255), per channel, rounded.
  uint32_t both = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t sum = ((over >> shift) & 0xFF) + (((under >> shift) & 0xFF) * 127 + 127) / 255;
    both |= sum << shift;
  }
  for (const TurnQuality quality : kQualities) {
    const auto source = OneColour(30, 20, over);
    Fenced canvas(61, 50);
    canvas.Fill(under);
    const TurnPlacement placement = TurnPlacement::Centred(30, 20, 61, 50);
    ASSERT_TRUE(FilteredTurn(*source, canvas.Canvas(), TurnAngle::OfDegrees(-20), placement, quality));
    ASSERT_FALSE(canvas.Breach());
    int kept = 0;
    int whole = 0;
    for (int32_t y = 0; y < 50; ++y) {
      for (int32_t x = 0; x < 61; ++x) {
        const uint32_t pixel = At(canvas.Canvas(), x, y);
        ASSERT_EQ(Alpha(pixel), 255u) << "(" << x << ", " << y << ")";
        kept += pixel == under;
        whole += pixel == both;
      }
    }
    // The picture, 600 pixels, turned in the middle of 3050.
    EXPECT_GT(kept, 2300) << NameOf(quality);
    EXPECT_GT(whole, 450) << NameOf(quality);
    EXPECT_EQ(At(canvas.Canvas(), 30, 25), both);
    EXPECT_EQ(At(canvas.Canvas(), 0, 0), under);
  }
}

// The canvas made for a picture holds the whole filtered turn at every
// slider position: drawn on a canvas 16 pixels larger, centred the same
// way, nothing lands in the margin.
TEST(FilteredTurnOnTheMadeCanvas, NothingIsCutAtAnyAngle) {
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{16, 12}, std::pair{64, 63}}) {
    const auto source = OneColour(width, height, 0xFFFFFFFFu);
    const TurnCanvasSize size = CanvasForTurn(width, height);
    const int32_t side = size.width + 16;
    const TurnPlacement placement = TurnPlacement::Centred(width, height, side, side);
    for (const TurnQuality quality : kQualities) {
      for (int k = 0; k < 255; ++k) {
        Fenced canvas(side, side);
        canvas.Fill(0);
        ASSERT_TRUE(FilteredTurn(*source, canvas.Canvas(), TurnAngle::OfSliderPosition(k), placement, quality));
        for (int32_t y = 0; y < side; ++y) {
          for (int32_t x = 0; x < side; ++x) {
            const bool margin = std::min({x, y, side - 1 - x, side - 1 - y}) < 8;
            if (margin) {
              ASSERT_EQ(At(canvas.Canvas(), x, y), 0u) << NameOf(quality) << ", " << width << " x " << height
                                                       << ", position " << k << ", (" << x << ", " << y << ")";
            }
          }
        }
      }
    }
  }
}

// Spread over threads, the frame is the same, byte for byte, whatever the
// bands.
TEST(FilteredTurnInBands, TheSameFrameOnAnyNumberOfThreads) {
  const auto source = Speckled(97, 61, 3);
  const TurnCanvasSize size = CanvasForTurn(97, 61);
  const TurnPlacement placement = TurnPlacement::Centred(97, 61, size.width, size.height);
  for (const TurnQuality quality : kQualities) {
    for (const double degrees : {31.0, -44.0, 100.0}) {
      Fenced one(size.width, size.height);
      one.Fill(0x40404040u);
      ASSERT_TRUE(FilteredTurn(*source, one.Canvas(), TurnAngle::OfDegrees(degrees), placement, quality, 1));
      for (const int threads : {2, 3, 8, 200}) {
        Fenced many(size.width, size.height);
        many.Fill(0x40404040u);
        ASSERT_TRUE(FilteredTurn(*source, many.Canvas(), TurnAngle::OfDegrees(degrees), placement, quality, threads));
        ASSERT_FALSE(many.Breach());
        ASSERT_EQ(std::memcmp(one.Canvas().Bits(), many.Canvas().Bits(), static_cast<size_t>(one.Canvas().ByteCount())),
                  0)
            << NameOf(quality) << ", " << degrees << " degrees, " << threads << " threads";
      }
    }
  }
}

// A canvas or a source of another depth, or a placement made for a picture
// of another size, is refused, and the canvas is left as it was.
TEST(FilteredTurnRefuses, OtherDepthsAndPlacements) {
  const auto source = OneColour(4, 3, 0xFFFFFFFFu);
  auto eight = Picture::Create(4, 3, 8);
  Fenced canvas(12, 12);
  canvas.Fill(0x12345678u);
  auto canvas8 = Picture::Create(12, 12, 8);
  const TurnPlacement placement = TurnPlacement::Centred(4, 3, 12, 12);
  EXPECT_FALSE(FilteredTurn(*eight, canvas.Canvas(), TurnAngle::OfDegrees(10), placement, TurnQuality::kMoving));
  EXPECT_FALSE(FilteredTurn(*source, *canvas8, TurnAngle::OfDegrees(10), placement, TurnQuality::kMoving));
  EXPECT_FALSE(FilteredTurn(*source, canvas.Canvas(), TurnAngle::OfDegrees(10), TurnPlacement::Centred(3, 4, 12, 12),
                            TurnQuality::kResting));
  for (int32_t y = 0; y < 12; ++y) {
    for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(At(canvas.Canvas(), x, y), 0x12345678u);
  }
}

}  // namespace
