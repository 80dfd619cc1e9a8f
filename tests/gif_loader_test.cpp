// The GIF loader on small pictures the tests write themselves with giflib's
// encoder, some of them spoilt byte by byte afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gif_edits.h"
#include "gif_loader.h"
#include "gif_reader.h"
#include "gif_writer.h"
#include "picture.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kBlack = kOpaque;

LoadResult Decode(const GifBytes& bytes) { return DecodeGif(bytes.data(), bytes.size()); }

// The bytes of one stored row, padding included.
std::vector<uint8_t> RowBytes(const Picture& picture, int32_t row) {
  return {picture.Row(row), picture.Row(row) + picture.Stride()};
}

// A palette of `count` colours, each different from its neighbours and none black.
std::vector<uint32_t> Colours(int count) {
  std::vector<uint32_t> colours;
  colours.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) colours.push_back(0x010203u * static_cast<uint32_t>(i + 1) ^ 0x00804000u);
  return colours;
}

std::vector<uint8_t> Indices(int count, int first = 0) {
  std::vector<uint8_t> indices(static_cast<size_t>(count));
  for (int n = 0; n < count; ++n) indices[static_cast<size_t>(n)] = static_cast<uint8_t>(first + n);
  return indices;
}

TEST(GifLoader, KeepsEveryIndexAndEveryColour) {
  // 17 x 16 pixels holding each index 0..255 once (and a few twice), with a
  // transparency record in front that must not change any of them.
  GifLayout layout = SimpleGif(17, 16, Indices(17 * 16), Colours(256));
  layout.frames[0].transparentIndex = 5;
  const LoadResult result = Decode(EncodeGif(layout));
  ASSERT_TRUE(result.picture) << Describe(result);
  EXPECT_EQ(result.error, GifError::kNone);
  EXPECT_EQ(result.reason, GifReason::kNone);
  const Picture& picture = *result.picture;
  EXPECT_EQ(picture.Width(), 17);
  EXPECT_EQ(picture.Height(), 16);
  EXPECT_EQ(picture.BitsPerPixel(), 8);
  EXPECT_EQ(picture.Stride(), 20);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 17; ++x) EXPECT_EQ(picture.Row(y)[x], static_cast<uint8_t>(y * 17 + x)) << x << "," << y;
  }
  const std::vector<uint32_t> colours = Colours(256);
  for (size_t i = 0; i < 256; ++i) EXPECT_EQ(picture.Colors()[i], kOpaque | colours[i]) << i;
}

TEST(GifLoader, ColoursTheFileDoesNotDefineAreBlack) {
  // Three colours make a table of 4; entries 4..255 are not in the file.
  const LoadResult result = Decode(EncodeGif(SimpleGif(2, 2, {0, 1, 2, 1}, {0xFF0000, 0x00FF00, 0x0000FF})));
  ASSERT_TRUE(result.picture) << Describe(result);
  const Picture::Palette& palette = result.picture->Colors();
  EXPECT_EQ(palette[0], 0xFFFF0000u);
  EXPECT_EQ(palette[1], 0xFF00FF00u);
  EXPECT_EQ(palette[2], 0xFF0000FFu);
  for (size_t i = 3; i < 256; ++i) EXPECT_EQ(palette[i], kBlack) << i;

  // No colour table at all (giflib's encoder insists on one, so its
  // 2-entry global table is taken out): every entry is black.
  GifBytes bare = EncodeGif(SimpleGif(2, 1, {0, 1}, {0xFF0000, 0x00FF00}));
  ASSERT_EQ(bare[10] & 0x87, 0x80);  // a global table of 2 entries, 6 bytes from byte 13
  bare[10] &= 0x7F;
  bare.erase(bare.begin() + 13, bare.begin() + 19);
  const LoadResult none = Decode(bare);
  ASSERT_TRUE(none.picture) << Describe(none);
  for (const uint32_t colour : none.picture->Colors()) EXPECT_EQ(colour, kBlack);
}

