// The pictures that ship with the program: the ones start-up loads when a
// user has not put pictures of their own in place.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "angle_tables.h"
#include "form_state.h"
#include "gif_reader.h"
#include "icon.h"
#include "offset_tables.h"
#include "palette.h"
#include "pictures.h"
#include "wheel_shapes.h"

namespace {

const std::string kAssets = RUOTA_ASSETS_DIR;

struct Shipped {
  LoadResult canvas = ReadGifFile(kAssets + "/rotate2.gif");
  LoadResult source = ReadGifFile(kAssets + "/rotate1.Gif");
};

std::vector<uint8_t> Pixels(const Picture& picture) {
  std::vector<uint8_t> out;
  for (int y = 0; y < picture.Height(); ++y) out.insert(out.end(), picture.Row(y), picture.Row(y) + picture.Width());
  return out;
}

TEST(ShippedPictures, AreWhatTheGeneratorDrawsInOnePalette) {
  const Shipped shipped;
  ASSERT_TRUE(shipped.canvas.picture) << Describe(shipped.canvas);
  ASSERT_TRUE(shipped.source.picture) << Describe(shipped.source);
  const Picture& canvas = *shipped.canvas.picture;
  const Picture& source = *shipped.source.picture;

  EXPECT_EQ(canvas.BitsPerPixel(), 8);
  EXPECT_EQ(canvas.Width(), 200);
  EXPECT_EQ(canvas.Height(), 200);
  EXPECT_LE(source.Width(), kTableSize);
  EXPECT_LE(source.Height(), kTableSize);

  // A drawing changed without making the files again shows up here.
  EXPECT_EQ(Pixels(canvas), MakeCanvas().indices);
  EXPECT_EQ(Pixels(source), MakeSource().indices);
  const std::vector<uint32_t> art = ArtPalette();
  for (size_t k = 0; k < art.size(); ++k) {
    EXPECT_EQ(canvas.Colors()[k], 0xFF000000u | art[k]) << "canvas colour " << k;
    EXPECT_EQ(source.Colors()[k], canvas.Colors()[k]) << "source colour " << k;
  }
}

// Whatever the angle, every pixel of the subject lands inside the canvas
// with both of its writes: the turning subject is never cut off.
TEST(ShippedPictures, SubjectStaysInsideTheCanvasAtEveryAngle) {
  const Shipped shipped;
  ASSERT_TRUE(shipped.canvas.picture && shipped.source.picture);
  const Picture& canvas = *shipped.canvas.picture;
  const Picture& source = *shipped.source.picture;
  FormState state;
  FillAngleTables(state);
  for (int angle = 1; angle <= 255; ++angle) {
    ComputeOffsetTables(state, static_cast<float>(source.Width()), static_cast<float>(source.Height()),
                        static_cast<int16_t>(angle));
    int outside = 0;
    for (int i = 0; i < source.Stride(); ++i) {
      for (int j = 0; j < source.Height(); ++j) {
        if (source.Row(j)[i] <= 1) continue;
        const int x = state.ColX[i] + state.RowX[j];
        const int y = state.ColY[i] - state.RowY[j];
        if (x < 0 || x + 1 >= canvas.Width() || y < 0 || y >= canvas.Height()) ++outside;
      }
    }
    EXPECT_EQ(outside, 0) << "angle index " << angle;
  }
}

// The turn mirrors the source through its anti-diagonal; the file is stored
// mirrored the same way, so at angle index 255 (within a hair of no turn)
// the window shows the subject the right way round, only shifted. Every
// source pixel is written twice, the second time one column to the right,
// and there the next pixel of the subject's row (drawn later) wins.
TEST(ShippedPictures, ShowUprightWhenNotTurned) {
  const Shipped shipped;
  ASSERT_TRUE(shipped.canvas.picture && shipped.source.picture);
  const Picture& source = *shipped.source.picture;
  FormState state;
  FillAngleTables(state);
  ComputeOffsetTables(state, static_cast<float>(source.Width()), static_cast<float>(source.Height()), 255);

  std::vector<uint8_t> frame(200 * 200, 0);
  for (int i = 0; i < source.Stride(); ++i) {
    for (int j = 0; j < source.Height(); ++j) {
      const uint8_t v = source.Row(j)[i];
      const int x = state.ColX[i] + state.RowX[j];
      const int y = state.ColY[i] - state.RowY[j];
      if (v <= 1 || y < 0 || y >= 200) continue;
      if (x >= 0 && x < 200) frame[static_cast<size_t>(y * 200 + x)] = v;
      if (x + 1 >= 0 && x + 1 < 200) frame[static_cast<size_t>(y * 200 + x + 1)] = v;
    }
  }
  // The upright subject's top-left pixel is the stored source's last one.
  const int last = source.Width() - 1;
  const int dx = state.ColX[last] + state.RowX[last];
  const int dy = state.ColY[last] - state.RowY[last];

  const IndexedPicture upright = DrawUprightSubject();
  std::vector<uint8_t> expected(200 * 200, 0);
  for (int y = 0; y < upright.height; ++y) {
    for (int x = 0; x < upright.width; ++x) {
      const uint8_t here = upright.At(x, y);
      const uint8_t left = x > 0 ? upright.At(x - 1, y) : 0;
      const uint8_t shown = left > 1 ? left : here > 1 ? here : 0;
      expected[static_cast<size_t>((y + dy) * 200 + x + dx)] = shown;
    }
  }
  int wrong = 0;
  for (size_t k = 0; k < frame.size(); ++k) wrong += frame[k] != expected[k];
  EXPECT_EQ(wrong, 0) << "of " << frame.size() << " canvas pixels, shifted by (" << dx << ", " << dy << ")";
}

// The window icon's GIF files hold the wheel the generator draws, index
// for index, in its 16 colours.
TEST(ShippedIcon, WindowIconFilesAreWhatTheGeneratorDraws) {
  for (const int size : {32, 16}) {
    const std::string path = kAssets + "/ruota-" + std::to_string(size) + ".gif";
    const LoadResult loaded = ReadGifFile(path);
    ASSERT_TRUE(loaded.picture) << Describe(loaded);
    const Picture& picture = *loaded.picture;
    ASSERT_EQ(picture.Width(), size);
    ASSERT_EQ(picture.Height(), size);
    const IconImage drawn = DrawIcon(size);
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) wrong += picture.Row(y)[x] != drawn.indices[static_cast<size_t>(y * size + x)];
    }
    EXPECT_EQ(wrong, 0) << path;
    const std::vector<uint32_t> palette = IconPalette();
    for (size_t i = 1; i < palette.size(); ++i) {
      EXPECT_EQ(picture.Colors()[i] & 0xFFFFFFu, palette[i] & 0xFFFFFFu) << path << ", colour " << i;
    }
  }
}

// The launcher icon's SVG is committed beside the pictures; a drawing changed
// without making the files again shows up here.
TEST(ShippedIcon, SvgIsWhatTheGeneratorWrites) {
  std::ifstream file(kAssets + "/ruota.svg", std::ios::binary);
  ASSERT_TRUE(file) << kAssets << "/ruota.svg";
  const std::string committed{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_EQ(committed, WheelSvg());
}

}  // namespace
