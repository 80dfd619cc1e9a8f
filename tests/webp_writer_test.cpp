// The WebP animation writer, read back by libwebp's own animation decoder:
// lossless, every moment of the animation shows its canvas exactly, opaque,
// on a transparent index or in partial alpha, and the file is the same
// however many threads encode it; lossy, each frame near its canvas with
// its alpha kept; a turn of few colours no larger than its GIF; whatever it
// refuses said in words.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include <QImage>
#include <QPainter>

#include "animation_writer.h"
#include "decoded_webp.h"
#include "photo.h"
#include "picture.h"
#include "webp_animation_writer.h"
#include "webp_failure.h"

namespace {

using Canvases = std::vector<std::unique_ptr<Picture>>;

std::unique_ptr<Picture> Canvas(int width, int height, uint16_t bits) {
  std::unique_ptr<Picture> canvas = Picture::Create(width, height, bits);
  // Alpha bits in the palette that the writer must not take as alpha.
  for (int i = 0; i < 256; ++i) canvas->Colors()[static_cast<size_t>(i)] = 0x9E3779u * static_cast<uint32_t>(i);
  return canvas;
}

// The next canvas after `before` (null for the first): 's' the same, 'c'
// all 0, 'r' a few random blobs, some cut by the edges, over `before`'s
// pixels or 0; of 8 bits, indices 1 to 255, of 32 bits, premultiplied
// colours of any alpha.
std::unique_ptr<Picture> Next(const Picture* before, char step, int width, int height, uint16_t bits,
                              std::mt19937& random) {
  std::unique_ptr<Picture> canvas = Canvas(width, height, bits);
  if (before != nullptr && step != 'c')
    std::memcpy(canvas->Bits(), before->Bits(), static_cast<size_t>(before->ByteCount()));
  if (step != 'r') return canvas;
  std::uniform_int_distribution<int> x(-3, width + 2), y(-3, height + 2), size(1, 9);
  std::uniform_int_distribution<uint32_t> value(1, 255), alpha(0, 255), colour(0, 0xFFFFFF);
  // Opaque, the alphas next to the ends, or any.
  std::uniform_int_distribution<int> kind(0, 3);
  for (int blob = 0; blob < 4; ++blob) {
    const int left = x(random), top = y(random), w = size(random), h = size(random);
    uint32_t pixel = value(random);
    if (bits == 32) {
      const int which = kind(random);
      const uint32_t a = which == 0 ? 255 : which == 1 ? 254 : which == 2 ? 1 : alpha(random);
      pixel = Premultiplied(a << 24 | colour(random));
    }
    for (int row = std::max(0, top); row < std::min(height, top + h); ++row) {
      for (int col = std::max(0, left); col < std::min(width, left + w); ++col) {
        if (bits == 8) {
          canvas->Row(row)[col] = static_cast<uint8_t>(pixel);
        } else {
          reinterpret_cast<uint32_t*>(canvas->Row(row))[col] = pixel;
        }
      }
    }
  }
  // Something in the padding, which no decoder may see.
  if (bits == 8 && canvas->Stride() > width) canvas->Row(0)[width] = 7;
  return canvas;
}

// What `canvas` shows, premultiplied 0xAARRGGBB, width a row.
std::vector<uint32_t> Shown(const Picture& canvas, int transparentIndex) {
  std::vector<uint32_t> shown;
  shown.reserve(static_cast<size_t>(canvas.Width()) * static_cast<size_t>(canvas.Height()));
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      if (canvas.BitsPerPixel() == 32) {
        shown.push_back(reinterpret_cast<const uint32_t*>(canvas.Row(y))[x]);
      } else {
        const uint8_t index = canvas.Row(y)[x];
        shown.push_back(index == transparentIndex ? 0 : canvas.Colors()[index] | 0xFF000000u);
      }
    }
  }
  return shown;
}

struct Written {
  bool ok = false;
  WebpWriteFailure failure = WebpWriteFailure::kNone;
  std::vector<uint8_t> bytes;
};

