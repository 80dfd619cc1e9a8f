// The formats read through libraries of their own, each from files that
// Debian's tools make of the project's own pictures: a lossless WebP and an
// LZW TIFF give exactly the PNG's pixels; a HEIC and an AVIF libheif's own
// decode; a HEIC stored turned stands upright; an SVG is drawn sharp at the
// size asked for. A picture of several frames or pages says which is
// turned, in English and in Italian, and a reader's empty answer is
// refused whatever the reader.

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTransform>
#include <cstdlib>
#include <string>

#include "exif_files.h"
#include "format_files.h"
#include "format_table.h"
#include "gif_writer.h"
#include "hostile_files.h"
#include "image_bytes.h"
#include "language_environment.h"
#include "photo.h"
#include "picture_format.h"
#include "picture_read.h"
#include "program_run.h"
#include "reader_damage.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QImage Shown(const QString& path, QSize drawnAt = {}) {
  QImage image;
  QSize given;
  ShownOptions options;
  if (drawnAt.isValid()) options.drawnSize = [drawnAt](QSize) { return drawnAt; };
  ShownFile about;
  const std::optional<TurnFailure> failure = ReadShownImage(path, image, given, options, about);
  EXPECT_FALSE(failure) << path.toStdString() << ": " << failure->reason.English().toStdString();
  return image.convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of any channel of any pixel; -1 for another size.
int LargestDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      for (const int shift : {0, 8, 16, 24}) {
        largest = std::max(largest, std::abs(int(p[x] >> shift & 0xFF) - int(q[x] >> shift & 0xFF)));
      }
    }
  }
  return largest;
}

TEST(Formats, LosslessWebpAndLzwTiffGiveExactlyThePngsPixels) {
  for (const char* format : {"webp", "tiff"}) {
    QTemporaryDir dir;
    const QByteArray bytes = PhotoAs(dir.path(), format, 161, 97);
    ASSERT_FALSE(bytes.isEmpty()) << format;
    const QString path = dir.filePath(QStringLiteral("own.") + format);
    ASSERT_TRUE(WriteFile(path, bytes));
    const QImage png = Shown(dir.filePath("photo.png")), other = Shown(path);
    ASSERT_EQ(png.size(), QSize(161, 97));
    EXPECT_TRUE(png == other) << format << ": differs by " << LargestDifference(png, other);
  }
}

// Libheif's own decode, through heif-convert; the same library, so the
// tolerance, 1 in any channel, only allows for its PNG's rounding.
TEST(Formats, HeicAndAvifGiveLibheifsOwnDecode) {
  for (const char* format : {"heic", "avif"}) {
    QTemporaryDir dir;
    const QByteArray bytes = PhotoAs(dir.path(), format, 120, 90);
    ASSERT_FALSE(bytes.isEmpty()) << format;
    const QString path = dir.filePath(QStringLiteral("own.") + format);
    ASSERT_TRUE(WriteFile(path, bytes));
    const QByteArray decoded = ToolMade(dir.path(), "heif-convert", {path, "decoded.png"}, "decoded.png");
    ASSERT_FALSE(decoded.isEmpty()) << format;
    const QImage reference = QImage::fromData(decoded).convertToFormat(QImage::Format_ARGB32);
    const int difference = LargestDifference(Shown(path), reference);
    EXPECT_GE(difference, 0) << format << ": another size";
    EXPECT_LE(difference, 1) << format;
  }
}

// 16 x 32, red over blue, encoded by libheif with the file's rotation by a
// quarter turn clockwise (irot) to `path`. Run in a process of its own (this
// test's own program with --write-turned-heic): x265, the encoder, leaves a
// buffer behind, which in the sanitizer build would count as a leak of this
// test's, though the program never encodes.
int WriteTurnedHeic(const char* path) {
  heif_image* image = nullptr;
  if (heif_image_create(16, 32, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code != heif_error_Ok ||
      heif_image_add_plane(image, heif_channel_interleaved, 16, 32, 8).code != heif_error_Ok) {
    return 1;
  }
  int stride = 0;
  uint8_t* rows = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 16; ++x) {
      uint8_t* pixel = rows + y * stride + x * 3;
      pixel[0] = y < 16 ? 230 : 20;
      pixel[1] = 20;
      pixel[2] = y < 16 ? 20 : 230;
    }
  }
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok) return 1;
  heif_encoder_set_lossy_quality(encoder, 95);
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->image_orientation = heif_orientation_rotate_90_cw;
  const bool written = heif_context_encode_image(context, image, encoder, options, nullptr).code == heif_error_Ok &&
                       heif_context_write_to_file(context, path).code == heif_error_Ok;
  heif_encoding_options_free(options);
  heif_encoder_release(encoder);
  heif_context_free(context);
  heif_image_release(image);
  return written ? 0 : 1;
}

