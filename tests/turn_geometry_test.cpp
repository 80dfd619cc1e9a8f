// The made source and canvas: at every angle every target of every pixel
// of the picture, the right-hand write included, lies inside the canvas;
// and at rest the frame gives the picture back, every pixel in its place.
// On a canvas of one's own, the source's side that centres the turn there,
// and the largest size whose turn stays on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "angle_tables.h"
#include "form_state.h"
#include "message_box.h"
#include "offset_tables.h"
#include "picture.h"
#include "remap.h"
#include "turn_geometry.h"
#include "turn_reach.h"
#include "wide_tables.h"

namespace {

enum class Turn { Tables256, Wide };

// The offset tables of one frame for a square source of the given side, on
// either turn, and the entries a picture's pixels use.
class Frame {
 public:
  Frame(Turn turn, int side) : turn_(turn), side_(side) {
    FillAngleTables(angles_);
    wide_.SizeFor(side, side, side);
  }

  void Compute(int angle) {
    if (turn_ == Turn::Wide) {
      ComputeWideTables(wide_, angles_, static_cast<int16_t>(angle));
    } else {
      ComputeOffsetTables(angles_, static_cast<float>(side_), static_cast<float>(side_), static_cast<int16_t>(angle));
    }
  }

  int ColX(int i) const { return Entry(angles_.ColX, wide_.ColX, i); }
  int ColY(int i) const { return Entry(angles_.ColY, wide_.ColY, i); }
  int RowX(int j) const { return Entry(angles_.RowX, wide_.RowX, j); }
  int RowY(int j) const { return Entry(angles_.RowY, wide_.RowY, j); }

  void Remap(const Picture& canvas, const Picture& source, MessageBox& messages) {
    if (turn_ == Turn::Wide) {
      WideRemap(wide_, canvas.Handle(), source.Handle(), messages);
    } else {
      DoImagePro(angles_, canvas.Handle(), source.Handle(), messages);
    }
  }

 private:
  template <typename Narrow, typename Wide>
  int Entry(const Narrow& narrow, const Wide& wide, int n) const {
    return turn_ == Turn::Wide ? wide[static_cast<size_t>(n)] : narrow[static_cast<size_t>(n)];
  }

