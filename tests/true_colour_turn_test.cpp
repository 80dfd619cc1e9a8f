// The true-colour turn is the 8-bit wide turn on 32-bit pixels: for a
// picture of at most 254 colours and background, turned both ways from the
// same tables, every canvas pixel of the 32-bit frame is the 8-bit frame's
// index looked up in the palette the 32-bit source was made through, the
// background (index 0 or 1, alpha 0) included. Both canvases are fenced, and
// both start from the leftovers of an earlier frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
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
#include "remap.h"
#include "turn_geometry.h"
#include "wide_tables.h"

namespace {

class NoMessages : public MessageBox {
 public:
  void Show(std::string_view text, MessageStyle) override { ADD_FAILURE() << "unexpected message:" << text; }
};

struct Size {
  int32_t width;
  int32_t height;
};

uint32_t PixelAt(const Picture& picture, int32_t x, int32_t y) {
  uint32_t pixel = 0;
  std::memcpy(&pixel, picture.Row(y) + int64_t{x} * 4, sizeof pixel);
  return pixel;
}

// A palette of 256 colours: index 0 transparent black, what the 32-bit
// clear leaves; index 1 another colour of alpha 0, background too; the
// others of any colour and alpha but 0.
Picture::Palette PaletteFor(std::mt19937& random) {
  Picture::Palette palette{};
  std::uniform_int_distribution<uint32_t> colour;
  palette[1] = 0x00C0FFEEu;
  for (size_t n = 2; n < palette.size(); ++n) {
    palette[n] = colour(random);
    if ((palette[n] >> 24) == 0) palette[n] |= 0x80000000u;
  }
  return palette;
}

// The 8-bit picture and the same picture through `palette` in 32 bits.
// The 8-bit rows' padding is background, as in every made source.
struct SourcePair {
  std::unique_ptr<Picture> indices;
  std::unique_ptr<Picture> colours;
};

SourcePair MakeSources(Size size, double background, const Picture::Palette& palette, std::mt19937& random) {
  SourcePair pair{Picture::Create(size.width, size.height, 8), Picture::Create(size.width, size.height, 32)};
  FillRandom(*pair.indices, background, random);
  for (int32_t y = 0; y < size.height; ++y) {
    uint8_t* row = pair.indices->Row(y);
    std::fill(row + size.width, row + pair.indices->Stride(), uint8_t{0});
    for (int32_t x = 0; x < size.width; ++x) {
      std::memcpy(pair.colours->Row(y) + int64_t{x} * 4, &palette[row[x]], 4);
    }
  }
  return pair;
}

// Both canvases of one size, in fenced memory.
class FencedPair {
 public:
  explicit FencedPair(Size size)
      : eight_(Picture::RowStride(size.width, size.height, 8).value_or(0), size.height),
        thirtyTwo_(Picture::RowStride(size.width, size.height, 32).value_or(0), size.height),
        indices_(Picture::CreateIn(eight_.Canvas(), size.width, size.height, 8)),
        colours_(Picture::CreateIn(thirtyTwo_.Canvas(), size.width, size.height, 32)) {}

  Picture& Indices() { return *indices_; }
  Picture& Colours() { return *colours_; }

  void Smudge(uint8_t value) {
    std::fill(eight_.Canvas().begin(), eight_.Canvas().end(), value);
    std::fill(thirtyTwo_.Canvas().begin(), thirtyTwo_.Canvas().end(), value);
  }

  // A write past either canvas, or the first pixel where the 32-bit one is
  // not the 8-bit one through `palette`.
  std::optional<std::string> Fault(const Picture::Palette& palette) const {
    if (const auto breach = thirtyTwo_.Breach()) return "the 32-bit turn wrote " + *breach;
    if (const auto breach = eight_.Breach()) return "the 8-bit turn wrote " + *breach;
    for (int32_t y = 0; y < indices_->Height(); ++y) {
      const uint8_t* row = indices_->Row(y);
      for (int32_t x = 0; x < indices_->Width(); ++x) {
        const uint32_t pixel = PixelAt(*colours_, x, y);
        if (pixel != palette[row[x]]) {
          return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(pixel) + ", not " +
                 std::to_string(palette[row[x]]) + " of index " + std::to_string(row[x]);
        }
      }
    }
    return std::nullopt;
  }

