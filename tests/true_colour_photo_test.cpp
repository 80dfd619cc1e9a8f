// A photo as a true-colour source, and its frame as an RGBA PNG: the source
// has the 8-bit source's geometry (the same pixels background, the others
// where the 8-bit one has their indices) in the photo's own colours, and the
// frame at rest is the photo, every colour of it, transparent around it.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "output_file.h"
#include "photo.h"
#include "picture.h"
#include "picture_conversion.h"
#include "png_file.h"
#include "true_colour_source.h"
#include "turn_geometry.h"

namespace {

uint32_t PixelAt(const Picture& picture, int x, int y) {
  uint32_t pixel = 0;
  std::memcpy(&pixel, picture.Row(y) + int64_t{x} * 4, sizeof pixel);
  return pixel;
}

// A picture of thousands of colours, as a photo has: smooth shades in an
// oval, on a transparent margin, with a rim of half transparency.
QImage ManyColours(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = (x + 0.5) / width - 0.5, dy = (y + 0.5) / height - 0.5;
      const double d = 4 * (dx * dx + dy * dy);
      const int alpha = d < 0.8 ? 255 : d < 0.9 ? 160 : d < 1.0 ? 100 : 0;
      image.setPixel(x, y,
                     qRgba(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), (x * y) & 0xFF, alpha));
    }
  }
  return image;
}

// The photo's colour where it is a picture pixel (half or more opaque), else 0.
QRgb Expected(const QImage& photo, int x, int y) {
  const QRgb pixel = photo.pixel(x, y);
  return qAlpha(pixel) >= 128 ? (0xFF000000u | (pixel & 0xFFFFFFu)) : 0u;
}

TEST(TrueColourSource, IsThe8BitSourceInThePhotosColours) {
  for (const QSize size : {QSize(120, 80), QSize(61, 97), QSize(1, 1), QSize(300, 2)}) {
    const QImage photo =
        (size.width() > 100 ? ManyColours(size.width(), size.height()) : Photo(size.width(), size.height()))
            .convertToFormat(QImage::Format_ARGB32);
    const ConvertedPicture converted = ConvertForTurn(photo, nullptr);
    ASSERT_TRUE(converted.source);
    ASSERT_EQ(converted.drawn, size);
    const Picture& indices = *converted.source;
    const std::unique_ptr<Picture> colours = MakeTrueColourSource(photo, converted.drawn, indices.Width());
    ASSERT_TRUE(colours);
    ASSERT_EQ(colours->Width(), indices.Width());
    ASSERT_EQ(colours->Height(), indices.Height());
    ASSERT_EQ(colours->BitsPerPixel(), 32);
    const int last = indices.Width() - 1;
    const int left = (indices.Width() - size.width()) / 2, top = (indices.Height() - size.height()) / 2;
    int wrong = 0;
    for (int row = 0; row < indices.Height(); ++row) {
      for (int column = 0; column < indices.Width(); ++column) {
        const uint32_t pixel = PixelAt(*colours, column, row);
        // Source (column, row) holds picture pixel (last - row - left, last - column - top).
        const int x = last - row - left, y = last - column - top;
        const bool inside = x >= 0 && x < size.width() && y >= 0 && y < size.height();
        const uint32_t expected = inside ? Expected(photo, x, y) : 0u;
        wrong += pixel != expected;
        wrong += (indices.Row(row)[column] <= 1) != (pixel == 0);
      }
    }
    EXPECT_EQ(wrong, 0) << size.width() << "x" << size.height();
  }
}

TEST(TrueColourSource, ResamplesToTheSizeOnTheTurnAndRefusesOneThatDoesNotFit) {
  const QImage photo = Photo(400, 300);
  const TurnGeometry fit = FitWideTurnAt(400, 300, 100);
  const std::unique_ptr<Picture> source = MakeTrueColourSource(photo, QSize(fit.width, fit.height), fit.sourceSide);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Width(), fit.sourceSide);
  EXPECT_FALSE(MakeTrueColourSource(photo, QSize(fit.sourceSide + 1, 10), fit.sourceSide));
  EXPECT_FALSE(MakeTrueColourSource(photo, QSize(0, 10), fit.sourceSide));
  EXPECT_FALSE(MakeTrueColourSource(QImage(), QSize(10, 10), fit.sourceSide));
}

