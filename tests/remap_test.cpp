#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "angle_tables.h"
#include "form_state.h"
#include "message_box.h"
#include "offset_tables.h"
#include "picture.h"
#include "remap.h"

namespace {

class MessageRecorder : public MessageBox {
 public:
  struct Shown {
    std::string text;
    MessageStyle style;
  };
  void Show(std::string_view text, MessageStyle style) override { shown.push_back({std::string(text), style}); }
  std::vector<Shown> shown;
};

// What the canvas holds before the frame, so that a byte the frame neither
// clears nor writes shows.
constexpr uint8_t kOldFrame = 0xEE;

enum class Kind {
  Eight,       // an 8-bit picture with pixel memory
  TwentyFour,  // a 24-bit picture
  NoMemory,    // an 8-bit header whose bmBits is null
  Missing,     // handle 0: the box holds no picture
  Gone,        // the handle of a picture that no longer exists
};

struct Pixel {
  int column;
  int row;
  uint8_t value;
};

enum class Table { ColX, ColY, RowX, RowY };

struct Offset {
  Table table;
  int index;
  int16_t value;
};

struct RemapCase {
  const char* name;
  Kind canvas;
  int canvasWidth;
  int canvasHeight;
  Kind source;
  int sourceWidth;
  int sourceHeight;
  std::vector<Pixel> sourceBytes;  // (byte column, row), padding columns included
  std::vector<Offset> offsets;     // every other table entry is 0
  bool refused;                    // the message shows and the canvas keeps its old frame
  std::vector<Pixel> drawn;        // the canvas bytes that are not 0 afterwards
};

std::unique_ptr<Picture> Make(Kind kind, int width, int height) {
  switch (kind) {
    case Kind::Eight:
      return Picture::Create(width, height, 8);
    case Kind::TwentyFour:
      return Picture::Create(width, height, 24);
    case Kind::NoMemory:
      return Picture::Create(width, height, 8, false);
    case Kind::Missing:
    case Kind::Gone:
      break;
  }
  return nullptr;
}

uint32_t HandleOf(Kind kind, const Picture* picture) {
  if (kind == Kind::Gone) {
    const uint32_t handle = Picture::Create(4, 4, 8)->Handle();  // gone at the end of this line
    return handle;
  }
  return picture != nullptr ? picture->Handle() : 0;
}

int16_t& EntryOf(FormState& state, const Offset& offset) {
  const size_t n = static_cast<size_t>(offset.index);
  switch (offset.table) {
    case Table::ColX:
      return state.ColX[n];
    case Table::ColY:
      return state.ColY[n];
    case Table::RowX:
      return state.RowX[n];
    case Table::RowY:
      break;
  }
  return state.RowY[n];
}

// A table of rows: clang-format would put each field of a long row on a line.
// clang-format off
const RemapCase kRemapCases[] = {
    {"CanvasOf24BitsIsRefusedAndKept", Kind::TwentyFour, 4, 4, Kind::Eight, 2, 2, {{0, 0, 9}}, {}, true, {}},
    {"EmptyCanvasBoxIsRefused", Kind::Missing, 0, 0, Kind::Eight, 2, 2, {{0, 0, 9}}, {}, true, {}},
    {"CanvasThatIsGoneIsRefused", Kind::Gone, 0, 0, Kind::Eight, 2, 2, {{0, 0, 9}}, {}, true, {}},
    {"EmptySourceBoxClearsTheCanvas", Kind::Eight, 6, 3, Kind::Missing, 0, 0, {}, {}, false, {}},
    {"SourceWithoutPixelMemoryClearsTheCanvas", Kind::Eight, 6, 3, Kind::NoMemory, 4, 4, {}, {}, false, {}},
    {"CanvasWithoutPixelMemoryIsNotTouched", Kind::NoMemory, 6, 3, Kind::Eight, 2, 2, {{0, 0, 9}}, {}, false, {}},
    {"TablesPlaceThePixel",
     Kind::Eight, 120, 80, Kind::Eight, 8, 8,
     {{3, 5, 7}},
     {{Table::ColX, 3, 10}, {Table::RowX, 5, 100}, {Table::ColY, 3, 50}, {Table::RowY, 5, -20}},
     false,
     {{110, 70, 7}, {111, 70, 7}}},
    {"ZeroAndOneAreBackgroundTwoAndUpAreCopied",
     Kind::Eight, 8, 1, Kind::Eight, 4, 1,
     {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 255}},
     {{Table::ColX, 1, 2}, {Table::ColX, 2, 4}, {Table::ColX, 3, 6}},
     false,
     {{4, 0, 2}, {5, 0, 2}, {6, 0, 255}, {7, 0, 255}}},
    // A 6-pixel canvas has 8-byte rows: its padding is cleared and may be written.
    {"RightWriteAtRowEndIsSkippedNotWrapped",
     Kind::Eight, 6, 4, Kind::Eight, 1, 1, {{0, 0, 9}}, {{Table::ColX, 0, 7}, {Table::ColY, 0, 2}}, false,
     {{7, 2, 9}}},
    {"LeftWriteBeforeRowStartIsSkippedAlone",
     Kind::Eight, 6, 4, Kind::Eight, 1, 1, {{0, 0, 9}}, {{Table::ColX, 0, -1}, {Table::ColY, 0, 2}}, false,
     {{0, 2, 9}}},
    {"RowAboveTheCanvasIsSkipped",
     Kind::Eight, 6, 4, Kind::Eight, 1, 1, {{0, 0, 9}}, {{Table::ColX, 0, 3}, {Table::ColY, 0, -1}}, false, {}},
    {"RowBelowTheCanvasIsSkipped",
     Kind::Eight, 6, 4, Kind::Eight, 1, 1, {{0, 0, 9}}, {{Table::ColX, 0, 3}, {Table::ColY, 0, 4}}, false, {}},
    // Pixel (0, 1) lands one column left of pixel (0, 0): its right write
    // replaces the first pixel's left write.
    {"LaterRowReplacesEarlierWrite",
     Kind::Eight, 8, 3, Kind::Eight, 1, 2,
     {{0, 0, 5}, {0, 1, 6}},
     {{Table::ColY, 0, 1}, {Table::RowX, 0, 3}, {Table::RowX, 1, 2}},
     false,
     {{2, 1, 6}, {3, 1, 6}, {4, 1, 5}}},
    // Pixel (0, 1) comes before pixel (1, 0) only when byte columns are the
    // outer loop; their writes meet at column 4.
    {"ByteColumnsAreTheOuterLoop",
     Kind::Eight, 8, 3, Kind::Eight, 2, 2,
     {{0, 1, 6}, {1, 0, 8}},
     {{Table::ColX, 1, 4}, {Table::RowX, 1, 3}, {Table::ColY, 0, 1}, {Table::ColY, 1, 1}},
     false,
     {{3, 1, 6}, {4, 1, 8}, {5, 1, 8}}},
    // 6 pixels in 8-byte rows: byte columns 6 and 7 are walked with their
    // ColX and ColY entries as they stand (0 for entry 6, set here for 7).
    {"PaddingColumnsOfTheSourceAreWalked",
     Kind::Eight, 8, 6, Kind::Eight, 6, 2,
     {{6, 0, 9}, {7, 1, 10}},
     {{Table::RowX, 0, 2}, {Table::RowY, 0, -1}, {Table::RowX, 1, 5}, {Table::RowY, 1, -3},
      {Table::ColX, 7, 1}, {Table::ColY, 7, 1}},
     false,
     {{2, 1, 9}, {3, 1, 9}, {6, 4, 10}, {7, 4, 10}}},
    // The source's depth is never looked at: a 24-bit row is 3 byte columns
    // and a padding byte, each copied as a palette index.
    {"SourceOf24BitsIsWalkedByteByByte",
     Kind::Eight, 8, 1, Kind::TwentyFour, 1, 1,
     {{0, 0, 2}, {1, 0, 3}, {2, 0, 4}, {3, 0, 5}},
     {{Table::ColX, 1, 1}, {Table::ColX, 2, 2}, {Table::ColX, 3, 3}},
     false,
     {{0, 0, 2}, {1, 0, 3}, {2, 0, 4}, {3, 0, 5}, {4, 0, 5}}},
    {"BackgroundOnlySourceLeavesTheCanvasClear",
     Kind::Eight, 8, 8, Kind::Eight, 4, 4,
     {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {0, 3, 1}},
     {{Table::ColX, 1, 1}, {Table::ColX, 2, 2}, {Table::ColY, 3, 3}},
     false,
     {}},
    // x + 1 is formed in 16 bits: past 32767 it has no place on any canvas,
    // and neither has an x that is past it already.
    {"TargetsPast16BitsAreSkipped",
     Kind::Eight, 32770, 1, Kind::Eight, 1, 2,
     {{0, 0, 9}, {0, 1, 8}},
     {{Table::ColX, 0, 32767}, {Table::RowX, 1, 1}},
     false,
     {{32767, 0, 9}}},
};
// clang-format on