// Rows are padded to a multiple of 4 with zero bytes, even where the
// screen's background index fills the rest of the row.
TEST(GifLoader, PadsEveryRowWithZerosToAMultipleOf4) {
  for (const int width : {1, 2, 3, 4, 5, 7, 8, 9, 255}) {
    GifLayout layout = SimpleGif(width, 3, Indices(width * 3, 2), Colours(256));
    layout.screenWidth = width;
    layout.screenHeight = 4;  // the last row is background
    layout.background = 7;
    const LoadResult result = Decode(EncodeGif(layout));
    ASSERT_TRUE(result.picture) << width << ": " << Describe(result);
    const Picture& picture = *result.picture;
    const int32_t stride = picture.Stride();
    EXPECT_EQ(stride % 4, 0) << width;
    EXPECT_GE(stride, width);
    EXPECT_LT(stride, width + 4);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = width; x < stride; ++x) EXPECT_EQ(picture.Row(y)[x], 0) << width << ": " << x << "," << y;
      EXPECT_EQ(picture.Row(y)[width - 1], y < 3 ? static_cast<uint8_t>(2 + y * width + width - 1) : 7) << width;
    }
  }
}

// Rows arrive in four passes (every 8th from 0, every 8th from 4, every 4th
// from 2, every 2nd from 1) and come out top-down, for heights that leave
// passes short or empty.
TEST(GifLoader, PutsInterlacedRowsInDisplayOrder) {
  for (const int height : {1, 2, 3, 5, 8, 9, 19}) {
    std::vector<uint8_t> indices;
    for (int y = 0; y < height; ++y) indices.insert(indices.end(), 3, static_cast<uint8_t>(10 + y));
    GifLayout layout = SimpleGif(3, height, indices, Colours(64));
    layout.frames[0].interlace = true;
    const LoadResult result = Decode(EncodeGif(layout));
    ASSERT_TRUE(result.picture) << height << ": " << Describe(result);
    for (int32_t y = 0; y < height; ++y) {
      const std::vector<uint8_t> expected = {static_cast<uint8_t>(10 + y), static_cast<uint8_t>(10 + y),
                                             static_cast<uint8_t>(10 + y), 0};
      EXPECT_EQ(RowBytes(*result.picture, y), expected) << "height " << height << ", row " << y;
    }
  }
}

TEST(GifLoader, TakesTheImagesOwnColoursOverTheScreens) {
  GifLayout layout = SimpleGif(2, 1, {1, 2}, {0x111111, 0x222222, 0x333333, 0x444444});
  layout.frames[0].localPalette = {0xAA0000, 0x00BB00, 0x0000CC};
  const LoadResult result = Decode(EncodeGif(layout));
  ASSERT_TRUE(result.picture) << Describe(result);
  EXPECT_EQ(result.picture->Row(0)[0], 1);
  EXPECT_EQ(result.picture->Row(0)[1], 2);
  EXPECT_EQ(result.picture->Colors()[0], 0xFFAA0000u);
  EXPECT_EQ(result.picture->Colors()[1], 0xFF00BB00u);
  EXPECT_EQ(result.picture->Colors()[2], 0xFF0000CCu);
  EXPECT_EQ(result.picture->Colors()[3], kBlack);  // the local table has 4 entries, the 4th black
}

TEST(GifLoader, ReadsTheFirstImageOnly) {
  GifLayout layout = SimpleGif(3, 2, {2, 3, 4, 5, 6, 7}, Colours(16));
  GifFrame second;
  second.width = 3;
  second.height = 2;
  second.indices = {9, 9, 9, 9, 9, 9};
  second.localPalette = {0xFFFFFF, 0xFFFFFF};
  layout.frames.push_back(second);
  const LoadResult result = Decode(EncodeGif(layout));
  ASSERT_TRUE(result.picture) << Describe(result);
  EXPECT_EQ(RowBytes(*result.picture, 0), (std::vector<uint8_t>{2, 3, 4, 0}));
  EXPECT_EQ(RowBytes(*result.picture, 1), (std::vector<uint8_t>{5, 6, 7, 0}));
  EXPECT_EQ(result.picture->Colors()[0], kOpaque | Colours(16)[0]);
}

// Every pixel is there even though the file stops short of its last byte,
// the trailer: the picture is whole, so it is taken.
TEST(GifLoader, TakesAWholePictureWhoseFileLacksOnlyItsTrailer) {
  const GifBytes bytes = EncodeGif(SimpleGif(3, 2, {2, 3, 4, 5, 6, 7}, Colours(16)));
  ASSERT_EQ(bytes.back(), 0x3B);
  const LoadResult result = Decode(CutTo(bytes, bytes.size() - 1));
  ASSERT_TRUE(result.picture) << Describe(result);
  EXPECT_EQ(RowBytes(*result.picture, 1), (std::vector<uint8_t>{5, 6, 7, 0}));
}