// Shown 32 x 16, red at the right.
TEST(Formats, HeicStoredTurnedStandsUpright) {
  QTemporaryDir dir;
  const QString path = dir.filePath("turned.heic");
  QProcess writer;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LSAN_OPTIONS", "detect_leaks=0");
  writer.setProcessEnvironment(environment);
  writer.start(QCoreApplication::applicationFilePath(), {"--write-turned-heic", path});
  ASSERT_TRUE(writer.waitForFinished(60000));
  ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

  const QImage shown = Shown(path);
  ASSERT_EQ(shown.size(), QSize(32, 16));
  EXPECT_GT(qRed(shown.pixel(28, 8)), 180);
  EXPECT_LT(qBlue(shown.pixel(28, 8)), 80);
  EXPECT_GT(qBlue(shown.pixel(3, 8)), 180);
}

// Mean difference of every channel, each picture on white.
double MeanError(const QImage& a, const QImage& b) {
  QImage onWhite[2] = {QImage(a.size(), QImage::Format_RGB32), QImage(b.size(), QImage::Format_RGB32)};
  double total = 0;
  for (int n = 0; n < 2; ++n) {
    onWhite[n].fill(Qt::white);
    QPainter(&onWhite[n]).drawImage(0, 0, n == 0 ? a : b);
  }
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = onWhite[0].pixel(x, y), q = onWhite[1].pixel(x, y);
      total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return total / (3.0 * a.width() * a.height());
}

// Drawn at 800 it is sharp: against rsvg-convert's drawing at 800, less
// than half the error of the same drawing drawn at 100 and scaled up.
TEST(Formats, SvgIsDrawnSharpAtTheSizeAskedFor) {
  QTemporaryDir dir;
  const QString path = dir.filePath("logo.svg");
  ASSERT_TRUE(WriteFile(path, Drawing(100, 80)));
  const QByteArray reference =
      ToolMade(dir.path(), "rsvg-convert", {"-w", "800", "-h", "640", "-o", "ref.png", path}, "ref.png");
  ASSERT_FALSE(reference.isEmpty());
  const QImage rsvg = QImage::fromData(reference).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(rsvg.size(), QSize(800, 640));
  const QImage sharp = Shown(path, QSize(800, 640));
  const QImage scaled = Shown(path, QSize(100, 80)).scaled(800, 640);
  ASSERT_EQ(sharp.size(), QSize(800, 640));
  EXPECT_EQ(qAlpha(sharp.pixel(0, 0)), 0) << "the background is transparent";
  const double sharpError = MeanError(sharp, rsvg), scaledError = MeanError(scaled, rsvg);
  EXPECT_LT(sharpError, scaledError / 2) << sharpError << " against " << scaledError;
  RecordProperty("sharp_error", std::to_string(sharpError));
  RecordProperty("scaled_error", std::to_string(scaledError));
}

// Its own size: width and height, else the viewBox; neither: the bounds of
// what it draws, at 512 on the longer side.
TEST(Formats, SvgTakesItsOwnSizeOrTheDefault) {
  const struct {
    const char* svg;
    QSize size;
  } cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="30"><rect width="9" height="9"/></svg>)",
       {120, 30}},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 80"><rect width="9" height="9"/></svg>)", {40, 80}},
      {R"(<svg xmlns="http://www.w3.org/2000/svg"><rect x="10" y="10" width="50" height="25"/></svg>)", {512, 256}},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString path = dir.filePath("drawing.svg");
    ASSERT_TRUE(WriteFile(path, c.svg));
    EXPECT_EQ(Shown(path).size(), c.size) << c.svg;
  }
}

// `svg` as the one image of a drawing, and that as the image of another,
// `depth` times.
QByteArray Nested(QByteArray svg, int depth) {
  for (int n = 0; n < depth; ++n) svg = SvgNaming(DataUri("image/svg+xml", svg));
  return svg;
}

