// The wide turn keeps the 256-entry turn's arithmetic: where a source fits
// the 256-entry tables, its tables hold the same entries and its remap draws
// the same bytes, byte for byte over the whole canvas memory; past them, it
// draws what the plain wide reference (tests/support) draws, with targets
// past 16 bits and canvas offsets past 32.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "turn_geometry.h"
#include "wide_tables.h"

namespace {

class NoMessages : public MessageBox {
 public:
  void Show(std::string_view text, MessageStyle) override { ADD_FAILURE() << "unexpected message:" << text; }
};

std::unique_ptr<FormState> AngleTables() {
  auto state = std::make_unique<FormState>();
  FillAngleTables(*state);
  return state;
}

// Every entry the 256-entry tables fill, for sources up to 256 a side,
// odd and even, square or not, one pixel wide or high, at every angle.
TEST(WideTables, HoldTheEntriesOfThe256EntryTables) {
  auto narrow = AngleTables();
  const int sides[] = {1, 2, 3, 8, 37, 100, 149, 150, 151, 199, 200, 250, 255, 256};
  for (const int w : sides) {
    for (const int h : sides) {
      WideTables wide;
      wide.SizeFor(w, h, (w + 3) / 4 * 4);
      for (int k = 0; k < kTableSize; ++k) {
        ComputeOffsetTables(*narrow, static_cast<float>(w), static_cast<float>(h), static_cast<int16_t>(k));
        ComputeWideTables(wide, *narrow, static_cast<int16_t>(k));
        ASSERT_EQ(wide.AngleIdx, narrow->AngleIdx);
        for (size_t i = 0; i < static_cast<size_t>(w); ++i) {
          ASSERT_EQ(wide.ColX[i], narrow->ColX[i]) << w << "x" << h << " angle " << k << " ColX[" << i << "]";
          ASSERT_EQ(wide.ColY[i], narrow->ColY[i]) << w << "x" << h << " angle " << k << " ColY[" << i << "]";
        }
        for (size_t j = 0; j < static_cast<size_t>(h); ++j) {
          ASSERT_EQ(wide.RowX[j], narrow->RowX[j]) << w << "x" << h << " angle " << k << " RowX[" << j << "]";
          ASSERT_EQ(wide.RowY[j], narrow->RowY[j]) << w << "x" << h << " angle " << k << " RowY[" << j << "]";
        }
        // The padding columns' entries stay 0, as those past the source in
        // fresh 256-entry tables do.
        for (size_t i = static_cast<size_t>(w); i < wide.ColX.size(); ++i) {
          ASSERT_EQ(wide.ColX[i], 0) << w << "x" << h << " ColX[" << i << "]";
          ASSERT_EQ(wide.ColY[i], 0) << w << "x" << h << " ColY[" << i << "]";
        }
      }
    }
  }
}

// Past 256 the entries are the formulas of the 256-entry tables, rounded
// to 32 bits by the library's nearbyint: exact halves to even.
TEST(WideTables, EqualTheFormulasRoundedByTheLibraryPast256) {
  auto angles = AngleTables();
  for (const int side : {257, 301, 1000, 1001, 2048, 4099}) {
    WideTables wide;
    wide.SizeFor(side, side - 7, side);
    for (int k = 0; k < kTableSize; k += 3) {
      ComputeWideTables(wide, *angles, static_cast<int16_t>(k));
      const double lastX = side - 1, lastY = side - 8;
      const double sinSpan = lastX * angles->SinTab[static_cast<size_t>(k)];
      const double cosSpan = lastY * angles->CosTab[static_cast<size_t>(k)];
      const auto round = [](double v) { return static_cast<int32_t>(std::nearbyint(v)); };
      for (int i = 0; i < side; ++i) {
        const double f = i / lastX;
        ASSERT_EQ(wide.ColX[static_cast<size_t>(i)], round(sinSpan / 2 - f * sinSpan)) << side << " " << k << " " << i;
        ASSERT_EQ(wide.ColY[static_cast<size_t>(i)], round((cosSpan / 2 - f * cosSpan) + lastY / 1.5))
            << side << " " << k << " " << i;
      }
      for (int j = 0; j < side - 7; ++j) {
        const double f = j / lastY;
        ASSERT_EQ(wide.RowY[static_cast<size_t>(j)], round(sinSpan / 2 - f * sinSpan)) << side << " " << k << " " << j;
        ASSERT_EQ(wide.RowX[static_cast<size_t>(j)], round((cosSpan / 2 - f * cosSpan) + lastY / 1.5))
            << side << " " << k << " " << j;
      }
    }
  }
}

struct Size {
  int32_t width;
  int32_t height;
};

enum class Against { Tables256, WideReference };

// Bands of a few canvas rows for any source: their edges fall everywhere.
constexpr CanvasBands InBandsOf(int32_t rows) { return {0, rows}; }

struct RemapCase {
  const char* name;
  Size source;
  Size canvas;  // {0, 0}: the canvas FitWideTurn makes for a picture of the source's size
  double background;
  int angleStep;  // angle indices 0, step, 2 step, ... up to 255; 0: those of kFewAngles
  Against against;
  CanvasBands bands = kCanvasBands;
};

// Still, on either side of a quarter, a half and three quarters of a turn, and a hair short of a whole one.
const int kFewAngles[] = {0, 1, 63, 64, 65, 127, 128, 129, 191, 192, 193, 254, 255};

std::vector<int> AnglesOf(const RemapCase& c) {
  if (c.angleStep == 0) return {std::begin(kFewAngles), std::end(kFewAngles)};
  std::vector<int> angles;
  for (int angle = 0; angle < kTableSize; angle += c.angleStep) angles.push_back(angle);
  return angles;
}

void PrintTo(const RemapCase& c, std::ostream* out) { *out << c.name; }

class WideRemapFrames : public testing::TestWithParam<RemapCase> {};

TEST_P(WideRemapFrames, DrawWhatTheirMeasureDraws) {
  const RemapCase& c = GetParam();
  std::mt19937 random(SeedOf(c.name));
  auto source = Picture::Create(c.source.width, c.source.height, 8);
  ASSERT_TRUE(source);
  FillRandom(*source, c.background, random);
  const int32_t madeSide = FitWideTurn(c.source.width, c.source.height).canvasSide;
  FencedFrames frames(c.canvas.width == 0 ? madeSide : c.canvas.width,
                      c.canvas.width == 0 ? madeSide : c.canvas.height);
  Picture& canvas = frames.Actual();
  Picture& expected = frames.Expected();

  auto narrow = AngleTables();
  WideTables wide;
  wide.SizeFor(source->Width(), source->Height(), source->Stride());
  NoMessages messages;
  for (const int angle : AnglesOf(c)) {
    // Both start from the same leftovers of an earlier frame.
    frames.Smudge(static_cast<uint8_t>(0x80 | angle));
    ComputeWideTables(wide, *narrow, static_cast<int16_t>(angle));
    WideRemap(wide, canvas.Handle(), source->Handle(), messages, c.bands);
    if (c.against == Against::Tables256) {
      ComputeOffsetTables(*narrow, static_cast<float>(c.source.width), static_cast<float>(c.source.height),
                          static_cast<int16_t>(angle));
      DoImagePro(*narrow, expected.Handle(), source->Handle(), messages);
    } else {
      ReferenceWideRemap(wide, expected.Bits(), expected.Stride(), expected.Height(), source->Bits(), source->Stride(),
                         source->Height());
    }
    if (const auto fault = frames.Fault()) FAIL() << "angle index " << angle << ": " << *fault;
  }
}

// A table of rows: clang-format would put each field of a long row on a line.
// clang-format off
const RemapCase kRemapCases[] = {
    // Against the 256-entry turn, at every angle for a few.
    {"shipped_150_into_200", {150, 150}, {200, 200}, 0.3, 1, Against::Tables256},
    {"odd_151x149_into_200", {151, 149}, {200, 200}, 0.5, 1, Against::Tables256},
    {"full_256_into_384", {256, 256}, {384, 384}, 0.2, 1, Against::Tables256},
    {"made_for_250x180_251_into_324", {251, 251}, {324, 324}, 0.4, 1, Against::Tables256},
    {"one_pixel_into_8", {1, 1}, {8, 8}, 0.3, 1, Against::Tables256},
    {"padding_6_wide", {6, 9}, {20, 20}, 0.3, 1, Against::Tables256},
    // ... and at every third to seventh angle for more sizes and canvases.
    {"even_2x2_into_4", {2, 2}, {4, 4}, 0.3, 3, Against::Tables256},
    {"tiny_3x5_into_4x4", {3, 5}, {4, 4}, 0.5, 3, Against::Tables256},
    {"odd_37x53_into_61x47", {37, 53}, {61, 47}, 0.3, 3, Against::Tables256},
    {"even_100x200_into_smaller_90x70", {100, 200}, {90, 70}, 0.3, 5, Against::Tables256},
    {"odd_201x99_into_203", {201, 99}, {203, 203}, 0.3, 5, Against::Tables256},
    {"odd_255x256_into_303x301", {255, 256}, {303, 301}, 0.5, 5, Against::Tables256},
    {"even_256x128_into_larger_600x500", {256, 128}, {600, 500}, 0.5, 7, Against::Tables256},
    {"line_256x1_into_300x50", {256, 1}, {300, 50}, 0.5, 5, Against::Tables256},
    {"column_1x256_into_50x300", {1, 256}, {50, 300}, 0.5, 5, Against::Tables256},
    {"canvas_one_column", {40, 40}, {1, 60}, 0.3, 5, Against::Tables256},
    {"canvas_one_row", {40, 40}, {61, 1}, 0.3, 5, Against::Tables256},
    // Past 256, against the plain wide reference.
    {"just_past_257", {257, 257}, {0, 0}, 0.3, 17, Against::WideReference},
    {"odd_301x263", {301, 263}, {0, 0}, 0.5, 11, Against::WideReference},
    {"square_1001", {1001, 1001}, {0, 0}, 0.2, 64, Against::WideReference},
    {"photo_700x500_into_smaller_300x200", {700, 500}, {300, 200}, 0.4, 32, Against::WideReference},
    {"line_3000x2_into_3100x2100", {3000, 2}, {3100, 2100}, 0.3, 16, Against::WideReference},
    {"tall_3x1500_into_1000x1600", {3, 1500}, {1000, 1600}, 0.3, 16, Against::WideReference},
    // In bands of canvas rows: the shipped ones, for sources of more rows
    // than kCanvasBands.fromSourceRows, and bands of a few rows, which the
    // same walk must draw the same way at every angle.
    {"banded_1500x1300", {1500, 1300}, {0, 0}, 0.3, 0, Against::WideReference},
    {"banded_2048x2048", {2048, 2048}, {0, 0}, 0.2, 0, Against::WideReference},
    {"banded_1000x1400_into_smaller_700x800", {1000, 1400}, {700, 800}, 0.3, 0, Against::WideReference},
    {"shipped_150_into_200_in_bands_of_7", {150, 150}, {200, 200}, 0.3, 1, Against::Tables256, InBandsOf(7)},
    {"full_256_into_384_in_bands_of_64", {256, 256}, {384, 384}, 0.2, 1, Against::Tables256, InBandsOf(64)},
    {"odd_37x53_into_61x47_in_bands_of_1", {37, 53}, {61, 47}, 0.3, 1, Against::Tables256, InBandsOf(1)},
    {"one_pixel_into_8_in_bands_of_3", {1, 1}, {8, 8}, 0.3, 1, Against::Tables256, InBandsOf(3)},
    {"canvas_one_row_in_bands_of_5", {40, 40}, {61, 1}, 0.3, 5, Against::Tables256, InBandsOf(5)},
    {"odd_301x263_in_bands_of_13", {301, 263}, {0, 0}, 0.5, 3, Against::WideReference, InBandsOf(13)},
    {"line_3000x2_into_3100x2100_in_bands_of_100", {3000, 2}, {3100, 2100}, 0.3, 16, Against::WideReference,
     InBandsOf(100)},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, WideRemapFrames, testing::ValuesIn(kRemapCases),
                         [](const testing::TestParamInfo<RemapCase>& p) { return std::string(p.param.name); });

struct Span {
  int32_t low;
  int32_t high;
};

struct RandomTablesCase {
  const char* name;
  Size source;
  Size canvas;
  Span colX, rowX, colY, minusRowY;  // where each table's entries lie (RowY negated)
};

void PrintTo(const RandomTablesCase& c, std::ostream* out) { *out << c.name; }

class WideRemapOfAnyTables : public testing::TestWithParam<RandomTablesCase> {};

// Tables no angle gives: the remap trusts nothing about them.
TEST_P(WideRemapOfAnyTables, DrawsWhatTheWideReferenceDraws) {
  const RandomTablesCase& c = GetParam();
  std::mt19937 random(SeedOf(c.name));
  auto source = Picture::Create(c.source.width, c.source.height, 8);
  ASSERT_TRUE(source);
  FencedFrames frames(c.canvas.width, c.canvas.height);
  WideTables tables;
  tables.SizeFor(source->Width(), source->Height(), source->Stride());
  const auto draw = [&random](Span span) {
    return std::uniform_int_distribution<int32_t>(span.low, span.high)(random);
  };
  NoMessages messages;
  for (int frame = 0; frame < 40; ++frame) {
    FillRandom(*source, 0.3, random);
    for (size_t n = 0; n < tables.ColX.size(); ++n) tables.ColX[n] = draw(c.colX), tables.ColY[n] = draw(c.colY);
    for (size_t n = 0; n < tables.RowX.size(); ++n) tables.RowX[n] = draw(c.rowX), tables.RowY[n] = -draw(c.minusRowY);
    // Three frames in four ask for bands of a few rows: with RowY as drawn,
    // rising and falling, which allows no bands; rising from row 0 on; and
    // falling, where bands are taken if the room holds every share.
    if (frame % 4 == 2) std::sort(tables.RowY.begin(), tables.RowY.end());
    if (frame % 4 == 3) std::sort(tables.RowY.rbegin(), tables.RowY.rend());
    frames.Smudge(static_cast<uint8_t>(0x80 | frame));
    WideRemap(tables, frames.Actual().Handle(), source->Handle(), messages,
              frame % 4 == 0 ? kCanvasBands : InBandsOf(3));
    Picture& expected = frames.Expected();
    ReferenceWideRemap(tables, expected.Bits(), expected.Stride(), expected.Height(), source->Bits(), source->Stride(),
                       source->Height());
    if (const auto fault = frames.Fault()) FAIL() << "frame " << frame << ": " << *fault;
  }
}

constexpr int32_t kMax = INT32_MAX;
constexpr int32_t kMin = INT32_MIN + 1;  // RowY is drawn negated

// A table of rows: clang-format would put each field of a long row on a line.
// clang-format off
const RandomTablesCase kRandomTablesCases[] = {
    {"around_every_edge", {61, 45}, {13, 11}, {-3, 15}, {-3, 3}, {-3, 13}, {-3, 3}},
    {"past_the_16_bit_columns", {21, 13}, {33000, 3}, {32734, 32800}, {-3, 3}, {-3, 5}, {-3, 3}},
    {"past_the_16_bit_rows", {13, 21}, {3, 33000}, {-3, 5}, {-3, 3}, {32734, 32800}, {-3, 3}},
    // Sums of two entries that leave 32 bits.
    {"full_32_bits", {61, 45}, {64, 64}, {kMin, kMax}, {kMin, kMax}, {kMin, kMax}, {kMin, kMax}},
    {"sums_about_32_bits", {61, 45}, {64, 64}, {kMax - 40, kMax}, {kMin, kMin + 40}, {kMin, kMin + 40},
     {kMax - 40, kMax}},
    // A column's share of the canvas offset far past 2^31 (40 million rows of
    // 64 bytes), brought back inside by the rows' shares.
    {"offsets_past_32_bits", {45, 61}, {64, 50}, {-3, 70}, {-3, 3}, {40000000, 40000040}, {-40000040, -40000000}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, WideRemapOfAnyTables, testing::ValuesIn(kRandomTablesCases),
                         [](const testing::TestParamInfo<RandomTablesCase>& p) { return std::string(p.param.name); });

// Tables sized for one source and a source of another: no entry past the
// tables' ends is read or written.
TEST(WideTurn, TablesForASmallerSourceDrawItOnlyInPart) {
  auto angles = AngleTables();
  WideTables tables;
  tables.SizeFor(30, 20, 32);
  auto source = Picture::Create(50, 40, 8);
  std::mt19937 random(SeedOf("smaller"));
  FillRandom(*source, 0.2, random);
  FencedFrames frames(90, 90);
  Picture& expected = frames.Expected();
  NoMessages messages;
  for (int angle = 0; angle < kTableSize; angle += 5) {
    ComputeWideTables(tables, *angles, static_cast<int16_t>(angle));
    WideRemap(tables, frames.Actual().Handle(), source->Handle(), messages);
    ReferenceWideRemap(tables, expected.Bits(), expected.Stride(), expected.Height(), source->Bits(), source->Stride(),
                       source->Height());
    if (const auto fault = frames.Fault()) FAIL() << "angle index " << angle << ": " << *fault;
  }
}

// The same refusal as the 256-entry remap: a canvas that is not 8 bits per
// pixel is left as it was.
TEST(WideTurn, RefusesACanvasThatIsNot8Bit) {
  class Recorder : public MessageBox {
   public:
    void Show(std::string_view text, MessageStyle style) override {
      shown.emplace_back(text);
      styles.push_back(style);
    }
    std::vector<std::string> shown;
    std::vector<MessageStyle> styles;
  } messages;
  auto canvas = Picture::Create(20, 20, 24);
  auto source = Picture::Create(10, 10, 8);
  std::fill(canvas->Bits(), canvas->Bits() + canvas->ByteCount(), uint8_t{0x33});
  std::fill(source->Bits(), source->Bits() + source->ByteCount(), uint8_t{7});
  WideTables tables;
  tables.SizeFor(10, 10, source->Stride());
  auto angles = AngleTables();
  ComputeWideTables(tables, *angles, 64);
  WideRemap(tables, canvas->Handle(), source->Handle(), messages);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0], kEightBitOnly);
  EXPECT_EQ(messages.styles[0], MessageStyle::CriticalStop);
  EXPECT_TRUE(std::all_of(canvas->Bits(), canvas->Bits() + canvas->ByteCount(), [](uint8_t v) { return v == 0x33; }));
}

}  // namespace