// At rest (255) the frame is the photo, upright, one column right of a copy
// of its first column (the right-hand writes, as the turn at rest gives),
// in every colour it has, and transparent everywhere else.
TEST(TrueColourPngFrame, AtRestIsThePhotoInTrueColour) {
  const QSize size(150, 100);
  const QImage photo = ManyColours(size.width(), size.height());
  std::set<QRgb> photoColours;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      if (Expected(photo, x, y) != 0) photoColours.insert(Expected(photo, x, y));
    }
  }
  ASSERT_GT(photoColours.size(), 254u);

  const TurnGeometry fit = FitWideTurn(size.width(), size.height());
  const std::unique_ptr<Picture> source = MakeTrueColourSource(photo, size, fit.sourceSide);
  const std::unique_ptr<Picture> canvas = Picture::Create(fit.canvasSide, fit.canvasSide, 32);
  ASSERT_TRUE(source && canvas);
  QTemporaryDir dir;
  const QString path = dir.filePath("frame.png");
  OutputFile file(path);
  Text reason;
  ASSERT_TRUE(file.Open(reason));
  ASSERT_EQ(WriteTrueColourPngFile(file, *canvas, *source, 255, {}).end, FramesWritten::End::kWritten);
  ASSERT_TRUE(file.Commit(reason));
  // The caller's canvas is left as it was.
  EXPECT_TRUE(std::all_of(canvas->Bits(), canvas->Bits() + canvas->ByteCount(), [](uint8_t v) { return v == 0; }));

  QImage frame(path);
  ASSERT_FALSE(frame.isNull());
  EXPECT_TRUE(frame.hasAlphaChannel());
  EXPECT_NE(frame.format(), QImage::Format_Indexed8);
  ASSERT_EQ(frame.size(), QSize(fit.canvasSide, fit.canvasSide));
  EXPECT_EQ(frame.dotsPerMeterX(), 3780);
  frame = frame.convertToFormat(QImage::Format_ARGB32);

  // Where the picture lies: the bounds of what is drawn, less the photo's
  // own transparent margin and the copied column.
  QRect drawn;
  QRect opaque;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      if (qAlpha(frame.pixel(x, y)) != 0) drawn |= QRect(x, y, 1, 1);
    }
  }
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      if (Expected(photo, x, y) != 0) opaque |= QRect(x, y, 1, 1);
    }
  }
  ASSERT_EQ(drawn.size(), opaque.size() + QSize(1, 0));
  const QPoint origin = drawn.topLeft() - opaque.topLeft() + QPoint(1, 0);
  int wrong = 0;
  std::set<QRgb> frameColours;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const QRgb expected = Expected(photo, x, y);
      if (expected == 0) continue;
      const QRgb got = frame.pixel(origin.x() + x, origin.y() + y);
      wrong += got != expected;
      frameColours.insert(got);
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels at rest that are not the photo's";
  EXPECT_EQ(frameColours, photoColours);
}

// Pictures of another depth write nothing.
TEST(TrueColourPngFrame, NeedsTrueColourPictures) {
  const std::unique_ptr<Picture> source = Picture::Create(10, 10, 8);
  const std::unique_ptr<Picture> canvas = Picture::Create(20, 20, 32);
  QTemporaryDir dir;
  OutputFile file(dir.filePath("frame.png"));
  Text reason;
  ASSERT_TRUE(file.Open(reason));
  EXPECT_EQ(WriteTrueColourPngFile(file, *canvas, *source, 255, {}).end, FramesWritten::End::kFailed);
  file.Discard();
}

}  // namespace
