// The window given its pictures from outside, as the command line gives
// them (a canvas of one's own and a source taken as stored): the layout
// follows the canvas, the slider starts where it was asked to, and the
// first frame is drawn for it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include "form1.h"
#include "form1_peer.h"
#include "form_state.h"
#include "gif_writer.h"
#include "picture_box.h"

namespace {

// A square GIF file of `side` pixels, all of them `value`.
QString Square(const QTemporaryDir& dir, const char* name, int side, uint8_t value) {
  const QString path = dir.filePath(QString::fromUtf8(name));
  const std::vector<uint8_t> indices(size_t(side) * side, value);
  const std::vector<uint32_t> palette{0xFFFFFF, 0, 0x336699, 0x993366, 0, 0, 0, 0x669933};
  const bool written = WriteGifFile(path.toStdString(), SimpleGif(side, side, indices, palette));
  return written ? path : QString();
}

struct LayoutCase {
  const char* name;
  int canvasSide;
};

class GivenCanvas : public testing::TestWithParam<LayoutCase> {};

TEST_P(GivenCanvas, MovesTheControlsDownByAsMuchAsItIsTallerAndShowsItWhole) {
  const int side = GetParam().canvasSide;
  QTemporaryDir dir;
  TurnRequest request = TurnRequest::Shipped(QStringLiteral("/nonexistent"));
  request.canvas = Square(dir, "canvas.gif", side, 0);
  request.source = Square(dir, "source.gif", 40, 7);
  request.asStored = true;
  ASSERT_FALSE(request.canvas.isEmpty() || request.source.isEmpty());
  Form1 designed(QStringLiteral("/nonexistent"));
  Form1 form(request);
  form.SetStartPosition(64);
  ASSERT_FALSE(form.Form_Load());

  const int taller = std::max(0, side + 2 * PictureBox::kFrameWidth - Parts(designed).Pictbox->height());
  EXPECT_EQ(Parts(form).HScroll1->geometry(), Parts(designed).HScroll1->geometry().translated(0, taller));
  EXPECT_EQ(Parts(form).Label1->geometry(), Parts(designed).Label1->geometry().translated(0, taller));
  EXPECT_EQ(Parts(form).Command1->geometry(), Parts(designed).Command1->geometry().translated(0, taller));
  EXPECT_EQ(form.height(), designed.height() + taller);
  EXPECT_GE(form.width(), Parts(form).Pictbox->geometry().right() + 1);
  if (side <= 200) {
    EXPECT_EQ(form.size(), designed.size());
  }
  // The slider starts at 64, and so does the first frame.
  EXPECT_EQ(Parts(form).HScroll1->value(), 64);
  EXPECT_EQ(form.State().AngleIdx, 64);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Ruota \u2014 source.gif"));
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