class Remap : public testing::TestWithParam<RemapCase> {};

TEST_P(Remap, DrawsTheFrame) {
  const RemapCase& c = GetParam();
  std::unique_ptr<Picture> canvas = Make(c.canvas, c.canvasWidth, c.canvasHeight);
  std::unique_ptr<Picture> source = Make(c.source, c.sourceWidth, c.sourceHeight);
  if (canvas && canvas->Bits()) std::memset(canvas->Bits(), kOldFrame, static_cast<size_t>(canvas->ByteCount()));
  if (source && source->Bits()) {
    for (const Pixel& p : c.sourceBytes) source->Row(p.row)[p.column] = p.value;
  }
  auto state = std::make_unique<FormState>();
  for (const Offset& o : c.offsets) EntryOf(*state, o) = o.value;
  const uint32_t canvasHandle = HandleOf(c.canvas, canvas.get());
  const uint32_t sourceHandle = HandleOf(c.source, source.get());

  MessageRecorder messages;
  RemapFrame(*state, canvasHandle, sourceHandle, messages);

  if (c.refused) {
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, " 8-bit bitmaps only");
    EXPECT_EQ(messages.shown[0].style, MessageStyle::CriticalStop);
    EXPECT_EQ(static_cast<int>(messages.shown[0].style), 16);  // the classic number of a critical stop
  } else {
    EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
  }
  if (!canvas || !canvas->Bits()) return;

  std::vector<uint8_t> expected(static_cast<size_t>(canvas->ByteCount()), c.refused ? kOldFrame : 0);
  for (const Pixel& p : c.drawn) expected[static_cast<size_t>(p.row * canvas->Stride() + p.column)] = p.value;
  for (int32_t y = 0; y < canvas->Height(); ++y) {
    for (int32_t x = 0; x < canvas->Stride(); ++x) {
      EXPECT_EQ(canvas->Row(y)[x], expected[static_cast<size_t>(y * canvas->Stride() + x)])
          << "canvas (" << x << ", " << y << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Remap, testing::ValuesIn(kRemapCases),
                         [](const testing::TestParamInfo<RemapCase>& p) { return std::string(p.param.name); });

TEST(Remap, RefusesAtEveryFrame) {
  auto canvas = Picture::Create(4, 4, 24);
  auto source = Picture::Create(2, 2, 8);
  FormState state;
  MessageRecorder messages;
  RemapFrame(state, canvas->Handle(), source->Handle(), messages);
  RemapFrame(state, canvas->Handle(), source->Handle(), messages);
  EXPECT_EQ(messages.shown.size(), 2u);
}

// A source with more byte columns and rows than the tables have entries is
// drawn only in its first 256 x 256; no entry past 255 is read. The state
// lies on the heap by itself, so a read past ColY shows under ASan, and
// entries past the end of the other tables (which would be the next table's
// first entries) lead every stray pixel to the canvas.
TEST(Remap, SourceLargerThanTheTablesIsDrawnOnlyInItsFirst256) {
  auto source = Picture::Create(300, 290, 8);
  for (int32_t y = 0; y < source->Height(); ++y) {
    for (int32_t x = 0; x < source->Stride(); ++x) source->Row(y)[x] = (x >= 256 || y >= 256) ? 9 : 0;
  }
  source->Row(255)[255] = 5;
  auto canvas = Picture::Create(10, 10, 8);
  auto state = std::make_unique<FormState>();
  state->ColX[255] = 3;
  state->ColY[255] = 4;

  MessageRecorder messages;
  RemapFrame(*state, canvas->Handle(), source->Handle(), messages);

  for (int32_t y = 0; y < canvas->Height(); ++y) {
    for (int32_t x = 0; x < canvas->Stride(); ++x) {
      EXPECT_EQ(canvas->Row(y)[x], (y == 4 && (x == 3 || x == 4)) ? 5 : 0) << "canvas (" << x << ", " << y << ")";
    }
  }
  EXPECT_TRUE(messages.shown.empty());
}

// One pixel wide, high, or both: the single entry takes the fraction 0 and
// the frame still lands on the canvas.
TEST(Remap, OnePixelSidedSourcesAreStillDrawn) {
  struct Side {
    int width;
    int height;
  };
  FormState state;
  FillAngleTables(state);
  for (const Side& side : {Side{1, 200}, Side{1, 1}, Side{200, 1}}) {
    auto source = Picture::Create(side.width, side.height, 8);
    std::memset(source->Bits(), 5, static_cast<size_t>(source->ByteCount()));
    auto canvas = Picture::Create(200, 200, 8);
    ASSERT_NO_THROW(ComputeOffsetTables(state, static_cast<float>(side.width), static_cast<float>(side.height), 128));
    MessageRecorder messages;
    RemapFrame(state, canvas->Handle(), source->Handle(), messages);
    int drawn = 0;
    for (int64_t n = 0; n < canvas->ByteCount(); ++n) drawn += canvas->Bits()[n] == 5;
    EXPECT_GT(drawn, 0) << side.width << "x" << side.height;
  }
}

}  // namespace
