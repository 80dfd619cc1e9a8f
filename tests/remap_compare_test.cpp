// The real remap against the plain reference (tests/support), byte for byte
// over the whole canvas memory, on seeded random pictures. The reference
// draws into a buffer fenced with guard bytes; the real one draws into a
// canvas picture of exactly its size, so a stray write shows under ASan.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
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

// Where the tables come from.
enum class Tables {
  Turned,  // the offset tables of the angle, as a redraw computes them
  Random,  // random entries around the canvas's edges
};

struct CompareCase {
  const char* name;
  int sourceWidth;
  int sourceHeight;
  int canvasWidth;
  int canvasHeight;
  uint32_t seed;
  int angleStep;      // angle indices 1, 1 + step, ... up to 255
  double background;  // share of source bytes that are 0 or 1
  Tables tables;
  int columnBase;  // Random tables: ColX lies in base - 3 .. base + canvas width + 2,
  int rowBase;     // ColY in base - 3 .. base + canvas height + 2
};

const CompareCase kCompareCases[] = {
    {"Tiny3x5OnCanvasOf4x4", 3, 5, 4, 4, 1, 1, 0.5, Tables::Turned, 0, 0},
    {"Odd37x23OnSmallerCanvas", 37, 23, 20, 17, 2, 1, 0.5, Tables::Turned, 0, 0},
    {"Odd101x77OnLargerCanvas", 101, 77, 301, 299, 3, 1, 0.6, Tables::Turned, 0, 0},
    {"Odd151x149OnCanvasOf200x200", 151, 149, 200, 200, 4, 1, 0.5, Tables::Turned, 0, 0},
    {"Odd255x256OnLargerCanvas", 255, 256, 303, 301, 5, 1, 0.5, Tables::Turned, 0, 0},
    {"Full256x256OnSmallerCanvas", 256, 256, 97, 61, 6, 3, 0.5, Tables::Turned, 0, 0},
    {"Odd199x255MostlyForeground", 199, 255, 250, 250, 7, 2, 0.1, Tables::Turned, 0, 0},
    {"OnePixelWide", 1, 256, 50, 300, 8, 1, 0.5, Tables::Turned, 0, 0},
    {"OnePixelHigh", 256, 1, 300, 50, 9, 1, 0.5, Tables::Turned, 0, 0},
    // Larger than the tables by a path other than the loader: only its first
    // 256 x 256 byte columns and rows are drawn.
    {"Odd301x263PastTheTables", 301, 263, 310, 310, 10, 5, 0.5, Tables::Turned, 0, 0},
    {"RandomTablesAtEveryEdge", 61, 45, 13, 11, 11, 1, 0.4, Tables::Random, 0, 0},
    {"RandomTablesOnOddCanvas", 9, 7, 5, 3, 12, 1, 0.3, Tables::Random, 0, 0},
    // Targets about the largest 16-bit value, on canvases wide or tall enough
    // to reach it: past 32767 nothing lands.
    {"RandomTablesAt16BitColumnLimit", 21, 13, 32800, 3, 13, 4, 0.3, Tables::Random, 32767 - 30, 0},
    {"RandomTablesAt16BitRowLimit", 13, 21, 3, 32800, 14, 4, 0.3, Tables::Random, 0, 32767 - 30},
};

void FillRandom(uint8_t* bytes, int64_t count, double background, std::mt19937& random) {
  std::bernoulli_distribution isBackground(background);
  std::uniform_int_distribution<int> foreground(2, 255);
  std::uniform_int_distribution<int> zeroOrOne(0, 1);
  for (int64_t n = 0; n < count; ++n) {
    bytes[n] = static_cast<uint8_t>(isBackground(random) ? zeroOrOne(random) : foreground(random));
  }
}

int16_t Clamp16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

void FillRandomTables(FormState& state, const CompareCase& c, std::mt19937& random) {
  std::uniform_int_distribution<int> column(c.columnBase - 3, c.columnBase + c.canvasWidth + 2);
  std::uniform_int_distribution<int> row(c.rowBase - 3, c.rowBase + c.canvasHeight + 2);
  std::uniform_int_distribution<int> small(-3, 3);
  for (size_t n = 0; n < kTableSize; ++n) {
    state.ColX[n] = Clamp16(column(random));
    state.ColY[n] = Clamp16(row(random));
    state.RowX[n] = static_cast<int16_t>(small(random));
    state.RowY[n] = static_cast<int16_t>(small(random));
  }
}

std::string FirstDifference(const uint8_t* actual, const uint8_t* expected, const Picture& canvas) {
  for (int64_t n = 0; n < canvas.ByteCount(); ++n) {
    if (actual[n] != expected[n]) {
      std::ostringstream text;
      text << "canvas (" << n % canvas.Stride() << ", " << n / canvas.Stride() << ") holds " << int{actual[n]}
           << ", the reference " << int{expected[n]};
      return text.str();
    }
  }
  return {};
}

class RemapCompare : public testing::TestWithParam<CompareCase> {};

TEST_P(RemapCompare, DrawsWhatTheReferenceDraws) {
  const CompareCase& c = GetParam();
  std::mt19937 random(c.seed);
  auto source = Picture::Create(c.sourceWidth, c.sourceHeight, 8);
  auto canvas = Picture::Create(c.canvasWidth, c.canvasHeight, 8);
  ASSERT_TRUE(source && canvas);
  FillRandom(source->Bits(), source->ByteCount(), c.background, random);  // padding bytes too
  const std::vector<uint8_t> sourceBefore(source->Bits(), source->Bits() + source->ByteCount());

  constexpr size_t kFence = 64;
  constexpr uint8_t kGuard = 0xA5;
  const auto canvasBytes = static_cast<size_t>(canvas->ByteCount());
  std::vector<uint8_t> fenced(kFence + canvasBytes + kFence, kGuard);
  uint8_t* expected = fenced.data() + kFence;

  auto state = std::make_unique<FormState>();
  FillAngleTables(*state);
  NoMessages messages;
  for (int k = 1; k <= 255; k += c.angleStep) {
    if (c.tables == Tables::Turned) {
      ComputeOffsetTables(*state, static_cast<float>(c.sourceWidth), static_cast<float>(c.sourceHeight),
                          static_cast<int16_t>(k));
    } else {
      FillRandomTables(*state, c, random);
    }
    // Both start from the same leftovers of an earlier frame.
    std::memset(canvas->Bits(), 0x80 | k, canvasBytes);
    std::memcpy(expected, canvas->Bits(), canvasBytes);

    DoImagePro(*state, canvas->Handle(), source->Handle(), messages);
    ReferenceRemap(*state, expected, canvas->Stride(), canvas->Height(), source->Bits(), source->Stride(),
                   source->Height());

    ASSERT_TRUE(std::all_of(fenced.begin(), fenced.begin() + kFence, [](uint8_t b) { return b == kGuard; }) &&
                std::all_of(fenced.end() - kFence, fenced.end(), [](uint8_t b) { return b == kGuard; }))
        << "the reference wrote outside the canvas at angle " << k;
    if (std::memcmp(canvas->Bits(), expected, canvasBytes) != 0) {
      FAIL() << "angle " << k << ": " << FirstDifference(canvas->Bits(), expected, *canvas);
    }
  }
  EXPECT_TRUE(std::equal(sourceBefore.begin(), sourceBefore.end(), source->Bits())) << "the source was written";
}

INSTANTIATE_TEST_SUITE_P(Cases, RemapCompare, testing::ValuesIn(kCompareCases),
                         [](const testing::TestParamInfo<CompareCase>& p) { return std::string(p.param.name); });

}  // namespace
