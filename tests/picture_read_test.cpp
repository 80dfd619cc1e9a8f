// Pictures of one's own converted for the turn, from small files made here
// in every colour type and depth: each colour is kept, transparent pixels
// become background, nothing else is drawn.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "gif_writer.h"
#include "image_bytes.h"
#include "picture_conversion.h"
#include "picture_read.h"
#include "picture_turn.h"
#include "png_writer.h"
#include "reader_damage.h"
#include "stderr_capture.h"
#include "whole_file.h"

namespace {

// A picture file and what a viewer shows of it, 0xAARRGGBB per pixel.
struct ImportCase {
  std::string name;
  QByteArray bytes;
  int width = 0, height = 0;
  std::vector<uint32_t> shown;
};

uint32_t Grey(int v) { return 0xFF000000u | static_cast<uint32_t>(v) * 0x010101u; }

int Level(int x, int y, int levels) { return (x * 3 + y * 5 + x * y) % levels; }

ImportCase GreyCase(int depth, bool interlaced = false) {
  const int w = 13, h = 11, levels = depth == 16 ? 200 : 1 << depth;
  PngPicture png{w, h, 0, depth, interlaced, {}, {}, {}};
  ImportCase c{"grey" + std::to_string(depth) + (interlaced ? "_interlaced" : ""), {}, w, h, {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int v = Level(x, y, levels);
      // 16 bits: multiples of 257, which every reader takes to v exactly.
      png.samples.push_back(static_cast<uint16_t>(depth == 16 ? v * 257 : v));
      c.shown.push_back(Grey(depth == 16 ? v : v * 255 / (levels - 1)));
    }
  }
  c.bytes = EncodePng(png);
  return c;
}

// Colour type 2, 4 or 6 at 8 or 16 bits; alpha runs through fully
// transparent, mostly transparent, mostly opaque and opaque.
ImportCase ColourCase(const std::string& name, int type, int depth, bool interlaced = false) {
  const int w = 17, h = 9;
  PngPicture png{w, h, type, depth, interlaced, {}, {}, {}};
  ImportCase c{name, {}, w, h, {}};
  const int alphas[4] = {0, 100, 200, 255};
  const int scale = depth == 16 ? 257 : 1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int r = (x * 37) & 0xFF, g = (y * 53) & 0xFF, b = (x * y * 11) & 0xFF;
      const int a = alphas[(x + y) % 4];
      if (type == 4) {
        png.samples.insert(png.samples.end(), {static_cast<uint16_t>(r * scale), static_cast<uint16_t>(a * scale)});
        c.shown.push_back(a >= 128 ? Grey(r) : 0);
      } else {
        png.samples.insert(png.samples.end(), {static_cast<uint16_t>(r * scale), static_cast<uint16_t>(g * scale),
                                               static_cast<uint16_t>(b * scale)});
        if (type == 6) png.samples.push_back(static_cast<uint16_t>(a * scale));
        const bool opaque = type == 2 || a >= 128;
        c.shown.push_back(opaque ? 0xFF000000u | static_cast<uint32_t>(r << 16 | g << 8 | b) : 0);
      }
    }
  }
  c.bytes = EncodePng(png);
  return c;
}

