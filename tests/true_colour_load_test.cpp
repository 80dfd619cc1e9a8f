// A photo as the load takes it: besides its 8-bit source, a true-colour one
// of the same size made from the same scaled pixels, so that the two leave
// the same pixels background whatever the scaling; at a window's shown
// block, another at that many times the size. Pictures of 254 colours or
// fewer, one taken as stored and one on a given canvas have none.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "gif_writer.h"
#include "load_turn.h"
#include "photo.h"
#include "picture.h"
#include "turn_geometry.h"

namespace {

// A photo of many colours in an oval on a transparent margin, with a rim of
// half transparency: its edge is where scalings would disagree.
QImage OvalPhoto(int width, int height) {
  QImage image = ManyColoursPhoto(width, height).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const double dx = (x + 0.5) / width - 0.5, dy = (y + 0.5) / height - 0.5;
      const double d = 4 * (dx * dx + dy * dy);
      const int alpha = d < 0.8 ? 255 : d < 0.9 ? 140 : d < 1.0 ? 110 : 0;
      row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), alpha);
    }
  }
  return image;
}

// Source pixels background in one of the two and not in the other.
int BackgroundDisagreements(const Picture& indices, const Picture& colours) {
  int wrong = 0;
  for (int row = 0; row < indices.Height(); ++row) {
    for (int column = 0; column < indices.Width(); ++column) {
      uint32_t pixel = 0;
      std::memcpy(&pixel, colours.Row(row) + int64_t{column} * 4, sizeof pixel);
      wrong += (indices.Row(row)[column] <= 1) != (pixel == 0);
    }
  }
  return wrong;
}

TEST(TrueColourLoad, BothSourcesAgreeOnBackgroundAtEverySize) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QSize size;
    int asked;  // --size, 0 for none
  };
  for (const Case& c : {Case{"own_size", {201, 140}, 0}, Case{"scaled_down_by_default", {1500, 1100}, 0},
                        Case{"asked_larger", {120, 90}, 333}, Case{"asked_smaller", {640, 480}, 101}}) {
    const QString path = dir.filePath(QStringLiteral("%1.png").arg(c.name));
    ASSERT_TRUE(OvalPhoto(c.size.width(), c.size.height()).save(path, "PNG"));
    TurnRequest request = TurnRequest::Shipped(dir.path());
    request.source = path;
    request.size.longerSide = c.asked;
    const LoadedTurn loaded = LoadTurn(request);
    ASSERT_FALSE(loaded.failure) << c.name;
    const TurnPictures& pictures = loaded.pictures;
    ASSERT_TRUE(pictures.origin.trueColour) << c.name;
    ASSERT_TRUE(pictures.trueColourSource) << c.name;
    EXPECT_FALSE(pictures.shownSource) << c.name;
    EXPECT_EQ(pictures.trueColourSource->BitsPerPixel(), 32);
    ASSERT_EQ(pictures.trueColourSource->Width(), pictures.source->Width()) << c.name;
    ASSERT_EQ(pictures.trueColourSource->Height(), pictures.source->Height()) << c.name;
    EXPECT_EQ(BackgroundDisagreements(*pictures.source, *pictures.trueColourSource), 0) << c.name;
  }
}

// Asked for by a window that shows a photo at 2 device pixels a canvas
// pixel, or 1.5 (a scale factor of 1.5), the load also turns the photo at
// that many times its size, rounded to whole pixels, the canvas the one of
// that size.
TEST(TrueColourLoad, AtAShownScaleAlsoTurnsItAtThatManyTimesItsSize) {
  QTemporaryDir dir;
  const QString path = dir.filePath("photo.png");
  ASSERT_TRUE(WriteManyColoursPhoto(path, 300, 201));
  TurnRequest request = TurnRequest::Shipped(dir.path());
  request.source = path;
  for (const auto& [scale, shown] : {std::pair{2.0, QSize(600, 402)}, std::pair{1.5, QSize(450, 302)}}) {
    QSize asked;
    const LoadedTurn loaded = LoadTurn(request, [&asked, scale = scale](QSize canvas) {
      asked = canvas;
      return scale;
    });
    ASSERT_FALSE(loaded.failure) << scale;
    const TurnPictures& pictures = loaded.pictures;
    EXPECT_EQ(asked, QSize(pictures.canvas->Width(), pictures.canvas->Height())) << scale;
    ASSERT_TRUE(pictures.trueColourSource && pictures.shownSource) << scale;
    const TurnGeometry fit = FitWideTurn(shown.width(), shown.height());
    EXPECT_EQ(pictures.shownSource->Width(), fit.sourceSide) << scale;
    EXPECT_EQ(pictures.shownSource->BitsPerPixel(), 32) << scale;
    EXPECT_EQ(pictures.shownCanvasSide, fit.canvasSide) << scale;
  }
}

// The 8-bit turn alone: few colours, as stored, on a given canvas.
TEST(TrueColourLoad, OnlyForAPhotoOnAMadeCanvas) {
  QTemporaryDir dir;
  ASSERT_TRUE(WritePhoto(dir.filePath("few.png"), 120, 80));
  ASSERT_TRUE(WriteManyColoursPhoto(dir.filePath("photo.png"), 120, 80));
  std::vector<uint32_t> palette;
  palette.reserve(256);
  for (uint32_t n = 0; n < 256; ++n) palette.push_back((n * 0x3B1F07u + 0x102030u) & 0xFFFFFF);
  const QString canvasFile = dir.filePath("canvas.gif");
  ASSERT_TRUE(WriteGifFile(canvasFile.toStdString(), SimpleGif(300, 300, std::vector<uint8_t>(300 * 300, 5), palette)));
  struct Case {
    const char* name;
    const char* source;
    QString canvas;
  };
  for (const Case& c : {Case{"few_colours", "few.png", {}}, Case{"given_canvas", "photo.png", canvasFile}}) {
    TurnRequest request = TurnRequest::Shipped(dir.path());
    request.source = dir.filePath(c.source);
    request.canvas = c.canvas;
    const LoadedTurn loaded = LoadTurn(request, [](QSize) { return 2; });
    ASSERT_FALSE(loaded.failure) << c.name << ": " << loaded.failure->Message().English().toStdString();
    EXPECT_FALSE(loaded.pictures.origin.trueColour) << c.name;
    EXPECT_FALSE(loaded.pictures.trueColourSource) << c.name;
    EXPECT_FALSE(loaded.pictures.shownSource) << c.name;
  }
}

}  // namespace
