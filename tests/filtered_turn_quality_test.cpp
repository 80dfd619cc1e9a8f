// The filtered turn's quality against Qt's own smooth turn (QPainter's
// drawImage under a QTransform about the centre, SmoothPixmapTransform and
// Antialiasing on, onto a premultiplied QImage): a photo turned by 30
// degrees and back, the peak signal-to-noise ratio of the middle of the
// round trip against the photo, both on the same canvas. The resting turn
// must come out at least 9 dB above Qt's, the moving one at least 1 dB.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "filtered_turn.h"
#include "photo.h"
#include "picture.h"
#include "turn_angle.h"
#include "turn_placement.h"

namespace {

std::unique_ptr<Picture> PictureOf(const QImage& image) {
  auto picture = Picture::Create(image.width(), image.height(), 32);
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(picture->Row(y), image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
  }
  return picture;
}

QImage ImageOf(const Picture& picture) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < picture.Height(); ++y) {
    std::memcpy(image.scanLine(y), picture.Row(y), static_cast<size_t>(picture.Width()) * 4);
  }
  return image;
}

// Qt's turn of `image` by `degrees` anticlockwise about its centre, onto a
// transparent canvas of `side` with its centre there.
QImage QtTurn(const QImage& image, double degrees, int side) {
  QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  QTransform transform;
  transform.translate(side / 2.0, side / 2.0);
  transform.rotate(-degrees);
  transform.translate(-image.width() / 2.0, -image.height() / 2.0);
  painter.setTransform(transform);
  painter.drawImage(0, 0, image);
  painter.end();
  return canvas;
}

QImage TrueTurn(const QImage& image, double degrees, int side, TurnQuality quality) {
  const auto source = PictureOf(image);
  auto canvas = Picture::Create(side, side, 32);
  EXPECT_TRUE(FilteredTurn(*source, *canvas, TurnAngle::OfDegrees(degrees),
                           TurnPlacement::Centred(image.width(), image.height(), side, side), quality));
  return ImageOf(*canvas);
}

// Of the photo's middle half each way, against the same pixels of the
// round trip, centred on its canvas.
double PsnrOfTheMiddle(const QImage& trip, const QImage& photo) {
  const int left = (trip.width() - photo.width()) / 2;
  const int top = (trip.height() - photo.height()) / 2;
  double squares = 0;
  int64_t count = 0;
  for (int y = photo.height() / 4; y < photo.height() * 3 / 4; ++y) {
    for (int x = photo.width() / 4; x < photo.width() * 3 / 4; ++x) {
      const QRgb want = photo.pixel(x, y);
      const QRgb got = trip.pixel(x + left, y + top);
      for (const int d : {qRed(want) - qRed(got), qGreen(want) - qGreen(got), qBlue(want) - qBlue(got)}) {
        squares += d * d;
        ++count;
      }
    }
  }
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(count) / squares);
}

struct PhotoCase {
  const char* name;
  QImage (*make)(int, int);
};

class RoundTrip : public testing::TestWithParam<PhotoCase> {};

TEST_P(RoundTrip, AboveQtsSmoothTurn) {
  const QImage photo = GetParam().make(640, 400).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int side = CanvasForTurn(photo.width(), photo.height()).width;
  const double qt = PsnrOfTheMiddle(QtTurn(QtTurn(photo, 30, side), -30, side), photo);
  const double moving = PsnrOfTheMiddle(
      TrueTurn(TrueTurn(photo, 30, side, TurnQuality::kMoving), -30, side, TurnQuality::kMoving), photo);
  const double resting = PsnrOfTheMiddle(
      TrueTurn(TrueTurn(photo, 30, side, TurnQuality::kResting), -30, side, TurnQuality::kResting), photo);
  std::printf("%s: Qt %.2f dB, moving %.2f dB, resting %.2f dB\n", GetParam().name, qt, moving, resting);
  EXPECT_GE(moving, qt + 1);
  EXPECT_GE(resting, qt + 9);
}

INSTANTIATE_TEST_SUITE_P(Photos, RoundTrip,
                         testing::Values(PhotoCase{"textured", TexturedPhoto},
                                         PhotoCase{"many_colours", ManyColoursPhoto}),
                         [](const testing::TestParamInfo<PhotoCase>& row) { return std::string(row.param.name); });

}  // namespace