Written Write(const Canvases& canvases, const WebpAnimationOptions& options) {
  Written written;
  WebpAnimationWriter writer;
  written.ok = writer.Begin(
      [&written](const uint8_t* data, size_t size) {
        written.bytes.insert(written.bytes.end(), data, data + size);
        return true;
      },
      canvases.front()->Width(), canvases.front()->Height(), options);
  for (const auto& canvas : canvases) written.ok = written.ok && writer.AddFrame(*canvas);
  written.ok = written.ok && writer.Finish();
  written.failure = writer.Failure();
  return written;
}

struct LosslessCase {
  const char* name;
  int width, height;
  uint16_t bits;
  int transparentIndex;
  std::vector<char> script;  // per canvas, as Next takes it
};

class Lossless : public testing::TestWithParam<LosslessCase> {};

TEST_P(Lossless, EveryMomentShowsItsCanvasExactly) {
  const LosslessCase& c = GetParam();
  std::mt19937 random(static_cast<uint32_t>(c.width * 131 + c.height * 7 + c.bits));
  Canvases canvases;
  for (const char step : c.script) {
    canvases.push_back(
        Next(canvases.empty() ? nullptr : canvases.back().get(), step, c.width, c.height, c.bits, random));
  }
  WebpAnimationOptions options;
  options.lossless = true;
  options.transparentIndex = c.transparentIndex;
  options.delayCentiseconds = 3;
  options.threads = 3;
  const Written written = Write(canvases, options);
  ASSERT_TRUE(written.ok) << static_cast<int>(written.failure);
  options.threads = 1;
  EXPECT_TRUE(Write(canvases, options).bytes == written.bytes)
      << "the file differs with its frames encoded on no thread but the caller's";

  const DecodedWebp decoded = DecodeWebp(written.bytes);
  ASSERT_TRUE(decoded.ok);
  ASSERT_EQ(decoded.width, c.width);
  ASSERT_EQ(decoded.height, c.height);
  // A frame for each canvas that differs from the one before.
  std::vector<std::vector<uint32_t>> shown;
  size_t changes = 0;
  for (const auto& canvas : canvases) {
    shown.push_back(Shown(*canvas, c.transparentIndex));
    changes += shown.size() == 1 || shown.back() != shown[shown.size() - 2];
  }
  ASSERT_EQ(decoded.frames.size(), changes);
  if (changes == 1) {
    EXPECT_FALSE(decoded.animated) << "one frame is a still picture";
    EXPECT_TRUE(decoded.frames.front() == shown.front());
    return;
  }
  EXPECT_TRUE(decoded.animated);
  EXPECT_EQ(decoded.loopCount, 0) << "forever";
  EXPECT_EQ(decoded.endsMs.back(), static_cast<int>(canvases.size()) * 30);
  // Canvas n is shown from 30n ms to 30(n + 1).
  size_t frame = 0;
  for (size_t n = 0; n < shown.size(); ++n) {
    const int moment = static_cast<int>(n) * 30 + 15;
    while (frame < decoded.frames.size() && decoded.endsMs[frame] <= moment) ++frame;
    ASSERT_LT(frame, decoded.frames.size());
    const std::vector<uint32_t>& got = decoded.frames[frame];
    int wrong = 0;
    for (size_t at = 0; at < got.size(); ++at) {
      if (got[at] != shown[n][at] && ++wrong <= 3) {
        ADD_FAILURE() << "canvas " << n << " at " << at % static_cast<size_t>(c.width) << ","
                      << at / static_cast<size_t>(c.width) << std::hex << ": " << got[at] << " not " << shown[n][at];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Lossless,
    testing::Values(LosslessCase{"opaque_odd", 37, 23, 8, -1, {'r', 'r', 's', 'r', 'c', 'r', 'r'}},
                    LosslessCase{"transparent_index_odd", 37, 23, 8, 0, {'r', 'r', 's', 's', 'r', 'c', 'r'}},
                    // Index 0 is a colour like any other; another index shows nothing.
                    LosslessCase{"transparent_index_not_0", 20, 31, 8, 9, {'r', 'r', 'r', 'c', 'r'}},
                    LosslessCase{"partial_alpha", 41, 29, 32, -1, {'r', 'r', 's', 'r', 'c', 'r'}},
                    LosslessCase{"starts_empty", 19, 8, 32, -1, {'c', 'r', 'r', 'c', 's', 'r'}},
                    LosslessCase{"one_pixel", 1, 1, 8, 0, {'r', 'c', 'r', 's', 'r'}},
                    LosslessCase{"one_frame", 23, 17, 32, -1, {'r'}},
                    LosslessCase{"the_same_throughout", 16, 16, 8, 0, {'r', 's', 's', 's'}}),
    [](const testing::TestParamInfo<LosslessCase>& row) { return std::string(row.param.name); });

// A photo of many colours turned by `degrees` about the middle of a
// transparent canvas, smoothly, with antialiased edges: premultiplied, of
// every alpha along the edges.
std::unique_ptr<Picture> TurnedPhoto(int side, double degrees) {
  static const QImage photo = ManyColoursPhoto(side * 2 / 3, side / 2);
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
  painter.translate(side / 2.0, side / 2.0);
  painter.rotate(degrees);
  painter.drawImage(QPointF(-photo.width() / 2.0, -photo.height() / 2.0), photo);
  painter.end();
  std::unique_ptr<Picture> canvas = Picture::Create(side, side, 32);
  for (int y = 0; y < side; ++y) std::memcpy(canvas->Row(y), image.constScanLine(y), static_cast<size_t>(side) * 4);
  return canvas;
}

// Peak signal to noise over the colours, premultiplied, of every pixel; the
// alpha of no pixel may change.
double Psnr(const std::vector<uint32_t>& got, const Picture& canvas, int frame) {
  const std::vector<uint32_t> want = Shown(canvas, -1);
  double squares = 0;
  int alphaChanged = 0;
  for (size_t at = 0; at < want.size(); ++at) {
    if (got[at] >> 24 != want[at] >> 24 && ++alphaChanged <= 3) {
      ADD_FAILURE() << "frame " << frame << " at " << at << ": alpha " << (got[at] >> 24) << " not "
                    << (want[at] >> 24);
    }
    for (int shift = 0; shift < 24; shift += 8) {
      const double error =
          static_cast<double>((got[at] >> shift) & 0xFF) - static_cast<double>((want[at] >> shift) & 0xFF);
      squares += error * error;
    }
  }
  const double mean = squares / (3.0 * static_cast<double>(want.size()));
  return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

TEST(Lossy, FramesAreNearTheirCanvasesAndKeepTheirAlpha) {
  Canvases canvases;
  for (const double degrees : {0.0, 17.0, 34.0, 51.0}) canvases.push_back(TurnedPhoto(96, degrees));
  std::vector<size_t> sizes;
  std::vector<double> worst;
  for (const int quality : {90, 20}) {
    WebpAnimationOptions options;
    options.quality = quality;
    options.delayCentiseconds = 7;
    const Written written = Write(canvases, options);
    ASSERT_TRUE(written.ok) << static_cast<int>(written.failure);
    const DecodedWebp decoded = DecodeWebp(written.bytes);
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.frames.size(), canvases.size());
    EXPECT_EQ(decoded.loopCount, 0);
    worst.push_back(99);
    for (size_t n = 0; n < canvases.size(); ++n) {
      EXPECT_EQ(decoded.endsMs[n], static_cast<int>(n + 1) * 70);
      worst.back() = std::min(worst.back(), Psnr(decoded.frames[n], *canvases[n], static_cast<int>(n)));
    }
    sizes.push_back(written.bytes.size());
  }
  EXPECT_GT(worst[0], 33.0) << "quality 90";
  EXPECT_LT(worst[1], worst[0] - 3) << "quality 20 is no worse than 90";
  EXPECT_LT(sizes[1], sizes[0]) << "quality 20 is no smaller than 90";
}

// Pixel art of `colours` colours, indices 1 up: blocks, a checkered
// corner and one-pixel lines, turned nearest neighbour about the middle of
// a canvas that holds it at every angle, on index 0.
std::unique_ptr<Picture> TurnedArt(int width, int height, int colours, double degrees) {
  const int side = static_cast<int>(std::ceil(std::hypot(width, height))) + 2;
  std::unique_ptr<Picture> canvas = Canvas(side, side, 8);
  const auto art = [&](int x, int y) {
    if (x == width / 3 || y == height / 2) return 1 + colours / 2;
    if (x < width / 4 && y < height / 4) return 1 + (x + y) % 2;
    return 1 + (x / 5 + 3 * (y / 4)) % colours;
  };
  const double turn = degrees * std::acos(-1.0) / 180, c = std::cos(turn), s = std::sin(turn);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
      const auto u = static_cast<int>(std::floor(c * dx + s * dy + width / 2.0));
      const auto v = static_cast<int>(std::floor(-s * dx + c * dy + height / 2.0));
      if (u >= 0 && u < width && v >= 0 && v < height) canvas->Row(y)[x] = static_cast<uint8_t>(art(u, v));
    }
  }
  return canvas;
}

struct ArtCase {
  const char* name;
  int width, height, colours, frames;
};

class FewColours : public testing::TestWithParam<ArtCase> {};

TEST_P(FewColours, ATurnIsNoLargerThanItsGif) {
  const ArtCase& c = GetParam();
  Canvases canvases;
  for (int n = 0; n < c.frames; ++n) canvases.push_back(TurnedArt(c.width, c.height, c.colours, n * 360.0 / c.frames));
  WebpAnimationOptions options;
  options.lossless = true;
  options.transparentIndex = 0;
  const Written webp = Write(canvases, options);
  ASSERT_TRUE(webp.ok) << static_cast<int>(webp.failure);

  size_t gif = 0;
  AnimationWriter writer;
  AnimationOptions animation;
  animation.transparentBackground = true;
  for (int n = 2; n <= c.colours; ++n) animation.indices.push_back(static_cast<uint8_t>(n));
  ASSERT_TRUE(writer.Begin(
      [&gif](const uint8_t*, size_t size) {
        gif += size;
        return true;
      },
      *canvases.front(), animation));
  for (const auto& canvas : canvases) ASSERT_TRUE(writer.AddFrame(*canvas));
  ASSERT_TRUE(writer.Finish());
  EXPECT_LE(webp.bytes.size(), gif);
}

// From some 48 pixels a side up: below that each WebP frame's own palette
// and codes weigh more than the GIF's one palette (a 16 x 12 sprite's spin
// is about 1.8 times its GIF).
INSTANTIATE_TEST_SUITE_P(Art, FewColours,
                         testing::Values(ArtCase{"icon", 48, 48, 16, 64}, ArtCase{"four_colours", 64, 64, 4, 255},
                                         ArtCase{"large", 201, 141, 40, 32}),
                         [](const testing::TestParamInfo<ArtCase>& row) { return std::string(row.param.name); });

TEST(Lossless, ACanvasStillForLongerThanAFrameCanLastKeepsItsTime) {
  // 65535 cs, the longest delay, fits 25 times in a frame's 24 bits of
  // milliseconds: 100 canvases the same are 4 frames, 65535 s in all.
  std::mt19937 random(5);
  Canvases canvases;
  canvases.push_back(Next(nullptr, 'r', 3, 3, 32, random));
  for (int n = 1; n < 100; ++n) canvases.push_back(Next(canvases.back().get(), 's', 3, 3, 32, random));
  WebpAnimationOptions options;
  options.lossless = true;
  options.delayCentiseconds = 65535;
  const Written written = Write(canvases, options);
  ASSERT_TRUE(written.ok) << static_cast<int>(written.failure);
  const DecodedWebp decoded = DecodeWebp(written.bytes);
  ASSERT_TRUE(decoded.ok);
  ASSERT_EQ(decoded.frames.size(), 4u);
  EXPECT_EQ(decoded.endsMs.back(), 65535000);
  for (const std::vector<uint32_t>& frame : decoded.frames) EXPECT_TRUE(frame == Shown(*canvases.front(), -1));
}

TEST(WebpWriter, ASinkThatFailsEndsTheFileWithAReason) {
  WebpAnimationWriter writer;
  int calls = 0;
  ASSERT_TRUE(writer.Begin(
      [&calls](const uint8_t*, size_t) {
        ++calls;
        return false;
      },
      8, 8, {}));
  std::mt19937 random(3);
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(writer.AddFrame(*Next(nullptr, 'r', 8, 8, 32, random)));
  EXPECT_EQ(calls, 0) << "nothing goes to the sink before the end";
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(writer.Failure(), WebpWriteFailure::kSinkRefused);
  EXPECT_EQ(calls, 1);
}

struct Refusal {
  const char* name;
  // Runs a writer into the failure; false when it did not fail there.
  std::function<bool(WebpAnimationWriter&)> run;
  WebpWriteFailure failure;
};

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, SaysWhy) {
  WebpAnimationWriter writer;
  EXPECT_FALSE(GetParam().run(writer));
  EXPECT_EQ(writer.Failure(), GetParam().failure);
  // In words of its own, not those of a file that could not be written.
  const QString words = WebpFailureText(writer.Failure(), writer.EncodingError(), writer.MuxError()).English();
  EXPECT_NE(words, WebpFailureText(WebpWriteFailure::kSinkRefused, 0, 0).English());
  // The failure sticks.
  EXPECT_FALSE(writer.AddFrame(*Canvas(4, 4, 32)));
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(writer.Failure(), GetParam().failure);
}

