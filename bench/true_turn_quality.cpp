// The filtered turn's quality beside Qt's smooth drawImage, on photos of
// one's own: each photo, scaled smoothly to 1024 pixels on its longer side,
// turned by 30 degrees and back onto the canvas CanvasForTurn makes for
// it, by Qt's drawImage (SmoothPixmapTransform and Antialiasing on) and by
// the moving and the resting turn; the peak signal-to-noise ratio of the
// middle half each way of the round trip against the photo, as
// tests/filtered_turn_quality_test.cpp measures it on made photos.
//
//   ruota_true_turn_quality PHOTO...
//
// prints a row for each photo: its size, Qt's ratio, the moving turn's and
// how far above Qt's, the resting turn's and how far above.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "filtered_turn.h"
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

// The picture at the middle of the canvas, as the turn there leaves it.
QImage TrueTurn(const QImage& image, double degrees, int side, TurnQuality quality) {
  const auto source = PictureOf(image);
  auto canvas = Picture::Create(side, side, 32);
  FilteredTurn(*source, *canvas, TurnAngle::OfDegrees(degrees),
               TurnPlacement::Centred(image.width(), image.height(), side, side), quality);
  return ImageOf(*canvas);
}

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

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ruota_true_turn_quality PHOTO...\n");
    return 2;
  }
  std::printf("| photo | size | Qt smooth | moving | above Qt | resting | above Qt |\n");
  for (int k = 1; k < argc; ++k) {
    const QImage read(QString::fromLocal8Bit(argv[k]));
    if (read.isNull()) {
      std::fprintf(stderr, "ruota_true_turn_quality: cannot read %s\n", argv[k]);
      return 1;
    }
    const QImage photo = read.scaled(1024, 1024, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int side = CanvasForTurn(photo.width(), photo.height()).width;
    const double qt = PsnrOfTheMiddle(QtTurn(QtTurn(photo, 30, side), -30, side), photo);
    double trips[2] = {0, 0};
    for (const TurnQuality quality : {TurnQuality::kMoving, TurnQuality::kResting}) {
      trips[quality == TurnQuality::kMoving ? 0 : 1] =
          PsnrOfTheMiddle(TrueTurn(TrueTurn(photo, 30, side, quality), -30, side, quality), photo);
    }
    std::printf("| %s | %d x %d | %.2f dB | %.2f dB | %.1f dB | %.2f dB | %.1f dB |\n", argv[k], photo.width(),
                photo.height(), qt, trips[0], trips[0] - qt, trips[1], trips[1] - qt);
  }
  return 0;
}