// The image lies at its offset on the logical screen; the rest of the screen
// holds the background index, and an image reaching past the screen is cut
// at its edge.
struct PlacementCase {
  const char* name;
  int left, top, width, height;            // the image's box, written into the file
  std::vector<std::vector<uint8_t>> rows;  // the 5 x 4 screen afterwards, padding left out
};

// A table of rows: clang-format would put each field of a long row on a line.
// clang-format off
const PlacementCase kPlacementCases[] = {
    {"AtAnOffset", 2, 1, 2, 2,
     {{3, 3, 3, 3, 3}, {3, 3, 10, 11, 3}, {3, 3, 12, 13, 3}, {3, 3, 3, 3, 3}}},
    {"PastTheRightAndBottomEdges", 3, 2, 3, 3,
     {{3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}, {3, 3, 3, 10, 11}, {3, 3, 3, 13, 14}}},
    {"WhollyOffTheScreen", 5, 0, 2, 2,
     {{3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}}},
    {"BelowTheScreen", 0, 4, 2, 2,
     {{3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}}},
};
// clang-format on

class GifPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(GifPlacement, PutsTheImageOnTheScreen) {
  const PlacementCase& c = GetParam();
  // Written at the origin of a screen that holds it, then moved: giflib's
  // encoder would refuse an image off its screen.
  GifLayout layout = SimpleGif(c.width, c.height, Indices(c.width * c.height, 10), Colours(16));
  layout.screenWidth = 8;
  layout.screenHeight = 8;
  layout.background = 3;
  GifBytes bytes = WithFirstImageBox(WithScreenSize(EncodeGif(layout), 5, 4), c.left, c.top, c.width, c.height);
  const LoadResult result = Decode(bytes);
  ASSERT_TRUE(result.picture) << Describe(result);
  const Picture& picture = *result.picture;
  ASSERT_EQ(picture.Width(), 5);
  ASSERT_EQ(picture.Height(), 4);
  for (int32_t y = 0; y < 4; ++y) {
    std::vector<uint8_t> expected = c.rows[static_cast<size_t>(y)];
    expected.resize(8, 0);  // padding
    EXPECT_EQ(RowBytes(picture, y), expected) << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GifPlacement, testing::ValuesIn(kPlacementCases),
                         [](const testing::TestParamInfo<PlacementCase>& p) { return std::string(p.param.name); });

// 8192 x 8192 is exactly the 64 MiB a picture may take.
TEST(GifLoader, TakesAScreenOfExactly64MiB) {
  const LoadResult result = Decode(WithScreenSize(EncodeGif(SimpleGif(1, 1, {5}, Colours(8))), 8192, 8192));
  ASSERT_TRUE(result.picture) << Describe(result);
  EXPECT_EQ(result.picture->ByteCount(), int64_t{64} << 20);
  EXPECT_EQ(result.picture->Row(0)[0], 5);
  EXPECT_EQ(result.picture->Row(8191)[8191], 0);
}

// Broken files, each with what the loader met, the figures it names (a
// size declared, the bytes of pixel data there are) and the kind of its
// failure; the program's words for each are turn/'s.
struct ErrorCase {
  const char* name;
  GifBytes bytes;
  GifReason reason;
  GifError kind = GifError::kDamaged;
  int64_t width = 0;
  int64_t height = 0;
  int64_t dataBytes = 0;
};

GifBytes Sample() {
  // 40 x 40 of varied indices, so the pixel data spans several blocks.
  std::vector<uint8_t> indices(40 * 40);
  for (size_t n = 0; n < indices.size(); ++n) indices[n] = static_cast<uint8_t>((n * 37 + n / 40 * 11) % 251);
  return EncodeGif(SimpleGif(40, 40, indices, Colours(256)));
}

GifBytes Text(const std::string& text) { return {text.begin(), text.end()}; }

// The first image's pixel data in bytes, without its sub-blocks' lengths
// (the image has no colour table of its own).
size_t PixelDataBytes(const GifBytes& gif) {
  size_t at = FirstImageOffset(gif) + 10 + 1, total = 0;
  for (; gif[at] != 0; at += 1 + gif[at]) total += gif[at];
  return total;
}

std::vector<ErrorCase> ErrorCases() {
  const GifBytes sample = Sample();
  const size_t image = FirstImageOffset(sample);
  const GifReason truncated = GifReason::kEndsEarly;
  const GifReason noPixels = GifReason::kNoPixels;
  const int64_t dataBytes = static_cast<int64_t>(PixelDataBytes(sample));
  GifLayout noImage = SimpleGif(4, 4, {}, Colours(4));
  noImage.frames.clear();
  GifLayout withExtension = SimpleGif(4, 4, Indices(16), Colours(256));
  withExtension.frames[0].transparentIndex = 3;  // an 8-byte extension right after the colour table
  GifBytes unknownRecord = CutTo(sample, image);
  unknownRecord.push_back(0x99);
  unknownRecord.push_back(0x3B);
  // A table of rows: clang-format would put each field of a long row on a line.
  // clang-format off
  return {
      {"Empty", {}, GifReason::kEmpty, GifError::kEmpty},
      {"PngSignature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'},
       GifReason::kNotGif, GifError::kNotGif},
      {"Text", Text("this is not a picture\n"), GifReason::kNotGif, GifError::kNotGif},
      {"OneByte", Text("G"), truncated},
      {"CutInTheSignature", CutTo(sample, 4), truncated},
      {"CutInTheScreenDescriptor", CutTo(sample, 10), truncated},
      {"CutInTheColourTable", CutTo(sample, 13 + 100), truncated},
      {"CutInAnExtension", CutTo(EncodeGif(withExtension), image + 4), truncated},
      {"CutBeforeTheImage", CutTo(sample, image), truncated},
      {"CutInTheImageDescriptor", CutTo(sample, image + 5), truncated},
      {"CutAtThePixelDataStart", CutTo(sample, image + 11), truncated},
      {"CutInThePixelData", CutTo(sample, (image + sample.size()) / 2), truncated},
      {"CutBeforeTheLastBlockEnds", CutTo(sample, sample.size() - 3), truncated},
      {"CorruptPixelData", WithCorruptPixels(sample), GifReason::kImageDefect},
      {"UnknownRecord", unknownRecord, GifReason::kWrongRecord},
      {"NoImage", EncodeGif(noImage), GifReason::kNoPicture},
      {"ZeroScreenWidth", WithScreenSize(sample, 0, 40), noPixels},
      {"ZeroScreenHeight", WithScreenSize(sample, 40, 0), noPixels},
      {"ZeroImageWidth", WithFirstImageBox(sample, 0, 0, 0, 40), noPixels},
      {"ZeroImageHeight", WithFirstImageBox(sample, 0, 0, 40, 0), noPixels},
      {"LargestDeclaredScreen", WithScreenSize(sample, 65535, 65535), GifReason::kTooLarge, GifError::kTooLarge, 65535,
       65535},
      {"ScreenJustOver64MiB", WithScreenSize(sample, 8192, 8193), GifReason::kTooLarge, GifError::kTooLarge, 8192,
       8193},
      {"LargestDeclaredImage", WithFirstImageBox(sample, 0, 0, 65535, 65535), GifReason::kOutrunsItsData,
       GifError::kDamaged, 65535, 65535, dataBytes},
      // Refused before the 61 MiB of its screen are allocated.
      {"ImageLargerThanItsDataCanCode", WithFirstImageBox(WithScreenSize(sample, 8000, 8000), 0, 0, 8000, 8000),
       GifReason::kOutrunsItsData, GifError::kDamaged, 8000, 8000, dataBytes},
  };
  // clang-format on
}

class GifRefusal : public testing::TestWithParam<ErrorCase> {};

TEST_P(GifRefusal, GivesNoPictureAndSaysWhy) {
  const LoadResult result = Decode(GetParam().bytes);
  EXPECT_FALSE(result.picture);
  EXPECT_EQ(result.error, GetParam().kind);
  EXPECT_EQ(result.reason, GetParam().reason) << Describe(result);
  EXPECT_EQ(result.width, GetParam().width);
  EXPECT_EQ(result.height, GetParam().height);
  EXPECT_EQ(result.dataBytes, GetParam().dataBytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, GifRefusal, testing::ValuesIn(ErrorCases()),
                         [](const testing::TestParamInfo<ErrorCase>& p) { return std::string(p.param.name); });

}  // namespace
