// The GIF encoder and the animation writer, read back by Qt's GIF reader:
// every frame as a decoder composes it must be exactly the canvas that was
// given, opaque or on a transparent background; the file is the same
// whether its frames are compressed on several threads or on none.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include <QCoreApplication>

#include "animation_writer.h"
#include "decoded_gif.h"
#include "picture.h"

namespace {

std::unique_ptr<Picture> Canvas(int width, int height) {
  std::unique_ptr<Picture> canvas = Picture::Create(width, height, 8);
  for (int i = 0; i < 256; ++i)
    canvas->Colors()[static_cast<size_t>(i)] = 0xFF000000u | (0x9E3779u * static_cast<uint32_t>(i) & 0xFFFFFF);
  return canvas;
}

// A canvas of index 0 with a few random blobs of indices 2..`top`, some
// cut by the edges; `clear` leaves it all 0.
void Scribble(Picture& canvas, std::mt19937& random, int top, bool clear) {
  std::memset(canvas.Bits(), 0, static_cast<size_t>(canvas.ByteCount()));
  if (clear) return;
  std::uniform_int_distribution<int> x(-3, canvas.Width() + 2), y(-3, canvas.Height() + 2), size(1, 9), value(2, top);
  for (int blob = 0; blob < 4; ++blob) {
    const int left = x(random), topRow = y(random), w = size(random), h = size(random);
    const auto v = static_cast<uint8_t>(value(random));
    for (int row = std::max(0, topRow); row < std::min(canvas.Height(), topRow + h); ++row) {
      for (int col = std::max(0, left); col < std::min(canvas.Width(), left + w); ++col) canvas.Row(row)[col] = v;
    }
  }
  // Something in the padding, which no decoder may see.
  if (canvas.Stride() > canvas.Width()) canvas.Row(0)[canvas.Width()] = 7;
}

QByteArray Bytes(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void ExpectShows(const QImage& frame, const Picture& canvas, bool transparent, int n) {
  ASSERT_EQ(frame.width(), canvas.Width());
  ASSERT_EQ(frame.height(), canvas.Height());
  int wrong = 0;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const uint32_t want = ShownColour(canvas.Colors().data(), canvas.Row(y)[x], transparent);
      const uint32_t got = frame.pixel(x, y);
      if (want != got && ++wrong <= 3)
        ADD_FAILURE() << "frame " << n << " at " << x << "," << y << std::hex << ": " << got << " not " << want;
    }
  }
}

struct AnimationCase {
  const char* name;
  int width, height;
  bool transparent;
  int colours;                         // indices drawn stay below
  std::vector<char> script;            // per frame: 'r' random blobs, 's' same as before, 'c' all background
  bool backgroundColourDrawn = false;  // every other index from 2 up has index 0's colour
};

class Animation : public testing::TestWithParam<AnimationCase> {};

