// A PNG frame as the real program writes it: a photo's in true colour, RGBA,
// the photo itself at rest (one column moved, as the turn at rest moves it)
// and transparent around it; a picture of 254 colours or fewer still as an
// indexed frame of the palette.

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>

#include "photo.h"
#include "program_run.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);

// Pixels of `photo` that differ from `frame` with the photo's top-left
// corner at `at`.
int Mismatches(const QImage& frame, const QImage& photo, QPoint at) {
  int wrong = 0;
  for (int y = 0; y < photo.height(); ++y) {
    for (int x = 0; x < photo.width(); ++x) {
      const QPoint p = at + QPoint(x, y);
      if (!frame.rect().contains(p) || frame.pixel(p) != photo.pixel(x, y)) ++wrong;
    }
  }
  return wrong;
}

TEST(PhotoFrame, AtRestIsThePhotoInTrueColourAndTransparentAroundIt) {
  QTemporaryDir dir;
  const QImage photo = ManyColoursPhoto(161, 110).convertToFormat(QImage::Format_ARGB32);
  ASSERT_TRUE(photo.save(dir.filePath("photo.png"), "PNG"));
  const ProgramResult run = RunCommand(kProgram, {"--export", "frame.png", "--angle", "255", "photo.png"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  QImage frame(dir.filePath("frame.png"));
  ASSERT_FALSE(frame.isNull());
  EXPECT_NE(frame.format(), QImage::Format_Indexed8);
  ASSERT_TRUE(frame.hasAlphaChannel());
  frame = frame.convertToFormat(QImage::Format_ARGB32);

  // Where anything is drawn: the photo, one column wider for the turn's
  // second write.
  QRect drawn;
  QSet<QRgb> colours;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const QRgb pixel = frame.pixel(x, y);
      if (qAlpha(pixel) == 0) continue;
      EXPECT_EQ(qAlpha(pixel), 255) << x << ", " << y;
      drawn |= QRect(x, y, 1, 1);
      colours.insert(pixel);
    }
  }
  ASSERT_EQ(drawn.size(), photo.size() + QSize(1, 0));
  // The photo lies at the drawn area's corner or one pixel right of it.
  const int wrong =
      std::min(Mismatches(frame, photo, drawn.topLeft()), Mismatches(frame, photo, drawn.topLeft() + QPoint(1, 0)));
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(colours.size(), 254);
}

// A picture of 254 colours or fewer keeps the 8-bit turn: its PNG frame is
// indexed, in the palette.
TEST(PhotoFrame, OfFewColoursIsIndexed) {
  QTemporaryDir dir;
  ASSERT_TRUE(WritePhoto(dir.filePath("few.png"), 120, 80));
  const ProgramResult run = RunCommand(kProgram, {"--export", "frame.png", "few.png"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(QImage(dir.filePath("frame.png")).format(), QImage::Format_Indexed8);
}

}  // namespace