bool Begun(WebpAnimationWriter& writer, int width, int height, const WebpAnimationOptions& options = {}) {
  return writer.Begin([](const uint8_t*, size_t) { return true; }, width, height, options);
}

INSTANTIATE_TEST_SUITE_P(
    Writer, Refused,
    testing::Values(Refusal{"wider_than_webp", [](WebpAnimationWriter& w) { return Begun(w, 16384, 1); },
                            WebpWriteFailure::kCanvasSize},
                    Refusal{"no_pixels", [](WebpAnimationWriter& w) { return Begun(w, 0, 5); },
                            WebpWriteFailure::kCanvasSize},
                    Refusal{"quality_past_100",
                            [](WebpAnimationWriter& w) {
                              WebpAnimationOptions options;
                              options.quality = 101;
                              return Begun(w, 4, 4, options);
                            },
                            WebpWriteFailure::kOptions},
                    Refusal{"delay_past_65535",
                            [](WebpAnimationWriter& w) {
                              WebpAnimationOptions options;
                              options.delayCentiseconds = 65536;
                              return Begun(w, 4, 4, options);
                            },
                            WebpWriteFailure::kOptions},
                    Refusal{"begun_twice", [](WebpAnimationWriter& w) { return Begun(w, 4, 4) && Begun(w, 4, 4); },
                            WebpWriteFailure::kInUse},
                    Refusal{"frame_of_another_size",
                            [](WebpAnimationWriter& w) { return Begun(w, 4, 4) && w.AddFrame(*Canvas(4, 5, 32)); },
                            WebpWriteFailure::kNotAFrame},
                    Refusal{"frame_of_24_bits",
                            [](WebpAnimationWriter& w) { return Begun(w, 4, 4) && w.AddFrame(*Canvas(4, 4, 24)); },
                            WebpWriteFailure::kNotAFrame},
                    Refusal{"frame_before_begin", [](WebpAnimationWriter& w) { return w.AddFrame(*Canvas(4, 4, 32)); },
                            WebpWriteFailure::kNotAFrame},
                    Refusal{"no_frames", [](WebpAnimationWriter& w) { return Begun(w, 4, 4) && w.Finish(); },
                            WebpWriteFailure::kNoFrames},
                    // The 3277th frame of 65535 cs would end past 2^31 ms.
                    Refusal{"longer_than_the_clock",
                            [](WebpAnimationWriter& w) {
                              WebpAnimationOptions options;
                              options.delayCentiseconds = 65535;
                              if (!Begun(w, 4, 4, options)) return true;
                              const std::unique_ptr<Picture> canvas = Canvas(4, 4, 32);
                              for (int n = 0; n < 3276; ++n) {
                                if (!w.AddFrame(*canvas)) return true;
                              }
                              return w.AddFrame(*canvas);
                            },
                            WebpWriteFailure::kTooLong}),
    [](const testing::TestParamInfo<Refusal>& row) { return std::string(row.param.name); });

}  // namespace