ImportCase PaletteCase(int depth) {
  const int w = 10, h = 7, entries = 1 << depth;
  PngPicture png{w, h, 3, depth, false, {}, {}, {}};
  for (int n = 0; n < entries; ++n) png.palette.push_back(0x102030u + 0x0B0705u * static_cast<uint32_t>(n));
  png.paletteAlpha = {0, 255, 60};  // entry 0 transparent, entry 2 mostly so
  ImportCase c{"palette" + std::to_string(depth) + "_transparent_entry", {}, w, h, {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int v = Level(x, y, entries);
      png.samples.push_back(static_cast<uint16_t>(v));
      c.shown.push_back(v == 0 || v == 2 ? 0 : 0xFF000000u | png.palette[static_cast<size_t>(v)]);
    }
  }
  c.bytes = EncodePng(png);
  return c;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray FromVector(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::vector<uint32_t> GifColours(int count, uint32_t seed) {
  std::vector<uint32_t> colours;
  colours.reserve(static_cast<size_t>(count));
  for (int n = 0; n < count; ++n)
    colours.push_back((seed * static_cast<uint32_t>(n + 1) * 2654435761u) >> 8 & 0xFFFFFF);
  return colours;
}

// An animation whose first frame covers part of its screen and has a
// transparent index; the frames after it must not show.
ImportCase AnimatedGifCase() {
  GifLayout layout;
  layout.screenWidth = 12;
  layout.screenHeight = 9;
  layout.palette = GifColours(16, 3);
  GifFrame first;
  first.left = 2;
  first.top = 1;
  first.width = 7;
  first.height = 6;
  first.transparentIndex = 4;
  ImportCase c{"gif_animated_first_frame", {}, 12, 9, std::vector<uint32_t>(12 * 9, 0)};
  for (int y = 0; y < first.height; ++y) {
    for (int x = 0; x < first.width; ++x) {
      const auto v = static_cast<uint8_t>(Level(x, y, 16));
      first.indices.push_back(v);
      if (v != 4) c.shown[static_cast<size_t>((y + 1) * 12 + x + 2)] = 0xFF000000u | layout.palette[v];
    }
  }
  GifFrame second = first;
  second.left = 0;
  second.top = 0;
  second.indices.assign(second.indices.size(), 9);
  layout.frames = {first, second, second};
  c.bytes = FromVector(EncodeGif(layout));
  return c;
}

// A GIF whose own local palette differs from its global one.
ImportCase OwnPaletteGifCase() {
  std::vector<uint8_t> indices;
  indices.reserve(8 * 5);
  for (int n = 0; n < 8 * 5; ++n) indices.push_back(static_cast<uint8_t>(n % 32));
  GifLayout layout = SimpleGif(8, 5, indices, GifColours(32, 5));
  layout.frames[0].localPalette = GifColours(32, 11);
  ImportCase c{"gif_own_palette", FromVector(EncodeGif(layout)), 8, 5, {}};
  for (const uint8_t v : indices) c.shown.push_back(0xFF000000u | layout.frames[0].localPalette[v]);
  return c;
}

std::vector<ImportCase> Cases() {
  return {GreyCase(1),
          GreyCase(2),
          GreyCase(4),
          GreyCase(8),
          GreyCase(16),
          GreyCase(2, true),
          PaletteCase(8),
          PaletteCase(4),
          ColourCase("rgb8", 2, 8),
          ColourCase("rgb16", 2, 16),
          ColourCase("grey_alpha8", 4, 8),
          ColourCase("rgba8_full_and_half_transparency", 6, 8),
          ColourCase("rgba16", 6, 16),
          ColourCase("rgba8_interlaced", 6, 8, true),
          AnimatedGifCase(),
          OwnPaletteGifCase()};
}

class Conversion : public testing::TestWithParam<ImportCase> {};

TEST_P(Conversion, KeepsEveryColourAndMakesTransparencyBackground) {
  const ImportCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("picture"));
  ASSERT_TRUE(WriteFile(path, c.bytes));

  QImage image;
  QSize given;
  const std::optional<TurnFailure> failure = ReadShownImage(path, image, given);
  ASSERT_FALSE(failure) << failure->Message().English().toStdString();
  EXPECT_EQ(given, QSize(c.width, c.height));
  const ConvertedPicture converted = ConvertForTurn(image, nullptr);
  ASSERT_TRUE(converted.source && converted.canvas);
  EXPECT_EQ(converted.drawn, QSize(c.width, c.height));

  // Every opaque pixel shown is one source pixel of its own colour; all
  // the rest of the source is background (0 or 1).
  std::map<uint32_t, int> wanted, drawn;
  for (const uint32_t pixel : c.shown) {
    if (pixel != 0) ++wanted[pixel & 0xFFFFFF];
  }
  const Picture& source = *converted.source;
  for (int y = 0; y < source.Height(); ++y) {
    for (int x = 0; x < source.Width(); ++x) {
      const uint8_t v = source.Row(y)[x];
      if (v > 1) ++drawn[converted.canvas->Colors()[v] & 0xFFFFFF];
      EXPECT_LT(v, converted.colours);
    }
  }
  EXPECT_EQ(drawn, wanted);
  EXPECT_EQ(converted.canvas->Colors()[0] & 0xFFFFFF, 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Files, Conversion, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ImportCase>& row) { return row.param.name; });

// A photo is turned in its own colours, every one of them, and its GIF
// frames take a palette of as many as there are indices.
TEST(ConversionOfManyColours, KeepsThemAllAndReducesOnlyThePalette) {
  // 64 x 64 pixels, every one a colour of its own.
  QImage image(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) image.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
  }
  const ConvertedPicture converted = ConvertForTurn(image, nullptr);
  EXPECT_TRUE(converted.photo);
  EXPECT_EQ(converted.colours, 256);
  const Picture& source = *converted.source;
  ASSERT_EQ(source.BitsPerPixel(), 32);
  int same = 0;
  for (int y = 0; y < source.Height(); ++y) {
    for (int x = 0; x < source.Width(); ++x)
      same += reinterpret_cast<const uint32_t*>(source.Row(y))[x] == image.pixel(x, y);
  }
  EXPECT_EQ(same, 64 * 64);
}

