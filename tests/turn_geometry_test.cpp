// The made source and canvas: at every angle every target of every pixel
// of the picture, the right-hand write included, lies inside the canvas.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "angle_tables.h"
#include "form_state.h"
#include "offset_tables.h"
#include "turn_geometry.h"

namespace {

struct FitCase {
  const char* name;
  int width, height;
  int fitWidth, fitHeight;  // after scaling, when it must
};

class Fit : public testing::TestWithParam<FitCase> {};

TEST_P(Fit, NoPixelIsCutAtAnyAngle) {
  const FitCase& c = GetParam();
  const TurnGeometry fit = FitTurn(c.width, c.height);
  EXPECT_EQ(fit.width, c.fitWidth);
  EXPECT_EQ(fit.height, c.fitHeight);
  ASSERT_LE(fit.sourceSide, 256);
  ASSERT_GE(fit.sourceSide, std::max(fit.width, fit.height));
  // Not larger than the turn needs: from the top-left corner to the turn's
  // centre, then the picture's half diagonal and a few pixels.
  const double halfDiagonal = std::hypot(static_cast<double>(fit.width), static_cast<double>(fit.height)) / 2;
  EXPECT_LE(fit.canvasSide, (fit.sourceSide - 1) / 1.5 + halfDiagonal + 4);

  // The picture sits centred in the source, where the conversion puts it.
  const int left = (fit.sourceSide - fit.width) / 2;
  const int top = (fit.sourceSide - fit.height) / 2;
  FormState state;
  FillAngleTables(state);
  const auto side = static_cast<float>(fit.sourceSide);
  int cut = 0;
  for (int k = 1; k <= 255; ++k) {
    ComputeOffsetTables(state, side, side, static_cast<int16_t>(k));
    for (int i = left; i < left + fit.width; ++i) {
      for (int j = top; j < top + fit.height; ++j) {
        const int x = state.ColX[static_cast<size_t>(i)] + state.RowX[static_cast<size_t>(j)];
        const int y = state.ColY[static_cast<size_t>(i)] - state.RowY[static_cast<size_t>(j)];
        if ((x < 0 || x + 1 >= fit.canvasSide || y < 0 || y >= fit.canvasSide) && ++cut <= 3) {
          ADD_FAILURE() << "angle " << k << ": pixel " << i << "," << j << " lands at " << x << "," << y;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Fit,
    testing::Values(FitCase{"one_pixel", 1, 1, 1, 1}, FitCase{"two_by_one", 2, 1, 2, 1},
                    FitCase{"square_150", 150, 150, 150, 150}, FitCase{"wide_120x80", 120, 80, 120, 80},
                    FitCase{"odd_97x31", 97, 31, 97, 31}, FitCase{"line_256x1", 256, 1, 256, 1},
                    FitCase{"column_1x256", 1, 256, 1, 256}, FitCase{"largest_square", 239, 239, 239, 239},
                    FitCase{"square_scaled", 240, 240, 239, 239}, FitCase{"scaled_1000x600", 1000, 600, 256, 154},
                    FitCase{"scaled_tall_3x1000", 3, 1000, 1, 256},
                    FitCase{"scaled_photo_4000x3000", 4000, 3000, 256, 192}),
    [](const testing::TestParamInfo<FitCase>& row) { return std::string(row.param.name); });

}  // namespace