  Turn turn_;
  int side_;
  FormState angles_;  // the angle tables, and the 256-entry tables
  WideTables wide_;
};

struct FitCase {
  const char* name;
  Turn turn;
  int width, height;
  int fitWidth, fitHeight;  // after scaling, when it must; 0 x 0: whatever fits `within`
  int at = 0;               // the wide turn at this longer side
  int within = 0;           // the wide turn with a canvas of at most this side
};

TurnGeometry Fit(const FitCase& c) {
  if (c.turn == Turn::Tables256) return FitTurn(c.width, c.height);
  if (c.at > 0) return FitWideTurnAt(c.width, c.height, c.at);
  if (c.within > 0) return FitWideTurnWithin(c.width, c.height, c.within);
  return FitWideTurn(c.width, c.height);
}

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

// Where the conversion puts a picture of w x h in a source of side S:
// centred, then mirrored through the anti-diagonal, so that picture pixel
// (x, y) is source column L - (y + top), row L - (x + left).
struct Placement {
  explicit Placement(const TurnGeometry& fit)
      : last(fit.sourceSide - 1), left((fit.sourceSide - fit.width) / 2), top((fit.sourceSide - fit.height) / 2) {}
  int Column(int y) const { return last - (y + top); }
  int Row(int x) const { return last - (x + left); }
  int last, left, top;
};

class FitTurnSizes : public testing::TestWithParam<FitCase> {};

TEST_P(FitTurnSizes, NoPixelIsCutAtAnyAngle) {
  const FitCase& c = GetParam();
  const TurnGeometry fit = Fit(c);
  if (c.fitWidth > 0) {
    EXPECT_EQ(fit.width, c.fitWidth);
    EXPECT_EQ(fit.height, c.fitHeight);
  }
  if (c.within > 0 && fit.width > 1 && fit.width < c.width) {
    // Scaled down: the canvas fits, the picture keeps its aspect, and
    // little of the room is left over, so no side the search skipped would
    // have done much better.
    EXPECT_LE(fit.canvasSide, c.within);
    EXPECT_GT(fit.canvasSide, c.within - 50);
    EXPECT_NEAR(static_cast<double>(fit.width) / fit.height, static_cast<double>(c.width) / c.height, 0.01);
  }
  if (c.turn == Turn::Tables256) {
    ASSERT_LE(fit.sourceSide, 256);
  }
  ASSERT_GE(fit.sourceSide, std::max(fit.width, fit.height));
  EXPECT_NE((fit.sourceSide - 1) % 6, 3) << "a side that folds at rest";
  // Not larger than the turn needs: from the top-left corner to the turn's
  // centre, then the picture's half diagonal and a few pixels (more for the
  // wide turn, whose canvas rows spread over the caches' sets).
  const double halfDiagonal = std::hypot(static_cast<double>(fit.width), static_cast<double>(fit.height)) / 2;
  const int spare = c.turn == Turn::Wide ? 4 + 64 : 4;
  EXPECT_LE(fit.canvasSide, (fit.sourceSide - 1) / 1.5 + halfDiagonal + spare);

  // The targets are sums of a column's entry and a row's, so their extremes
  // are the sums of the extremes over the picture's columns and rows.
  const Placement at(fit);
  Frame frame(c.turn, fit.sourceSide);
  for (int k = 1; k <= 255; ++k) {
    frame.Compute(k);
    int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (int y = 0; y < fit.height; ++y) {
      const int i = at.Column(y);
      minX = std::min(minX, frame.ColX(i)), maxX = std::max(maxX, frame.ColX(i));
      minY = std::min(minY, frame.ColY(i)), maxY = std::max(maxY, frame.ColY(i));
    }
    int minRowX = INT32_MAX, maxRowX = INT32_MIN, minRowY = INT32_MAX, maxRowY = INT32_MIN;
    for (int x = 0; x < fit.width; ++x) {
      const int j = at.Row(x);
      minRowX = std::min(minRowX, frame.RowX(j)), maxRowX = std::max(maxRowX, frame.RowX(j));
      minRowY = std::min(minRowY, frame.RowY(j)), maxRowY = std::max(maxRowY, frame.RowY(j));
    }
    ASSERT_GE(minX + minRowX, 0) << "angle " << k;
    ASSERT_LE(maxX + maxRowX + 1, fit.canvasSide - 1) << "angle " << k << ": the right-hand write";
    ASSERT_GE(minY - maxRowY, 0) << "angle " << k;
    ASSERT_LE(maxY - minRowY, fit.canvasSide - 1) << "angle " << k;
  }
}

// Sizes whose longer side would once have made S - 1 an odd multiple of 3
// (250 x 180, 192 x 256, 64 x 48, 100 x 75, 160 x 120, 640 x 480, 1000 x 700)
// sit among others.
const FitCase kFitCases[] = {
    {"one_pixel", Turn::Tables256, 1, 1, 1, 1},
    {"two_by_one", Turn::Tables256, 2, 1, 2, 1},
    {"square_150", Turn::Tables256, 150, 150, 150, 150},
    {"wide_120x80", Turn::Tables256, 120, 80, 120, 80},
    {"odd_97x31", Turn::Tables256, 97, 31, 97, 31},
    {"photo_200x150", Turn::Tables256, 200, 150, 200, 150},
    {"photo_64x48", Turn::Tables256, 64, 48, 64, 48},
    {"photo_100x75", Turn::Tables256, 100, 75, 100, 75},
    {"photo_160x120", Turn::Tables256, 160, 120, 160, 120},
    {"wide_250x180", Turn::Tables256, 250, 180, 250, 180},
    // 256 - 1 folds at rest, so on the 256-entry tables no side is 256.
    {"tall_192x256", Turn::Tables256, 192, 256, 191, 255},
    {"line_256x1", Turn::Tables256, 256, 1, 255, 1},
    {"column_1x256", Turn::Tables256, 1, 256, 1, 255},
    {"largest_square", Turn::Tables256, 238, 238, 238, 238},
    {"square_scaled", Turn::Tables256, 239, 239, 238, 238},
    {"scaled_1000x600", Turn::Tables256, 1000, 600, 255, 153},
    {"scaled_tall_3x1000", Turn::Tables256, 3, 1000, 1, 255},
    {"scaled_photo_4000x3000", Turn::Tables256, 4000, 3000, 255, 191},
    // The wide turn takes a picture at the size given.
    {"wide_one_pixel", Turn::Wide, 1, 1, 1, 1},
    {"wide_photo_200x150", Turn::Wide, 200, 150, 200, 150},
    {"wide_tall_192x256", Turn::Wide, 192, 256, 192, 256},
    {"wide_square_256", Turn::Wide, 256, 256, 256, 256},
    {"wide_photo_640x480", Turn::Wide, 640, 480, 640, 480},
    {"wide_photo_1000x700", Turn::Wide, 1000, 700, 1000, 700},
    {"wide_line_1500x1", Turn::Wide, 1500, 1, 1500, 1},
    {"wide_square_2048", Turn::Wide, 2048, 2048, 2048, 2048},
    // ... or scaled to the longer side asked for, larger or smaller than its own.
    {"wide_1000x700_at_1024", Turn::Wide, 1000, 700, 1024, 717, 1024},
    {"wide_4000x3000_at_1024", Turn::Wide, 4000, 3000, 1024, 768, 1024},
    {"wide_200x150_at_4096", Turn::Wide, 200, 150, 4096, 3072, 4096},
    {"wide_640x480_at_2", Turn::Wide, 640, 480, 2, 2, 2},
    {"wide_tall_3x1000_at_100", Turn::Wide, 3, 1000, 1, 100, 100},
    // ... or as large as a canvas limit lets it be.
    {"wide_1000x700_within_700", Turn::Wide, 1000, 700, 0, 0, 0, 700},
    {"wide_1000x700_within_a_pixel_less_than_its_own_1281", Turn::Wide, 1000, 700, 0, 0, 0, 1280},
    {"wide_tall_480x2000_within_900", Turn::Wide, 480, 2000, 0, 0, 0, 900},
    {"wide_300x200_within_room_to_spare", Turn::Wide, 300, 200, 300, 200, 0, 2000},
    {"wide_50x50_within_nothing", Turn::Wide, 50, 50, 1, 1, 0, 3},
};

INSTANTIATE_TEST_SUITE_P(Sizes, FitTurnSizes, testing::ValuesIn(kFitCases),
                         [](const testing::TestParamInfo<FitCase>& row) { return std::string(row.param.name); });

class NoMessages : public MessageBox {
 public:
  void Show(std::string_view text, MessageStyle) override { ADD_FAILURE() << "unexpected message:" << text; }
};

// Every pixel of the picture opaque, and each differs from its neighbours.
uint8_t PictureValue(int x, int y) { return static_cast<uint8_t>(2 + (x * 7 + y * 13) % 254); }

class AtRest : public testing::TestWithParam<FitCase> {};

// At angle index 255 the turn gives the picture back upright. Each source
// pixel writes its canvas byte and the one to its right; along a canvas
// row the pixels come right to left (the source is mirrored), so each
// byte keeps the left write of the pixel to its left, and the picture lies
// one column right of where the leftmost pixels land, whose left writes
// show beside it as a copy of its first column.
TEST_P(AtRest, TheFrameHoldsEveryPixelOfThePicture) {
  const FitCase& c = GetParam();
  const TurnGeometry fit = Fit(c);
  auto source = Picture::Create(fit.sourceSide, fit.sourceSide, 8);
  auto canvas = Picture::Create(fit.canvasSide, fit.canvasSide, 8);
  ASSERT_TRUE(source && canvas);
  const Placement at(fit);
  for (int y = 0; y < fit.height; ++y) {
    for (int x = 0; x < fit.width; ++x) source->Row(at.Row(x))[at.Column(y)] = PictureValue(x, y);
  }
  Frame frame(c.turn, fit.sourceSide);
  frame.Compute(255);
  NoMessages messages;
  frame.Remap(*canvas, *source, messages);

  // The drawn area's top-left corner.
  int top = -1, left = fit.canvasSide;
  for (int row = 0; row < fit.canvasSide; ++row) {
    const uint8_t* line = canvas->Row(row);
    const auto drawn = std::find_if(line, line + fit.canvasSide, [](uint8_t v) { return v != 0; });
    if (drawn == line + fit.canvasSide) continue;
    if (top < 0) top = row;
    left = std::min(left, static_cast<int>(drawn - line));
  }
  ASSERT_GE(top, 0) << "nothing drawn";
  int wrong = 0;
  for (int y = 0; y < fit.height; ++y) {
    const uint8_t* line = canvas->Row(top + y);
    ASSERT_EQ(line[left], PictureValue(0, y)) << "row " << y;
    for (int x = 0; x < fit.width; ++x) {
      if (line[left + 1 + x] != PictureValue(x, y) && ++wrong <= 3) {
        ADD_FAILURE() << "pixel " << x << "," << y << " shows " << int{line[left + 1 + x]} << ", not "
                      << int{PictureValue(x, y)};
      }
    }
  }
  // Nothing else is drawn: the rows above and below and the columns beside
  // the picture and its copied first column hold 0.
  int64_t drawn = 0;
  for (int row = 0; row < fit.canvasSide; ++row) {
    drawn += std::count_if(canvas->Row(row), canvas->Row(row) + fit.canvasSide, [](uint8_t v) { return v != 0; });
  }
  EXPECT_EQ(drawn, int64_t{fit.width + 1} * fit.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AtRest, testing::ValuesIn(kFitCases),
                         [](const testing::TestParamInfo<FitCase>& row) { return std::string(row.param.name); });

struct OnCanvasCase {
  const char* name;
  int width, height;              // the picture's own size
  int canvasWidth, canvasHeight;  // the given canvas
};

void PrintTo(const OnCanvasCase& c, std::ostream* out) { *out << c.name; }

class OnGivenCanvas : public testing::TestWithParam<OnCanvasCase> {};

// Scaled down to the largest size whose turn stays on the canvas, whole,
// at every angle; on a square canvas centred, its margins on either side
// differing by 4 pixels at most: twice the centre's distance from the
// middle (2/3 of a pixel) and the picture's from the source's (half a pixel
// each way, so 0.71 turned), and each end of the turn rounded by a pixel.
// On any other canvas it stays on it all the same.
TEST_P(OnGivenCanvas, StaysOnItWholeAndCentred) {
  const OnCanvasCase& c = GetParam();
  const TurnGeometry fit = FitWideTurnOnCanvas(c.width, c.height, c.canvasWidth, c.canvasHeight);
  ASSERT_TRUE(TurnFitsCanvas(fit, c.canvasWidth, c.canvasHeight));
  EXPECT_EQ(fit.canvasSide, 0);
  EXPECT_NE((fit.sourceSide - 1) % 6, 3) << "a side that folds at rest";
  EXPECT_LE(fit.width, c.width);
  // Its aspect kept: the shorter side rounded to the nearest pixel.
  const bool wide = c.width >= c.height;
  const int longer = std::max(fit.width, fit.height);
  EXPECT_NEAR(wide ? fit.height : fit.width,
              static_cast<double>(wide ? c.height : c.width) * longer / std::max(c.width, c.height), 0.5 + 1e-9);
  if (longer < std::max(c.width, c.height)) {
    const TurnGeometry larger = FitWideTurnAt(c.width, c.height, longer + 1);
    EXPECT_FALSE(TurnFitsCanvas(WideTurnOnCanvas(larger.width, larger.height, c.canvasWidth, c.canvasHeight),
                                c.canvasWidth, c.canvasHeight))
        << "a larger size fits as well";
  }

  auto source = Picture::Create(fit.sourceSide, fit.sourceSide, 8);
  ASSERT_TRUE(source);
  const Placement at(fit);
  for (int y = 0; y < fit.height; ++y) {
    for (int x = 0; x < fit.width; ++x) source->Row(at.Row(x))[at.Column(y)] = PictureValue(x, y);
  }
  const bool square = c.canvasWidth == c.canvasHeight;
  int wrong = 0;
  for (int k = 1; k <= 255 && wrong < 3; ++k) {
    const TurnReach reach =
        WideTurnReach(source->Bits(), source->Stride(), source->Width(), source->Height(), static_cast<int16_t>(k));
    const bool centred =
        std::abs(reach.OffCentreX(c.canvasWidth)) <= 4 && std::abs(reach.OffCentreY(c.canvasHeight)) <= 4;
    if (!reach.Within(c.canvasWidth, c.canvasHeight) || (square && !centred)) {
      ++wrong;
      ADD_FAILURE() << "at " << k << " the turn reaches " << reach.left << "," << reach.top << " to " << reach.right
                    << "," << reach.bottom;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Canvases, OnGivenCanvas,
    testing::Values(OnCanvasCase{"wide_photo", 451, 300, 200, 200}, OnCanvasCase{"tall_photo", 300, 451, 200, 200},
                    OnCanvasCase{"square", 640, 640, 201, 201}, OnCanvasCase{"wider_still", 1000, 200, 157, 157},
                    OnCanvasCase{"smaller_than_the_canvas", 60, 40, 200, 200}, OnCanvasCase{"one_pixel", 1, 1, 9, 9},
                    OnCanvasCase{"canvas_wider", 451, 300, 300, 160},
                    OnCanvasCase{"canvas_taller", 451, 300, 170, 260}),
    [](const testing::TestParamInfo<OnCanvasCase>& row) { return std::string(row.param.name); });

}  // namespace