// Where a window shows a photo at device pixels of another number than its
// blocks (a scale factor of 1.5 or 1.25), the photo is scaled down until
// its canvas at that scale keeps to the limit in device pixels, and no
// further; a picture of few colours until its own canvas keeps to the limit
// of the blocks; a drawing, planned before it is drawn, keeps to both.
TEST(ConversionToFitAScreen, HoldsEachPictureToTheCanvasItIsShownAt) {
  QImage photo(800, 600, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y) {
    for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40 + y / 256));
  }
  QImage few(800, 600, QImage::Format_RGB32);
  few.fill(qRgb(200, 30, 30));
  // Blocks of 2 at 1.5 leave a photo at its device pixels more room; blocks
  // of 1 at 1.25 leave it less.
  const TurnSize at15{.longerSide = 0, .canvasLimit = 300, .shownScale = 1.5, .shownCanvasLimit = 600};
  const TurnSize at125{.longerSide = 0, .canvasLimit = 500, .shownScale = 1.25, .shownCanvasLimit = 500};
  enum class Held { kBlocks, kShown };
  struct Case {
    const char* name;
    const QImage* image;  // null: a drawing's size planned
    TurnSize size;
    Held held;  // the limit that stops it
  };
  for (const Case& c :
       {Case{"photo_at_1.5", &photo, at15, Held::kShown}, Case{"photo_at_1.25", &photo, at125, Held::kShown},
        Case{"few_colours_at_1.5", &few, at15, Held::kBlocks}, Case{"few_colours_at_1.25", &few, at125, Held::kBlocks},
        Case{"drawing_at_1.5", nullptr, at15, Held::kBlocks}, Case{"drawing_at_1.25", nullptr, at125, Held::kShown}}) {
    ConvertedPicture::Scaling scaling = ConvertedPicture::Scaling::kNone;
    const QSize drawn = c.image != nullptr ? ConvertForTurn(*c.image, nullptr, c.size).drawn
                                           : TurnDrawnSize(QSize(800, 600), c.size, nullptr, scaling);
    const auto fits = [&c](QSize at, Held held) {
      const QSize canvas =
          held == Held::kBlocks ? MadeCanvasSize(at) : MadeCanvasSize((QSizeF(at) * c.size.shownScale).toSize());
      const int limit = held == Held::kBlocks ? c.size.canvasLimit : c.size.shownCanvasLimit;
      return canvas.width() <= limit && canvas.height() <= limit;
    };
    const QSize longer(drawn.width() + 1, static_cast<int>(std::lround((drawn.width() + 1) * 0.75)));
    EXPECT_TRUE(fits(drawn, c.held)) << c.name;
    EXPECT_FALSE(fits(longer, c.held)) << c.name;
    if (c.image == nullptr) {
      EXPECT_TRUE(fits(drawn, Held::kBlocks) && fits(drawn, Held::kShown)) << c.name;
      EXPECT_EQ(scaling, ConvertedPicture::Scaling::kCanvasLimit) << c.name;
    }
  }
}