 private:
  FencedCanvas eight_;
  FencedCanvas thirtyTwo_;
  std::unique_ptr<Picture> indices_;
  std::unique_ptr<Picture> colours_;
};

// Bands of a few canvas rows for any source: their edges fall everywhere.
constexpr CanvasBands InBandsOf(int32_t rows) { return {0, rows}; }

struct TurnCase {
  const char* name;
  Size source;
  Size canvas;  // {0, 0}: the canvas FitWideTurn makes for a picture of the source's size
  double background;
  int angleStep;  // angle indices 0, step, 2 step, ... up to 255; 0: those of kFewAngles
  CanvasBands bands = kCanvasBands;
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

// Still, on either side of a quarter, a half and three quarters of a turn, and a hair short of a whole one.
const int kFewAngles[] = {0, 1, 63, 64, 65, 127, 128, 129, 191, 192, 193, 254, 255};

std::vector<int> AnglesOf(const TurnCase& c) {
  if (c.angleStep == 0) return {std::begin(kFewAngles), std::end(kFewAngles)};
  std::vector<int> angles;
  for (int angle = 0; angle < kTableSize; angle += c.angleStep) angles.push_back(angle);
  return angles;
}

class TrueColourFrames : public testing::TestWithParam<TurnCase> {};

TEST_P(TrueColourFrames, AreThe8BitFramesThroughThePalette) {
  const TurnCase& c = GetParam();
  std::mt19937 random(SeedOf(c.name));
  const Picture::Palette palette = PaletteFor(random);
  const SourcePair sources = MakeSources(c.source, c.background, palette, random);
  ASSERT_TRUE(sources.indices && sources.colours);
  const int32_t madeSide = FitWideTurn(c.source.width, c.source.height).canvasSide;
  FencedPair canvases(c.canvas.width == 0 ? Size{madeSide, madeSide} : c.canvas);

  auto angles = std::make_unique<FormState>();
  FillAngleTables(*angles);
  // The same tables for both turns, sized for the 8-bit source's byte
  // columns; the 32-bit turn reads only its pixel columns' entries.
  WideTables tables;
  tables.SizeFor(c.source.width, c.source.height, sources.indices->Stride());
  NoMessages messages;
  for (const int angle : AnglesOf(c)) {
    canvases.Smudge(static_cast<uint8_t>(0x80 | angle));
    ComputeWideTables(tables, *angles, static_cast<int16_t>(angle));
    WideRemap(tables, canvases.Indices().Handle(), sources.indices->Handle(), messages, c.bands);
    ASSERT_TRUE(WideRemapTrueColour(tables, canvases.Colours().Handle(), sources.colours->Handle(), c.bands));
    if (const auto fault = canvases.Fault(palette)) FAIL() << "angle index " << angle << ": " << *fault;
  }
}

const TurnCase kTurnCases[] = {
    // At every angle: odd and even, on the canvases made for them and on
    // one that cuts, and one walked in bands of a few rows.
    {"odd_151x149", {151, 149}, {0, 0}, 0.3, 1},
    {"even_256", {256, 256}, {0, 0}, 0.05, 1},
    {"odd_301x263", {301, 263}, {0, 0}, 0.5, 1},
    {"one_pixel_into_8", {1, 1}, {8, 8}, 0.3, 1},
    {"odd_37x53_into_61x47", {37, 53}, {61, 47}, 0.3, 1},
    {"even_150_into_200_in_bands_of_7", {150, 150}, {200, 200}, 0.3, 1, InBandsOf(7)},
    // At every few angles: more sizes and canvases, cut on every side.
    {"even_2x2_into_4", {2, 2}, {4, 4}, 0.3, 3},
    {"tiny_3x5_into_4x4", {3, 5}, {4, 4}, 0.5, 3},
    {"even_100x200_into_smaller_90x70", {100, 200}, {90, 70}, 0.3, 5},
    {"canvas_one_column", {40, 40}, {1, 60}, 0.3, 5},
    {"canvas_one_row", {40, 40}, {61, 1}, 0.3, 5},
    {"photo_700x500_into_smaller_301x203", {700, 500}, {301, 203}, 0.1, 16},
    {"odd_1001", {1001, 1001}, {0, 0}, 0.02, 32},
    {"line_3000x2_into_3100x2100", {3000, 2}, {3100, 2100}, 0.3, 16},
    // Across the bands' threshold (kCanvasBands.fromSourceRows, 1280 rows):
    // one walk below it, bands past it.
    {"even_1280_one_walk", {1280, 1280}, {0, 0}, 0.05, 0},
    {"odd_1281_in_bands", {1281, 1281}, {0, 0}, 0.05, 0},
    {"tall_3x1500_into_1000x1600_in_bands", {3, 1500}, {1000, 1600}, 0.3, 16},
    {"odd_1001x1401_into_smaller_700x801_in_bands", {1001, 1401}, {700, 801}, 0.3, 0},
    {"even_2048_in_bands", {2048, 2048}, {0, 0}, 0.02, 0},
    {"odd_301x263_in_bands_of_13", {301, 263}, {0, 0}, 0.5, 3, InBandsOf(13)},
};

INSTANTIATE_TEST_SUITE_P(Cases, TrueColourFrames, testing::ValuesIn(kTurnCases),
                         [](const testing::TestParamInfo<TurnCase>& p) { return std::string(p.param.name); });

struct Span {
  int32_t low;
  int32_t high;
};

struct AnyTablesCase {
  const char* name;
  Size source;
  Size canvas;
  Span colX, rowX, colY, minusRowY;  // where each table's entries lie (RowY negated)
};

void PrintTo(const AnyTablesCase& c, std::ostream* out) { *out << c.name; }

class TrueColourOfAnyTables : public testing::TestWithParam<AnyTablesCase> {};

// Tables no angle gives, past every edge and past 32 bits: the two turns
// still agree pixel for pixel.
TEST_P(TrueColourOfAnyTables, AgreesWithThe8BitTurn) {
  const AnyTablesCase& c = GetParam();
  std::mt19937 random(SeedOf(c.name));
  const Picture::Palette palette = PaletteFor(random);
  FencedPair canvases(c.canvas);
  WideTables tables;
  tables.SizeFor(c.source.width, c.source.height, Picture::RowStride(c.source.width, c.source.height, 8).value());
  const auto draw = [&random](Span span) {
    return std::uniform_int_distribution<int32_t>(span.low, span.high)(random);
  };
  NoMessages messages;
  for (int frame = 0; frame < 40; ++frame) {
    const SourcePair sources = MakeSources(c.source, 0.3, palette, random);
    for (size_t n = 0; n < tables.ColX.size(); ++n) tables.ColX[n] = draw(c.colX), tables.ColY[n] = draw(c.colY);
    for (size_t n = 0; n < tables.RowX.size(); ++n) tables.RowX[n] = draw(c.rowX), tables.RowY[n] = -draw(c.minusRowY);
    // Rising and falling (one walk), rising from row 0 on and falling (bands).
    if (frame % 4 == 2) std::sort(tables.RowY.begin(), tables.RowY.end());
    if (frame % 4 == 3) std::sort(tables.RowY.rbegin(), tables.RowY.rend());
    const CanvasBands bands = frame % 4 == 0 ? kCanvasBands : InBandsOf(3);
    canvases.Smudge(static_cast<uint8_t>(0x80 | frame));
    WideRemap(tables, canvases.Indices().Handle(), sources.indices->Handle(), messages, bands);
    ASSERT_TRUE(WideRemapTrueColour(tables, canvases.Colours().Handle(), sources.colours->Handle(), bands));
    if (const auto fault = canvases.Fault(palette)) FAIL() << "frame " << frame << ": " << *fault;
  }
}

constexpr int32_t kMax = INT32_MAX;
constexpr int32_t kMin = INT32_MIN + 1;  // RowY is drawn negated

const AnyTablesCase kAnyTablesCases[] = {
    {"around_every_edge", {61, 45}, {13, 11}, {-3, 15}, {-3, 3}, {-3, 13}, {-3, 3}},
    {"past_the_16_bit_columns", {21, 13}, {33000, 3}, {32734, 32800}, {-3, 3}, {-3, 5}, {-3, 3}},
    {"full_32_bits", {61, 45}, {64, 64}, {kMin, kMax}, {kMin, kMax}, {kMin, kMax}, {kMin, kMax}},
    {"offsets_past_32_bits", {45, 61}, {64, 50}, {-3, 70}, {-3, 3}, {40000000, 40000040}, {-40000040, -40000000}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TrueColourOfAnyTables, testing::ValuesIn(kAnyTablesCases),
                         [](const testing::TestParamInfo<AnyTablesCase>& p) { return std::string(p.param.name); });

// Unless both bitmaps are 32 bits per pixel nothing is drawn and nothing
// shown: the canvas keeps what it held.
TEST(TrueColourTurn, TakesOnly32BitBitmaps) {
  WideTables tables;
  tables.SizeFor(10, 10, 40);
  auto angles = std::make_unique<FormState>();
  FillAngleTables(*angles);
  ComputeWideTables(tables, *angles, 64);
  const struct {
    uint16_t canvasBits;
    uint16_t sourceBits;
  } depths[] = {{8, 32}, {32, 8}, {24, 32}, {8, 8}};
  for (const auto& d : depths) {
    auto canvas = Picture::Create(20, 20, d.canvasBits);
    auto source = Picture::Create(10, 10, d.sourceBits);
    std::fill(canvas->Bits(), canvas->Bits() + canvas->ByteCount(), uint8_t{0x33});
    std::fill(source->Bits(), source->Bits() + source->ByteCount(), uint8_t{0xFF});
    EXPECT_FALSE(WideRemapTrueColour(tables, canvas->Handle(), source->Handle()))
        << d.canvasBits << " onto " << d.sourceBits;
    EXPECT_TRUE(std::all_of(canvas->Bits(), canvas->Bits() + canvas->ByteCount(), [](uint8_t v) { return v == 0x33; }))
        << d.canvasBits << " onto " << d.sourceBits;
  }
  // A canvas or source without pixel memory: the other is only cleared.
  auto canvas = Picture::Create(20, 20, 32);
  auto bare = Picture::Create(10, 10, 32, false);
  std::fill(canvas->Bits(), canvas->Bits() + canvas->ByteCount(), uint8_t{0x33});
  EXPECT_TRUE(WideRemapTrueColour(tables, canvas->Handle(), bare->Handle()));
  EXPECT_TRUE(std::all_of(canvas->Bits(), canvas->Bits() + canvas->ByteCount(), [](uint8_t v) { return v == 0; }));
}

// The picture module takes the true-colour source and canvas made for the
// largest picture the program turns, 4096 pixels on its longer side, of
// any shape, and so the turn's own memory with them.
TEST(TrueColourTurn, TheLargestMadeSourceAndCanvasArePictures) {
  int32_t largestCanvas = 0;
  for (const Size shape :
       {Size{4096, 4096}, Size{4096, 4095}, Size{4096, 3072}, Size{3072, 4096}, Size{4096, 1}, Size{1, 4096}}) {
    const TurnGeometry fit = FitWideTurnAt(shape.width, shape.height, 4096);
    largestCanvas = std::max(largestCanvas, fit.canvasSide);
    EXPECT_TRUE(Picture::Create(fit.canvasSide, fit.canvasSide, 32, false)) << shape.width << "x" << shape.height;
    EXPECT_TRUE(Picture::Create(fit.sourceSide, fit.sourceSide, 32, false)) << shape.width << "x" << shape.height;
  }
  EXPECT_EQ(largestCanvas, 5797);
}

}  // namespace