// A drawing of five images of 2048 x 2048 pixels, one after the other.
QByteArray FiveLargeImages() {
  const QString image =
      QStringLiteral("<image width=\"8\" height=\"8\" xlink:href=\"%1\"/>").arg(DataUri("image/png", ZerosPng(2048)));
  return (QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                         "width=\"40\" height=\"40\">") +
          image.repeated(5) + QStringLiteral("</svg>"))
      .toUtf8();
}

// Refused before anything is drawn: entities nested past the XML reader's
// limit, a <use> of a <use> ... that would draw 2^24 rectangles, elements
// nested deeper than a drawing's recursion may go; and before what its
// images would cost: drawings inside drawings inside ..., images that come
// to more pixels than one picture may have.
TEST(Formats, SvgIsBoundedBeforeItIsDrawn) {
  QByteArray uses = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                    R"(width="9" height="9"><defs><rect id="l0" width="1" height="1"/>)";
  for (int n = 1; n <= 24; ++n) {
    const QByteArray last = "#l" + QByteArray::number(n - 1);
    uses += "<g id=\"l" + QByteArray::number(n) + "\"><use xlink:href=\"" + last + "\"/><use xlink:href=\"" + last +
            "\" x=\"1\"/></g>";
  }
  uses += R"(</defs><use xlink:href="#l24"/></svg>)";
  const QByteArray deep = R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9">)" +
                          QByteArray("<g>").repeated(300) + QByteArray("</g>").repeated(300) + "</svg>";
  const struct {
    const char* name;
    QByteArray svg;
    TurnFailure::Kind kind;
    const char* reason;
  } cases[] = {
      {"nested entities", DrawingOfNestedEntities(), TurnFailure::Kind::kDamaged,
       "damaged picture data (its entities expand past the limit of the XML reader)"},
      {"uses of uses", uses, TurnFailure::Kind::kTooLarge,
       "the drawing takes more than 100000 elements, counting each it repeats"},
      {"nested 300 deep", deep, TurnFailure::Kind::kTooLarge, "the drawing nests its elements more than 256 deep"},
      {"drawings inside images 6 deep", Nested(SvgNaming({}), 6), TurnFailure::Kind::kTooLarge,
       "the drawing holds drawings in its images more than 4 deep"},
      {"five images of 2048x2048", FiveLargeImages(), TurnFailure::Kind::kTooLarge,
       "the drawing's images come to more than 16777216 pixels"},
  };
  for (const auto& c : cases) {
    QImage image;
    QSize given;
    const std::optional<TurnFailure> failure =
        DecodeShownImage(std::vector<uint8_t>(c.svg.begin(), c.svg.end()), image, given);
    ASSERT_TRUE(failure) << c.name;
    EXPECT_EQ(failure->kind, c.kind) << c.name;
    EXPECT_EQ(failure->reason.English(), QString::fromUtf8(c.reason)) << c.name;
  }
}

// The pixel at the middle of the drawing's top left quarter, where its image
// lies, and at its bottom right, blue.
struct Drawn {
  QRgb image, square;
  std::vector<QString> notes;
};

Drawn DrawnWithImage(const QString& href) {
  const QByteArray svg = SvgNaming(href);
  QImage image;
  QSize given;
  ShownFile about;
  const std::optional<TurnFailure> failure =
      DecodeShownImage(std::vector<uint8_t>(svg.begin(), svg.end()), image, given, {}, about);
  EXPECT_FALSE(failure) << failure->reason.English().toStdString();
  Drawn drawn{image.pixel(10, 10), image.pixel(30, 30), {}};
  for (const Text& note : about.notes) drawn.notes.push_back(note.English());
  return drawn;
}