// A JPEG of `image` with an EXIF block that holds one tag, the orientation
// (6: a viewer turns the stored picture a quarter clockwise), put right
// after the start-of-image marker, where cameras put it.
QByteArray JpegWithOrientation(const QImage& image, uint16_t orientation) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "JPEG", 95)) return {};
  const char tiff[] = {'M',  'M',
                       0,    42,
                       0,    0,
                       0,    8,  // big-endian, first directory at 8
                       0,    1,  // one entry
                       0x01, 0x12,
                       0,    3,
                       0,    0,
                       0,    1,  // orientation, a SHORT, one of it
                       0,    static_cast<char>(orientation),
                       0,    0,  // its value
                       0,    0,
                       0,    0};  // no next directory
  QByteArray app1("\xFF\xE1", 2);
  const int length = 2 + 6 + static_cast<int>(sizeof tiff);
  app1.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
  app1.append("Exif\0\0", 6).append(tiff, sizeof tiff);
  return jpeg.insert(2, app1);
}

TEST(ShownImage, IsTurnedUprightByItsExifOrientation) {
  // Stored 40 x 20 with its top-left quarter blue: upright it is 20 x 40
  // and the blue quarter lies at the top right.
  QImage stored(40, 20, QImage::Format_RGB32);
  stored.fill(qRgb(255, 0, 0));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) stored.setPixel(x, y, qRgb(0, 0, 255));
  }
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("photo.jpg"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QByteArray jpeg = JpegWithOrientation(stored, 6);
  ASSERT_FALSE(jpeg.isEmpty());
  file.write(jpeg);
  file.close();

  QImage shown;
  QSize given;
  const std::optional<TurnFailure> failure = ReadShownImage(path, shown, given);
  ASSERT_FALSE(failure) << failure->Message().English().toStdString();
  EXPECT_EQ(shown.size(), QSize(20, 40));
  EXPECT_EQ(given, QSize(20, 40));
  const auto blue = [&shown](int x, int y) { return qBlue(shown.pixel(x, y)) > 200 && qRed(shown.pixel(x, y)) < 60; };
  EXPECT_TRUE(blue(15, 5)) << "the blue quarter is not at the top right";
  EXPECT_FALSE(blue(5, 5));
  EXPECT_FALSE(blue(15, 35));
}

QImage Colours(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xFF));
  }
  return image;
}

// A JPEG with an APP2 marker that says it holds an ICC profile and holds
// no valid one.
QByteArray JpegWithBrokenProfile() {
  QByteArray payload("ICC_PROFILE\0\x01\x01", 14);
  payload.append(QByteArray(200, '\x55'));
  QByteArray marker("\xFF\xE2", 2);
  marker.append(static_cast<char>((payload.size() + 2) >> 8)).append(static_cast<char>((payload.size() + 2) & 0xFF));
  return ImageBytes(Colours(40, 30), "JPEG").insert(2, marker + payload);
}

// Every 37th byte of the second half flipped, its last two (the end marker) kept.
QByteArray Spoilt(QByteArray bytes) {
  for (qsizetype n = bytes.size() / 2; n < bytes.size() - 2; n += 37) bytes[n] = static_cast<char>(bytes[n] ^ 0x5A);
  return bytes;
}

struct DamageCase {
  std::string name;
  QByteArray bytes;
  QString reason;  // how the reason begins; empty: the picture is whole and read
};