TEST_P(Animation, EveryFrameShowsItsCanvasExactly) {
  const AnimationCase& c = GetParam();
  std::unique_ptr<Picture> canvas = Canvas(c.width, c.height);
  if (c.backgroundColourDrawn) {
    for (size_t n = 2; n < 256; n += 2) canvas->Colors()[n] = canvas->Colors()[0];
  }
  std::vector<uint8_t> file;
  AnimationWriter writer;
  AnimationOptions options;
  options.threads = 3;
  options.transparentBackground = c.transparent;
  for (int n = 2; n < c.colours; ++n) options.indices.push_back(static_cast<uint8_t>(n));
  options.delayCentiseconds = 3;
  ASSERT_TRUE(writer.Begin(
      [&file](const uint8_t* d, size_t n) {
        file.insert(file.end(), d, d + n);
        return true;
      },
      *canvas, options));
  std::mt19937 random(static_cast<uint32_t>(c.width * 131 + c.height));
  std::vector<std::vector<uint8_t>> shown;
  for (const char step : c.script) {
    if (step != 's') Scribble(*canvas, random, c.colours - 1, step == 'c');
    ASSERT_TRUE(writer.AddFrame(*canvas)) << static_cast<int>(writer.Failure());
    shown.emplace_back(canvas->Bits(), canvas->Bits() + canvas->ByteCount());
  }
  ASSERT_TRUE(writer.Finish()) << static_cast<int>(writer.Failure());

  // The same canvases with every frame compressed before AddFrame returns.
  std::vector<uint8_t> alone;
  AnimationWriter one;
  options.threads = 1;
  ASSERT_TRUE(one.Begin(
      [&alone](const uint8_t* d, size_t n) {
        alone.insert(alone.end(), d, d + n);
        return true;
      },
      *canvas, options));
  for (const std::vector<uint8_t>& bytes : shown) {
    std::memcpy(canvas->Bits(), bytes.data(), bytes.size());
    ASSERT_TRUE(one.AddFrame(*canvas)) << static_cast<int>(one.Failure());
  }
  ASSERT_TRUE(one.Finish()) << static_cast<int>(one.Failure());
  EXPECT_TRUE(alone == file) << "the file differs with its frames compressed on no thread but the caller's";

  const DecodedGif decoded = DecodeWithQt(Bytes(file));
  ASSERT_TRUE(decoded.ok);
  ASSERT_EQ(decoded.frames.size(), c.script.size());
  EXPECT_EQ(decoded.loopCount, -1);  // forever
  for (size_t n = 0; n < shown.size(); ++n) {
    std::memcpy(canvas->Bits(), shown[n].data(), shown[n].size());
    ExpectShows(decoded.frames[n], *canvas, c.transparent, static_cast<int>(n));
    EXPECT_EQ(decoded.delaysMs[n], 30);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Animation,
    testing::Values(
        AnimationCase{"opaque_odd", 37, 23, false, 256, {'r', 'r', 's', 'r', 'c', 'r', 'r'}},
        AnimationCase{"opaque_one_pixel", 1, 1, false, 4, {'r', 'c', 'r', 's'}},
        AnimationCase{"opaque_few_colours", 13, 41, false, 8, {'r', 'r', 'r', 'c', 'c'}},
        AnimationCase{"opaque_spare_index", 52, 31, false, 100, {'r', 's', 'r', 'r', 'c', 'r'}},
        AnimationCase{"transparent_odd", 37, 23, true, 256, {'r', 'r', 's', 'r', 'c', 'r', 'r'}},
        AnimationCase{"transparent_starts_empty", 19, 8, true, 16, {'c', 'r', 'r', 'c', 's', 'r'}},
        AnimationCase{"transparent_wide", 203, 5, true, 64, {'r', 'r', 'r', 'r'}},
        // Drawn in the colour of the background, which is transparent only where
        // index 0 is: the drawn pixels show in it.
        AnimationCase{"transparent_background_colour_drawn", 31, 17, true, 12, {'r', 'r', 's', 'c', 'r'}, true},
        AnimationCase{"opaque_background_colour_drawn", 31, 17, false, 12, {'r', 'r', 's', 'c', 'r'}, true}),
    [](const testing::TestParamInfo<AnimationCase>& row) { return std::string(row.param.name); });

TEST(Animation, AStillCanvasCostsAFewBytesAFrame) {
  // After the first frame, a frame with nothing changed stores one pixel.
  std::unique_ptr<Picture> canvas = Canvas(120, 90);
  std::mt19937 random(7);
  Scribble(*canvas, random, 255, false);
  size_t bytes = 0, afterFirst = 0;
  AnimationWriter writer;
  ASSERT_TRUE(writer.Begin(
      [&bytes](const uint8_t*, size_t n) {
        bytes += n;
        return true;
      },
      *canvas, {}));
  ASSERT_TRUE(writer.AddFrame(*canvas));
  afterFirst = bytes;
  for (int n = 0; n < 100; ++n) ASSERT_TRUE(writer.AddFrame(*canvas));
  ASSERT_TRUE(writer.Finish());
  EXPECT_LT(bytes - afterFirst, 100u * 30u);
}

TEST(Animation, ASinkThatFailsEndsTheFileWithAReason) {
  std::unique_ptr<Picture> canvas = Canvas(64, 64);
  std::mt19937 random(3);
  size_t taken = 0;
  AnimationWriter writer;
  // Takes the header and then nothing more, as a full disk would.
  ASSERT_TRUE(writer.Begin(
      [&taken](const uint8_t*, size_t n) {
        taken += n;
        return taken < 900;
      },
      *canvas, {}));
  bool ok = true;
  for (int n = 0; n < 20 && ok; ++n) {
    Scribble(*canvas, random, 255, false);
    ok = writer.AddFrame(*canvas);
  }
  ok = writer.Finish() && ok;
  EXPECT_FALSE(ok);
  EXPECT_EQ(writer.Failure(), GifWriteFailure::kSinkRefused);
}

TEST(GifEncoderOpen, RefusesAScreenGifCannotHold) {
  GifEncoder encoder;
  GifScreen screen;
  screen.width = 70000;
  screen.height = 1;
  EXPECT_FALSE(encoder.Open([](const uint8_t*, size_t) { return true; }, screen));
  EXPECT_EQ(encoder.Failure(), GifWriteFailure::kScreenSize);
}

TEST(GifEncoderFrame, RefusesARectangleOffTheScreen) {
  GifEncoder encoder;
  GifScreen screen;
  screen.width = 10;
  screen.height = 10;
  ASSERT_TRUE(encoder.Open([](const uint8_t*, size_t) { return true; }, screen));
  const std::vector<uint8_t> pixels(100, 0);
  EXPECT_FALSE(encoder.AddFrame(pixels.data(), 10, {5, 5, 6, 1}, {}));
  EXPECT_EQ(encoder.Failure(), GifWriteFailure::kFrameOutside);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