// What a drawing holds inside its file is drawn, a picture of any format
// read by the program's readers or a drawing in its turn, in base64 or
// percent-encoded; an image of damaged data is left out, with a note.
TEST(Formats, SvgDrawsTheImagesInsideItsFile) {
  QImage red(20, 20, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  const QByteArray green = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">)"
                           R"(<rect width="4" height="4" fill="#00ff00"/></svg>)";
  const struct {
    const char* name;
    QString href;
    QRgb image;  // the colour drawn in the image's place
    const char* note;
  } cases[] = {
      {"png in base64", DataUri("image/png", ImageBytes(red, "PNG")), qRgb(255, 0, 0), nullptr},
      {"bmp in base64, its type left out", QStringLiteral("data:;base64,") + ImageBytes(red, "BMP").toBase64(),
       qRgb(255, 0, 0), nullptr},
      {"drawing percent-encoded",
       QStringLiteral("data:image/svg+xml,") + QString::fromLatin1(green.toPercentEncoding()), qRgb(0, 255, 0),
       nullptr},
      {"png cut short", DataUri("image/png", ImageBytes(red, "PNG").left(40)), qRgb(0, 0, 255),
       "its image 1 is not drawn: damaged picture data ("},
  };
  for (const auto& c : cases) {
    const Drawn drawn = DrawnWithImage(c.href);
    EXPECT_EQ(drawn.image, c.image) << c.name;
    EXPECT_EQ(drawn.square, qRgb(0, 0, 255)) << c.name;
    ASSERT_EQ(drawn.notes.size(), c.note == nullptr ? 0u : 1u) << c.name;
    if (c.note != nullptr) {
      EXPECT_TRUE(drawn.notes[0].startsWith(c.note)) << drawn.notes[0].toStdString();
    }
  }
}

// Orientation 6 (stored turned a quarter counter-clockwise) in each format
// that carries it: read upright, a wide picture with red at its top left
// and blue at its bottom right, and said so in the program's note. The
// HEIC is heif-enc's of the JPEG, which keeps its Exif and sets no turn
// of its own.
TEST(Formats, ExifOrientationStandsEveryFormatUpright) {
  QImage upright(40, 24, QImage::Format_RGB32);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 40; ++x) {
      upright.setPixel(x, y,
                       x < 20 && y < 12     ? qRgb(230, 20, 20)
                       : x >= 20 && y >= 12 ? qRgb(20, 20, 230)
                                            : qRgb(200, 200, 200));
    }
  }
  const QImage stored = upright.transformed(QTransform().rotate(270));
  QTemporaryDir dir;
  for (const char* format : {"png", "jpeg", "webp", "tiff", "heic"}) {
    const QByteArray bytes =
        std::string(format) == "heic"
            ? ToolMade(dir.path(), "heif-enc", {"-q", "95", "turned.jpeg", "-o", "turned.heic"}, "turned.heic")
            : WithOrientation(stored, format, 6);
    ASSERT_FALSE(bytes.isEmpty()) << format;
    const QString path = dir.filePath(QStringLiteral("turned.") + format);
    ASSERT_TRUE(WriteFile(path, bytes));
    QImage image;
    QSize given;
    ShownFile about;
    ASSERT_FALSE(ReadShownImage(path, image, given, {}, about)) << format;
    EXPECT_EQ(image.size(), QSize(40, 24)) << format;
    EXPECT_EQ(given, QSize(40, 24)) << format;
    EXPECT_GT(qRed(image.pixel(5, 5)), 180) << format;
    EXPECT_GT(qBlue(image.pixel(34, 18)), 180) << format;
    const ProgramResult run = RunCommand(kProgram, {"--export", "out.png", path}, dir.path());
    EXPECT_EQ(run.status, 0) << format;
    EXPECT_EQ(run.err, "ruota: " + path + ": turned upright by its EXIF orientation\n") << format;
  }
}

// Qt's plugins here read MNG and TGA (qt6-image-formats-plugins is among
// the run packages); the program does not: the format is told from the
// file's first bytes before any reader of Qt's is made, so whether a plugin
// is installed makes no difference to these files.
TEST(Formats, MngAndTgaAreRefusedAsUnknownWhateverQtCouldRead) {
  const QList<QByteArray> qt = QImageReader::supportedImageFormats();
  RecordProperty("qt_reads_mng", qt.contains("mng") ? "yes" : "no");
  RecordProperty("qt_reads_tga", qt.contains("tga") ? "yes" : "no");
  QByteArray tga("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x02\0\x18\0", 18);
  tga += QByteArray(12, '\x7F');
  const QByteArray files[] = {QByteArray("\x8AMNG\r\n\x1A\n\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 20), tga};
  for (const QByteArray& bytes : files) {
    QImage image;
    QSize given;
    const std::optional<TurnFailure> failure =
        DecodeShownImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), image, given);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, TurnFailure::Kind::kNotAPicture);
    EXPECT_TRUE(failure->reason.English().startsWith("not a picture file that can be read (its format is unknown; "));
    EXPECT_TRUE(image.isNull());
  }
}