std::vector<DamageCase> DamageCases() {
  const QImage picture = Colours(64, 48);
  const QByteArray png = ImageBytes(picture, "PNG"), jpeg = ImageBytes(picture, "JPEG");
  const QByteArray bmp = ImageBytes(picture, "BMP"), ppm = ImageBytes(picture, "PPM");
  const QByteArray bmp8 = ImageBytes(picture.convertToFormat(QImage::Format_Indexed8), "BMP");
  const QByteArray xbm = ImageBytes(picture.convertToFormat(QImage::Format_Mono), "XBM");
  std::vector<uint8_t> indices(64 * 48);
  for (size_t n = 0; n < indices.size(); ++n) indices[n] = static_cast<uint8_t>(n % 13);
  const QByteArray gif = FromVector(EncodeGif(SimpleGif(64, 48, indices, GifColours(16, 7))));
  const QString cut = QStringLiteral("damaged picture data (the file ends before the picture does)");
  const QString declaresMore = QStringLiteral("damaged picture data (it declares 64x48 pixels, more than its ");
  return {
      // The structure says what is missing before a reader sees these.
      {"png_cut", png.left(png.size() / 2), QStringLiteral("damaged picture data (its IDAT chunk claims ")},
      {"jpeg_cut", jpeg.left(jpeg.size() * 3 / 5),
       QStringLiteral("damaged picture data (corrupt JPEG data: premature end of data segment)")},
      {"jpeg_spoilt", Spoilt(jpeg), QStringLiteral("damaged picture data (corrupt JPEG data: ")},
      {"bmp_cut", bmp.left(bmp.size() - 100), declaresMore},
      {"bmp_palette_cut", bmp8.left(bmp8.size() / 2), declaresMore},
      {"xbm_cut", xbm.left(xbm.size() / 2), declaresMore},
      {"ppm_cut", ppm.left(ppm.size() - 1), declaresMore},
      {"gif_cut", gif.left(gif.size() - 20), cut},
      // Whole pictures, some of which make a reader say something.
      {"png_whole", png, {}},
      {"jpeg_whole_with_bytes_after_its_end", jpeg + QByteArray(50, 'x'), {}},
      {"jpeg_whole_with_a_broken_colour_profile", JpegWithBrokenProfile(), {}},
      {"bmp_whole", bmp, {}},
      {"xbm_whole_without_a_last_newline", xbm.trimmed(), {}},
      {"pbm_as_text_without_a_last_newline", QByteArray("P1\n3 2\n1 0 1\n0 1 0"), {}},
      {"gif_whole", gif, {}},
      // Qt's icon reader reads only when asked whether it can before its size.
      {"ico_whole", ImageBytes(picture.copy(0, 0, 32, 32), "ICO"), {}},
  };
}

// Whatever a reader says while it reads, this test hears it if it gets through.
QStringList heard;
void Hear(QtMsgType, const QMessageLogContext&, const QString& text) { heard << text; }

class Damage : public testing::TestWithParam<DamageCase> {};

