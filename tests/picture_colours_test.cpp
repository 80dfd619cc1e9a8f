// A picture's colours as the conversion and the frames take them: a photo's
// frame put onto its palette, photos scaled smoothly and pictures of few
// colours kept exactly.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>
#include <QThreadPool>

#include "frame_palette.h"
#include "nearest_entry.h"
#include "picture_conversion.h"
#include "turn_frames.h"

namespace {

// A colour near `centre`, each channel within `spread` of it.
uint32_t Near(std::mt19937& random, uint32_t centre, int spread) {
  uint32_t colour = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const int level = static_cast<int>(centre >> shift & 0xFF) + static_cast<int>(random() % (2 * spread + 1)) - spread;
    colour |= static_cast<uint32_t>(std::clamp(level, 0, 255)) << shift;
  }
  return colour;
}

// A photo-like picture of many colours: a gradient with noise, within a
// disc; outside it transparent, with a rim of half-transparent pixels.
QImage NoisyDisc(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  std::mt19937 random(5);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = (x - width / 2.0) / (width / 2.0), dy = (y - height / 2.0) / (height / 2.0);
      const double r = std::sqrt(dx * dx + dy * dy);
      const int alpha = r < 0.9 ? 255 : r < 0.95 ? static_cast<int>(random() % 256) : 0;
      const uint32_t colour = Near(random, qRgb(x * 255 / width, 120, y * 255 / height) & 0xFFFFFFu, 8);
      image.setPixel(x, y, qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
    }
  }
  return image;
}

std::vector<uint8_t> Bytes(const Picture& picture) {
  return std::vector<uint8_t>(picture.Bits(), picture.Bits() + picture.ByteCount());
}

// A photo's frame put onto its palette, dithered or not: the same pixels
// background (alpha below 128) either way, the others each the palette's
// entry for its colour, or dithered about it. Looked up, every colour takes
// the entry nearest to it, or one as near within the table's cells.
TEST(FramePalette, DithersOnlyWhereAskedAndLeavesTheOutline) {
  const ConvertedPicture photo = ConvertForTurn(NoisyDisc(300, 200), nullptr);
  ASSERT_TRUE(photo.photo);
  const Picture& source = *photo.source;
  std::unique_ptr<Picture> canvas = Picture::Create(source.Width(), source.Height(), 8);
  canvas->Colors() = photo.canvas->Colors();
  std::vector<uint32_t> palette;
  for (int n = 2; n < photo.colours; ++n) palette.push_back(canvas->Colors()[static_cast<size_t>(n)] & 0xFFFFFFu);
  const FramePalette plain(*canvas, photo.colours, false, false);
  const FramePalette dithered(*canvas, photo.colours, false, true);
  std::unique_ptr<Picture> a = Picture::Create(source.Width(), source.Height(), 8);
  std::unique_ptr<Picture> b = Picture::Create(source.Width(), source.Height(), 8);
  std::vector<uint32_t> room;
  plain.Map(source, *a, room);
  dithered.Map(source, *b, room);
  size_t changed = 0, opaque = 0, far = 0;
  for (int y = 0; y < source.Height(); ++y) {
    for (int x = 0; x < source.Width(); ++x) {
      const uint32_t pixel = reinterpret_cast<const uint32_t*>(source.Row(y))[x];
      const uint8_t i = a->Row(y)[x], j = b->Row(y)[x];
      ASSERT_EQ(i == 0, (pixel >> 24) < 128) << x << "," << y;
      ASSERT_EQ(i == 0, j == 0) << x << "," << y;
      changed += i != j;
      if (i == 0) continue;
      ++opaque;
      // Straight again, the colour looked up; against the nearest entry's
      // distance, as near within the cell's reach (1.5 levels a channel).
      const uint32_t alpha = pixel >> 24;
      const auto straight = [&](int shift) {
        return std::min<uint32_t>(255, ((pixel >> shift & 0xFF) * 255 + alpha / 2) / alpha);
      };
      const uint32_t colour = straight(16) << 16 | straight(8) << 8 | straight(0);
      const auto distance = [colour](uint32_t entry) {
        double sum = 0;
        for (const int shift : {16, 8, 0}) {
          const double d = double(colour >> shift & 0xFF) - double(entry >> shift & 0xFF);
          sum += d * d;
        }
        return std::sqrt(sum);
      };
      const double nearest = distance(palette[static_cast<size_t>(NearestEntry(palette, colour))]);
      far += distance(canvas->Colors()[i] & 0xFFFFFFu) > nearest + 2 * std::sqrt(3.0) * 1.5;
    }
  }
  EXPECT_EQ(far, 0u);
  EXPECT_GT(changed, opaque / 20);  // it does dither
}

// One-pixel columns of near-black and near-white, 4000 x 3000; with
// `noise`, each channel of each pixel up to 3 levels off, which gives it
// more than 254 colours.
QImage Stripes(bool noise) {
  QImage image(4000, 3000, QImage::Format_ARGB32);
  std::mt19937 random(9);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int level = x % 2 == 0 ? 16 : 240;
      const auto off = [&random, noise]() { return noise ? static_cast<int>(random() % 7) - 3 : 0; };
      row[x] = qRgb(level + off(), level + off(), level + off());
    }
  }
  return image;
}

