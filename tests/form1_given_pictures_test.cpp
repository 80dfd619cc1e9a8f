// The window given its pictures from outside, as the command line gives a
// picture of one's own: the layout follows the canvas, the slider starts
// where it was asked to, and the first frame is drawn for it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "form1.h"
#include "form_state.h"
#include "picture.h"
#include "picture_box.h"

namespace {

std::unique_ptr<Picture> Square(int side, uint8_t value) {
  std::unique_ptr<Picture> picture = Picture::Create(side, side, 8);
  for (int y = 0; y < side; ++y) std::fill(picture->Row(y), picture->Row(y) + side, value);
  return picture;
}

struct LayoutCase {
  const char* name;
  int canvasSide;
};

class GivenCanvas : public testing::TestWithParam<LayoutCase> {};

TEST_P(GivenCanvas, MovesTheControlsDownByAsMuchAsItIsTallerAndShowsItWhole) {
  const int side = GetParam().canvasSide;
  Form1 designed(QStringLiteral("/nonexistent"));
  Form1 form(QStringLiteral("/nonexistent"));
  TurnPictures pictures;
  pictures.canvas = Square(side, 0);
  pictures.source = Square(40, 7);
  form.UsePictures(std::move(pictures));
  form.SetStartPosition(64);
  form.Form_Load();

  const int taller = std::max(0, side + 2 * PictureBox::kFrameWidth - designed.Pictbox->height());
  EXPECT_EQ(form.HScroll1->geometry(), designed.HScroll1->geometry().translated(0, taller));
  EXPECT_EQ(form.Label1->geometry(), designed.Label1->geometry().translated(0, taller));
  EXPECT_EQ(form.Command1->geometry(), designed.Command1->geometry().translated(0, taller));
  EXPECT_EQ(form.height(), designed.height() + taller);
  EXPECT_GE(form.width(), form.Pictbox->geometry().right() + 1);
  if (side <= 200) {
    EXPECT_EQ(form.size(), designed.size());
  }
  // The slider starts at 64, and so does the first frame.
  EXPECT_EQ(form.HScroll1->value(), 64);
  EXPECT_EQ(form.State().AngleIdx, 64);
}

INSTANTIATE_TEST_SUITE_P(Sizes, GivenCanvas,
                         testing::Values(LayoutCase{"smaller", 120}, LayoutCase{"designed", 200},
                                         LayoutCase{"larger", 333}),
                         [](const testing::TestParamInfo<LayoutCase>& row) { return std::string(row.param.name); });

}  // namespace

int main(int argc, char** argv) {
  // Test discovery runs this without the tests' environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
