// A photo's PNG frame as the real program writes it: in its own colours,
// RGBA, its alpha as the file holds it; at rest the photo itself, pixel for
// pixel, transparent around it; turned, its outline antialiased; and a
// turn there and back again by the export far closer to the photo than
// Qt's smooth drawImage makes it. A picture of 254 colours or fewer still
// has an indexed frame of the palette.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "photo.h"
#include "program_run.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);

// The photo of many colours with a rim of partial alpha, ramping from 255
// in its middle to 8 at its edge over its outer ten pixels.
QImage PhotoWithRim(int width, int height) {
  QImage image = ManyColoursPhoto(width, height).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
      const QRgb pixel = image.pixel(x, y);
      image.setPixel(x, y, qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), edge >= 10 ? 255 : 8 + edge * 24));
    }
  }
  return image;
}

QImage Exported(const QTemporaryDir& dir, const QStringList& arguments) {
  const ProgramResult run = RunCommand(kProgram, arguments, dir.path());
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  return QImage(dir.filePath(arguments[1]));
}

TEST(PhotoFrame, AtRestIsThePhotoItselfItsAlphaKept) {
  QTemporaryDir dir;
  const QImage photo = PhotoWithRim(161, 110);
  ASSERT_TRUE(photo.save(dir.filePath("photo.png"), "PNG"));
  QImage frame = Exported(dir, {"--export", "frame.png", "--angle", "255", "photo.png"});
  ASSERT_FALSE(frame.isNull());
  EXPECT_NE(frame.format(), QImage::Format_Indexed8);
  ASSERT_TRUE(frame.hasAlphaChannel());
  frame = frame.convertToFormat(QImage::Format_ARGB32);

  QRect drawn;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      if (qAlpha(frame.pixel(x, y)) != 0) drawn |= QRect(x, y, 1, 1);
    }
  }
  ASSERT_EQ(drawn.size(), photo.size());
  EXPECT_LE(std::abs(drawn.left() - (frame.width() - 1 - drawn.right())), 1);
  EXPECT_LE(std::abs(drawn.top() - (frame.height() - 1 - drawn.bottom())), 1);
  // Every alpha as it was; every colour as premultiplied 8 bits keep it,
  // within half a level of the premultiplied value, which is more at a low
  // alpha.
  int wrong = 0;
  for (int y = 0; y < photo.height(); ++y) {
    for (int x = 0; x < photo.width(); ++x) {
      const QRgb want = photo.pixel(x, y), got = frame.pixel(drawn.topLeft() + QPoint(x, y));
      const double slack = 255.0 / qAlpha(want) / 2 + 0.5;
      wrong += qAlpha(got) != qAlpha(want) || std::abs(qRed(got) - qRed(want)) > slack ||
               std::abs(qGreen(got) - qGreen(want)) > slack || std::abs(qBlue(got) - qBlue(want)) > slack;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Turned by 30 degrees, an opaque photo's outline is antialiased: between
// the transparent canvas and the opaque photo lie pixels of partial alpha
// all along it.
TEST(PhotoFrame, TurnedHasAnOutlineOfPartialAlpha) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteManyColoursPhoto(dir.filePath("photo.png"), 160, 120));
  const QImage frame =
      Exported(dir, {"--export", "frame.png", "--degrees", "30", "photo.png"}).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(frame.isNull());
  int partial = 0, opaque = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const int alpha = qAlpha(frame.pixel(x, y));
      partial += alpha > 0 && alpha < 255;
      opaque += alpha == 255;
    }
  }
  // The outline is about 2 * (160 + 120) pixels long.
  EXPECT_GT(partial, 400);
  EXPECT_GT(opaque, 150 * 110);
}

// PSNR of `turned` against `photo` over the photo's middle (all but a
// margin of 8 pixels, where the outline is antialiased twice), at the best
// of the places within two pixels of where the photo's centre lies on the
// canvas's.
double BestPsnr(const QImage& turned, const QImage& photo) {
  constexpr int kMargin = 8;
  const QImage a = turned.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage b = photo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QPoint middle((a.width() - b.width()) / 2, (a.height() - b.height()) / 2);
  double best = 0;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      double squares = 0;
      for (int y = kMargin; y < b.height() - kMargin; ++y) {
        for (int x = kMargin; x < b.width() - kMargin; ++x) {
          const QRgb p = a.pixel(middle.x() + dx + x, middle.y() + dy + y), q = b.pixel(x, y);
          for (const int shift : {0, 8, 16, 24}) {
            const double d = double(p >> shift & 0xFF) - double(q >> shift & 0xFF);
            squares += d * d;
          }
        }
      }
      const double mse = squares / (4.0 * (b.width() - 2 * kMargin) * (b.height() - 2 * kMargin));
      best = std::max(best, mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse));
    }
  }
  return best;
}

// `image` turned by `degrees` anticlockwise about its centre by Qt's smooth
// drawImage, onto a transparent canvas of `side` pixels.
QImage QtTurned(const QImage& image, double degrees, int side) {
  QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
  painter.translate(side / 2.0, side / 2.0);
  painter.rotate(-degrees);
  painter.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0), image);
  painter.end();
  return canvas;
}

// +30 degrees and back by -30 through the export: at least 9 dB closer to
// the photo than Qt's smooth drawImage there and back on canvases of the
// same sizes.
TEST(PhotoFrame, ThereAndBackIsFarCloserThanQtsSmoothTurn) {
  QTemporaryDir dir;
  const QImage photo = ManyColoursPhoto(240, 180).convertToFormat(QImage::Format_ARGB32);
  ASSERT_TRUE(photo.save(dir.filePath("photo.png"), "PNG"));
  const QImage there = Exported(dir, {"--export", "there.png", "--degrees", "30", "photo.png"});
  const QImage back = Exported(dir, {"--export", "back.png", "--degrees", "-30", "there.png"});
  ASSERT_FALSE(there.isNull() || back.isNull());
  const QImage qtBack = QtTurned(QtTurned(photo, 30, there.width()), -30, back.width());
  const double ours = BestPsnr(back, photo), qts = BestPsnr(qtBack, photo);
  RecordProperty("psnr_db", std::to_string(ours));
  RecordProperty("qt_psnr_db", std::to_string(qts));
  EXPECT_GE(ours, qts + 9) << ours << " dB against Qt's " << qts << " dB";
}

// A picture of 254 colours or fewer takes the exact turn: its PNG frame is
// indexed, in the palette.
TEST(PhotoFrame, OfFewColoursIsIndexed) {
  QTemporaryDir dir;
  ASSERT_TRUE(WritePhoto(dir.filePath("few.png"), 120, 80));
  const ProgramResult run = RunCommand(kProgram, {"--export", "frame.png", "few.png"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(QImage(dir.filePath("frame.png")).format(), QImage::Format_Indexed8);
}

}  // namespace