// The colour of every picture pixel the source draws, by count: an index's
// colour in the palette, or a photo's own colour where it is opaque.
std::map<uint32_t, int> DrawnColours(const ConvertedPicture& converted) {
  std::map<uint32_t, int> drawn;
  const Picture& source = *converted.source;
  for (int y = 0; y < source.Height(); ++y) {
    for (int x = 0; x < source.Width(); ++x) {
      if (converted.photo) {
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(source.Row(y))[x];
        if (pixel >> 24 == 0xFF) ++drawn[pixel & 0xFFFFFFu];
        continue;
      }
      const uint8_t v = source.Row(y)[x];
      if (v > 1) ++drawn[converted.canvas->Colors()[v] & 0xFFFFFFu];
    }
  }
  return drawn;
}

TEST(PhotoScaling, FineStripesOfAPhotoAverageToAnEvenGrey) {
  const ConvertedPicture converted = ConvertForTurn(Stripes(true), nullptr);
  ASSERT_EQ(converted.drawn, QSize(1024, 768));
  double sum = 0, squares = 0, count = 0;
  for (const auto& [colour, pixels] : DrawnColours(converted)) {
    const double green = colour >> 8 & 0xFF;
    sum += green * pixels;
    squares += green * green * pixels;
    count += pixels;
  }
  ASSERT_EQ(count, 1024 * 768);
  const double mean = sum / count;
  // Sampled, every pixel would be 16 or 240 (a spread of 112); averaged,
  // each takes 3.9 columns, so it lies within a few levels of the mean.
  EXPECT_NEAR(mean, 128, 4);
  EXPECT_LT(std::sqrt(squares / count - mean * mean), 4);
}

TEST(PhotoScaling, StripesOfTwoColoursKeepThemScaledDownOrUp) {
  const QImage image = Stripes(false);
  for (const int side : {0, 1500, 4096}) {
    const ConvertedPicture converted = ConvertForTurn(image, nullptr, {side, 0});
    std::set<uint32_t> colours;
    for (const auto& [colour, pixels] : DrawnColours(converted)) colours.insert(colour);
    EXPECT_EQ(colours, (std::set<uint32_t>{0x101010u, 0xF0F0F0u})) << side;
  }
}

TEST(PhotoScaling, GivesTheSameBytesOnOneThreadAndOnMany) {
  const QImage image = NoisyDisc(2400, 1700);
  QThreadPool& pool = *QThreadPool::globalInstance();
  const int threads = pool.maxThreadCount();
  std::vector<std::vector<uint8_t>> sources, canvases;
  for (const int count : {1, 8}) {
    pool.setMaxThreadCount(count);
    const ConvertedPicture converted = ConvertForTurn(image, nullptr, {});
    sources.push_back(Bytes(*converted.source));
    canvases.push_back(Bytes(*converted.canvas));
  }
  pool.setMaxThreadCount(threads);
  EXPECT_TRUE(sources[0] == sources[1] && canvases[0] == canvases[1]);
}

TEST(FewColours, AreExactInEveryFrameScaledOrNot) {
  // 254 colours in blocks, a transparent corner: every frame draws only
  // them, each in its own colour, and at rest all of them.
  QImage image(127, 80, QImage::Format_ARGB32);
  std::set<uint32_t> given;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 127; ++x) {
      const uint32_t colour = (static_cast<uint32_t>(x + 127 * (y / 40)) * 0x9E3779u) & 0xFFFFFFu;
      const bool clear = x < 3 && y < 3;
      image.setPixel(x, y, clear ? 0 : 0xFF000000u | colour);
      if (!clear) given.insert(colour);
    }
  }
  ASSERT_EQ(given.size(), 254u);
  for (const int side : {0, 61, 400}) {
    {
      const ConvertedPicture converted = ConvertForTurn(image, nullptr, {side, 0});
      if (side != 61) {
        ASSERT_EQ(converted.colours, 256);  // scaled down to 61, some are left out
      }
      TurnOrigin origin;
      origin.canvas = TurnOrigin::Canvas::kMade;
      origin.turn = TurnOrigin::Turn::kExact;
      origin.colours = converted.colours;
      TurnFrames frames(*converted.canvas, *converted.source, origin);
      for (const int position : {1, 26, 64, 100, 128, 191, 230, 255}) {
        ASSERT_TRUE(frames.Draw(FrameAngle::Position(position)));
        std::set<uint32_t> drawn;
        const Picture& canvas = frames.Frame();
        for (int y = 0; y < canvas.Height(); ++y) {
          for (int x = 0; x < canvas.Width(); ++x) {
            const uint8_t v = canvas.Row(y)[x];
            if (v > 1) drawn.insert(canvas.Colors()[v] & 0xFFFFFFu);
          }
        }
        EXPECT_TRUE(std::includes(given.begin(), given.end(), drawn.begin(), drawn.end())) << side << " " << position;
        if (position == 255 && side != 61) {
          EXPECT_EQ(drawn, given) << side;
        }
      }
    }
  }
}

}  // namespace