// The open dialog offers every format read, and none that is not.
TEST(Formats, OpenDialogListsEveryFormatRead) {
  const QStringList patterns = ReadablePatterns();
  for (const char* read : {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.webp", "*.heic", "*.heif", "*.avif", "*.tif",
                           "*.tiff", "*.svg", "*.bmp", "*.ico", "*.cur", "*.pbm", "*.pgm", "*.ppm", "*.xbm", "*.xpm"}) {
    EXPECT_TRUE(patterns.contains(QString::fromLatin1(read))) << read;
  }
  for (const char* unread : {"*.mng", "*.tga", "*.wbmp", "*.icns", "*.svgz"}) {
    EXPECT_FALSE(patterns.contains(QString::fromLatin1(unread))) << unread;
  }
}

TEST(Formats, ReaderThatAnswersEmptyIsRefused) {
  QImage null, empty(0, 5, QImage::Format_ARGB32), image(4, 3, QImage::Format_ARGB32);
  image.fill(Qt::red);
  EXPECT_EQ(EmptyAnswer(null, QSize(4, 3))->English(), QStringLiteral("its reader returned no pixels"));
  EXPECT_EQ(EmptyAnswer(empty, QSize())->English(), QStringLiteral("its reader returned no pixels"));
  EXPECT_EQ(EmptyAnswer(image, QSize(4, 30))->English(),
            QStringLiteral("its reader returned a picture of 4x3 pixels, not the 4x30 it declared"));
  EXPECT_FALSE(EmptyAnswer(image, QSize(4, 3)));
  EXPECT_FALSE(EmptyAnswer(image, QSize()));
}

// The note, in the locale's language, and the export goes on.
TEST(Formats, SeveralFramesOrPagesSayWhichIsTurned) {
  QTemporaryDir dir;
  ASSERT_FALSE(PhotoAs(dir.path(), "tiff", 40, 30).isEmpty());
  ASSERT_FALSE(
      ToolMade(dir.path(), "tiffcp", {"photo.tif", "photo.tif", "photo.tif", "pages.tif"}, "pages.tif").isEmpty());
  ASSERT_FALSE(PhotoAs(dir.path(), "webp", 40, 30).isEmpty());
  ASSERT_FALSE(ToolMade(dir.path(), "webpmux",
                        {"-frame", "photo.webp", "+100", "-frame", "photo.webp", "+100", "-o", "frames.webp"},
                        "frames.webp")
                   .isEmpty());
  GifLayout gif = SimpleGif(6, 4, std::vector<uint8_t>(24, 2), {0, 0xFF0000, 0x00FF00, 0x0000FF});
  for (int n = 0; n < 23; ++n) gif.frames.push_back(gif.frames.front());
  ASSERT_TRUE(WriteGifFile(QFile::encodeName(dir.filePath("frames.gif")).toStdString(), gif));
  const struct {
    const char* file;
    const char* english;
    const char* italian;
  } cases[] = {
      {"frames.gif", "the first of 24 frames is turned", "si ruota il primo di 24 fotogrammi"},
      {"frames.webp", "the first of 2 frames is turned", "si ruota il primo di 2 fotogrammi"},
      {"pages.tif", "the first of 3 pages is turned", "si ruota la prima di 3 pagine"},
  };
  for (const auto& c : cases) {
    for (const bool italian : {false, true}) {
      const ProgramResult run = RunCommand(kProgram, {"--export", "out.png", c.file}, dir.path(),
                                           WithLanguage(HeadlessEnvironment(), italian ? "it_IT.UTF-8" : "C"));
      EXPECT_EQ(run.status, 0) << run.err.toStdString();
      const QString line = "ruota: " + dir.filePath(c.file) + ": " + QString::fromUtf8(italian ? c.italian : c.english);
      EXPECT_TRUE(run.err.split('\n').contains(line)) << run.err.toStdString();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-turned-heic") return WriteTurnedHeic(argv[2]);
  // An SVG's text is drawn in fonts, which only a QGuiApplication has.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