// As SOURCE (shown, converted) and as a canvas (stored), a damaged file is
// refused with the reader's words and a whole one read; no word of the
// readers gets through to the handler installed before.
TEST_P(Damage, IsRefusedWhereverItIsAndAWholePictureNever) {
  const DamageCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("picture"));
  ASSERT_TRUE(WriteFile(path, c.bytes));

  heard.clear();
  const QtMessageHandler before = qInstallMessageHandler(Hear);
  QImage image;
  QSize given;
  const std::optional<TurnFailure> shown = ReadShownImage(path, image, given);
  const PictureRead canvas = ReadCanvas(path);
  qInstallMessageHandler(before);
  EXPECT_EQ(heard, QStringList());
  if (c.reason.isEmpty()) {
    EXPECT_FALSE(shown) << shown->reason.English().toStdString();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(canvas.picture) << canvas.failure->reason.English().toStdString();
  } else {
    ASSERT_TRUE(shown && canvas.failure);
    EXPECT_FALSE(canvas.picture);
    for (const TurnFailure& failure : {*shown, *canvas.failure}) {
      EXPECT_EQ(failure.kind, TurnFailure::Kind::kDamaged);
      EXPECT_TRUE(failure.reason.English().startsWith(c.reason)) << failure.reason.English().toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Damage, testing::ValuesIn(DamageCases()),
                         [](const testing::TestParamInfo<DamageCase>& row) { return row.param.name; });

TEST(DamageWatch, KeepsThisThreadsWordsAndPassesTheOthersOn) {
  heard.clear();
  const QtMessageHandler before = qInstallMessageHandler(Hear);
  QString damage;
  {
    const DamageWatch watch;
    qWarning("Warning: unknown JFIF revision number 3.01");
    qInfo("libpng warning: iCCP: known incorrect sRGB profile");
    qWarning("Corrupt JPEG data: premature end of data segment");
    qWarning("Premature end of JPEG file");
    std::thread([] { qWarning("a word from another thread"); }).join();
    damage = watch.Damage();
  }
  qWarning("a word after the watch");
  qInstallMessageHandler(before);
  EXPECT_EQ(damage, QStringLiteral("corrupt JPEG data: premature end of data segment"));
  EXPECT_EQ(heard, QStringList({"a word from another thread", "a word after the watch"}));
}

// What is written on descriptor 2 while a capture lives is its words, on
// one line without control characters (an inner capture leaves them to
// the outer); once it ends, descriptor 2 is where it was.
TEST(StderrCapture, KeepsWhatIsPrintedAndPutsStandardErrorBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("stderr.txt");
  const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(file, STDERR_FILENO);
  QString outer, inner;
  {
    const StderrCapture capture;
    std::fprintf(stderr, "Input validation check failed!\n");
    {
      const StderrCapture nested;
      std::fputs("\x1b]0;title\x07  and more \n\n", stderr);
      inner = nested.Words();
    }
    outer = capture.Words();
  }
  std::fputs("after\n", stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(file);
  EXPECT_EQ(outer, QStringLiteral("Input validation check failed!; ]0;title  and more"));
  EXPECT_EQ(inner, QString());
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("after\n"));
}

// 5000 x 5000, its one image an interlaced 3000 x 4000 at (1000, 500) in
// blocks of 500 pixels of four colours, index 0 transparent: read scaled to
// 2048 x 2048, each pixel the screen pixel whose area holds its centre.
TEST(ShownImage, OfALargeGifIsReadScaledDownNearestNeighbour) {
  constexpr int kSide = 5000, kLeft = 1000, kTop = 500, kWidth = 3000, kHeight = 4000;
  GifLayout layout;
  layout.screenWidth = layout.screenHeight = kSide;
  layout.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0, 0, 0};
  GifFrame frame;
  frame.left = kLeft;
  frame.top = kTop;
  frame.width = kWidth;
  frame.height = kHeight;
  frame.interlace = true;
  frame.transparentIndex = 0;
  const auto index = [](int x, int y) { return static_cast<uint8_t>((x / 500 + y / 500) % 5); };
  frame.indices.resize(size_t{kWidth} * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) frame.indices[size_t(y) * kWidth + size_t(x)] = index(x, y);
  }
  layout.frames = {frame};
  const std::vector<uint8_t> bytes = EncodeGif(layout);
  ASSERT_FALSE(bytes.empty());

  QImage image;
  QSize given;
  const std::optional<TurnFailure> failure = DecodeShownImage(bytes, image, given);
  ASSERT_FALSE(failure) << failure->reason.English().toStdString();
  EXPECT_EQ(given, QSize(kSide, kSide));
  ASSERT_EQ(image.size(), QSize(2048, 2048));
  int wrong = 0;
  for (int y = 0; y < 2048; y += 7) {
    for (int x = 0; x < 2048; x += 7) {
      const int sx = (2 * x + 1) * kSide / 4096 - kLeft, sy = (2 * y + 1) * kSide / 4096 - kTop;
      const bool inside = sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight;
      const uint8_t v = inside ? index(sx, sy) : 0;
      const QRgb want = v == 0 ? 0 : 0xFF000000u | layout.palette[v];
      if (image.pixel(x, y) != want && ++wrong <= 3) ADD_FAILURE() << "at " << x << "," << y;
    }
  }
}

TEST(MissingFile, SuggestsTheNameThatDiffersOnlyInCase) {
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("rotate1.Gif")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_EQ(MissingFileReason(dir.filePath(QStringLiteral("rotate1.gif"))).English(),
            QStringLiteral("file not found; did you mean rotate1.Gif?"));
  EXPECT_EQ(MissingFileReason(dir.filePath(QStringLiteral("other.png"))).English(), QStringLiteral("file not found"));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
