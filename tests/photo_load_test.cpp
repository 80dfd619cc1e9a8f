// A photo as the load takes it: its source in its own colours at its size
// on the turn, and, at the scale a window shows it at (1.5 device pixels a
// pixel at a scale factor of 1.5, 2 at 2), another at that many times the
// size on the canvas the turn makes for that. Pictures of 254 colours or
// fewer, a photo on a given canvas and a window of one device pixel a unit
// have none.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <vector>

#include "gif_writer.h"
#include "load_turn.h"
#include "photo.h"
#include "picture.h"
#include "picture_turn.h"

namespace {

TEST(PhotoLoad, AtAShownScaleAlsoTurnsItAtThatManyTimesItsSize) {
  QTemporaryDir dir;
  const QString path = dir.filePath("photo.png");
  ASSERT_TRUE(WriteManyColoursPhoto(path, 300, 201));
  TurnRequest request = TurnRequest::Shipped(dir.path());
  request.source = path;
  struct Case {
    double scale;
    QSize shown;  // the photo's size at that scale, rounded to whole pixels
  };
  for (const Case& c : {Case{2.0, QSize(600, 402)}, Case{1.5, QSize(450, 302)}, Case{1.25, QSize(375, 251)}}) {
    QSize asked;
    const LoadedTurn loaded = LoadTurn(request, [&asked, &c](QSize canvas) {
      asked = canvas;
      return c.scale;
    });
    ASSERT_FALSE(loaded.failure) << c.scale;
    const TurnPictures& pictures = loaded.pictures;
    EXPECT_EQ(pictures.origin.turn, TurnOrigin::Turn::kFiltered) << c.scale;
    EXPECT_EQ(asked, QSize(pictures.canvas->Width(), pictures.canvas->Height())) << c.scale;
    EXPECT_EQ(QSize(pictures.source->Width(), pictures.source->Height()), QSize(300, 201)) << c.scale;
    ASSERT_TRUE(pictures.shownSource) << c.scale;
    EXPECT_EQ(QSize(pictures.shownSource->Width(), pictures.shownSource->Height()), c.shown) << c.scale;
    EXPECT_EQ(pictures.shownSource->BitsPerPixel(), 32) << c.scale;
    EXPECT_EQ(pictures.shownCanvas, MadeCanvasSize(c.shown)) << c.scale;
  }
}

// Only a photo on a made canvas, shown at more than one device pixel a
// pixel, is turned at a second size.
TEST(PhotoLoad, AtAShownScaleOnlyForAPhotoOnAMadeCanvas) {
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
    double scale;
  };
  for (const Case& c : {Case{"few_colours", "few.png", {}, 2.0}, Case{"given_canvas", "photo.png", canvasFile, 2.0},
                        Case{"one_device_pixel_a_unit", "photo.png", {}, 1.0}}) {
    TurnRequest request = TurnRequest::Shipped(dir.path());
    request.source = dir.filePath(c.source);
    request.canvas = c.canvas;
    const LoadedTurn loaded = LoadTurn(request, [&c](QSize) { return c.scale; });
    ASSERT_FALSE(loaded.failure) << c.name << ": " << loaded.failure->Message().English().toStdString();
    EXPECT_FALSE(loaded.pictures.shownSource) << c.name;
    EXPECT_FALSE(loaded.pictures.shownCanvas.isValid()) << c.name;
  }
}

}  // namespace
