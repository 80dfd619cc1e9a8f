// Files that declare more than they hold: a chunk or segment whose length
// runs past the file's end, a picture far larger than its data could code.
// The real program refuses each with status 1 and its reason, and without
// the memory that the declared length or size would have cost: its peak
// resident memory, read from wait4, stays near what an ordinary small
// picture costs. Good files of every format Qt reads pass the same check.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "declared_files.h"
#include "declared_size_check.h"
#include "format_files.h"
#include "gif_edits.h"
#include "gif_writer.h"
#include "image_bytes.h"
#include "measured_run.h"
#include "photo.h"
#include "picture_format.h"
#include "png_writer.h"
#include "program_run.h"

namespace {

// Builds small picture files in memory, most of them forged from a good one by overwriting a
// length or a size, and uses them in two ways. The refused rows are written to a temporary folder
// and given to the real program in a child process, whose status, message and peak memory are
// compared with what the row expects and with one ordinary run measured once and shared. The good
// files never reach the program: their bytes go straight to the format detection and the size
// check in this process. Qt's encoders make many of the pictures, so the application object must
// exist before the rows are built.
const QString kProgram = QStringLiteral(RUOTA_PROGRAM);

// ---- Files made here.

QImage Colours(int width, int height) {
  // Each channel follows a different mix of x and y, so neighbouring pixels differ and the picture
  // is not one flat run. The masks keep each channel in a byte: at y = 10 the green 290 wraps to
  // 34.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 13 & 0xFF, y * 29 & 0xFF, (x ^ y) * 7 & 0xFF));
  }
  return image;
}

QImage Solid(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// A small PNG.
QByteArray SmallPng() {
  // The 48 samples are 4 x 4 pixels of three channels, colour type 2 being RGB in PNG; the count
  // has to follow if the size or the type changes.
  PngPicture png{4, 4, 2, 8, false, std::vector<uint16_t>(48, 200), {}, {}};
  return EncodePng(png);
}

QByteArray FromGif(const GifBytes& bytes) {
  // This constructor copies the bytes, so the result stays valid after a temporary passed as
  // `bytes` is gone.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

GifBytes Gif(int width, int height) {
  std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
  // Indices run from 2 to 14, all inside the palette of 16 made below.
  for (size_t n = 0; n < indices.size(); ++n) indices[n] = static_cast<uint8_t>(2 + n % 13);
  std::vector<uint32_t> palette;
  // The multiplier puts the same value in all three channels: greys from 0 up to 15 * 15 = 225,
  // with no carry from one byte into the next.
  for (uint32_t n = 0; n < 16; ++n) palette.push_back(n * 0x0F0F0F);
  return EncodeGif(SimpleGif(width, height, std::move(indices), std::move(palette)));
}

// A TIFF of `width` x `height` 8-bit RGB, of `compression`, with one strip
// of 768 bytes.
QByteArray TiffOfSize(uint32_t width, uint32_t height, uint16_t compression) {
  // Entries stand in ascending order of tag, as TIFF requires. Rows per strip (278) equals the
  // height, so a single strip claims the whole picture. The strip's offset (273) is 0 here and
  // gets its real value when the entries are written; its length (279) must match the bytes
  // appended at the end.
  const struct {
    uint16_t tag, type;
    uint32_t value;
  } entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},      {259, 3, compression}, {262, 3, 2},
                 {273, 4, 0},     {277, 3, 3},      {278, 4, height}, {279, 4, 768}};
  // The pixel data follows the 8-byte header, the 2-byte count, 12 bytes for each entry and the
  // 4-byte link to a next directory: with 9 entries, 8 + 2 + 108 + 4 = 122.
  const uint32_t count = sizeof entries / sizeof entries[0], dataAt = 8 + 2 + 12 * count + 4;
  // The length is given because the header holds zero bytes, at which a plain C string would end.
  // "II" announces little-endian numbers, and the 8 is the offset of the directory that follows.
  QByteArray tiff("II*\0\x08\0\0\0", 8);
  auto put = [&tiff](uint32_t value, int bytes) {
    // Lowest byte first, to agree with "II": 768 in four bytes becomes 00 03 00 00.
    for (int n = 0; n < bytes; ++n) tiff += static_cast<char>(value >> (8 * n) & 0xFF);
  };
  put(count, 2);
  for (const auto& entry : entries) {
    put(entry.tag, 2);
    put(entry.type, 2);
    put(1, 4);
    // A 16-bit value written as four little-endian bytes lands in the first two of the field,
    // where TIFF looks for it, so both entry types can share this call.
    put(entry.tag == 273 ? dataAt : entry.value, 4);
  }
  // A zero offset says that no further directory follows.
  put(0, 4);
  // These 768 bytes would fill 16 x 16 RGB pixels; 10000 x 10000 uncompressed would need
  // 300,000,000.
  for (int n = 0; n < 768; ++n) tiff += static_cast<char>(n * 7);
  return tiff;
}

// A lossless WebP of 16 x 16 under an extended header whose canvas is
// `width` x `height`.
QByteArray WebpOfCanvas(uint32_t width, uint32_t height) {
  QImage image = Colours(16, 16);
  QByteArray small = ImageBytes(image, "WEBP");
  auto le = [](uint32_t value, int bytes) {
    QByteArray out;
    for (int n = 0; n < bytes; ++n) out += static_cast<char>(value >> (8 * n) & 0xFF);
    return out;
  };
  // The extended header's payload is 10 bytes: four of flags and reserved bits, then width and
  // height, each less one, in three bytes. A canvas 16384 wide is stored as 16383, or FF 3F 00, so
  // neither side may be 0 here. The first 12 bytes of the small file, its own RIFF header, are
  // dropped and its chunks kept.
  const QByteArray body =
      QByteArray("WEBP") + "VP8X" + le(10, 4) + le(0, 4) + le(width - 1, 3) + le(height - 1, 3) + small.mid(12);
  // RIFF's size counts what follows the size field, and that is exactly `body`, starting at
  // "WEBP".
  return QByteArray("RIFF") + le(static_cast<uint32_t>(body.size()), 4) + body;
}

// A HEIC of 16 x 16 whose primary image's size (its ispe box) says
// `width` x `height`.
QByteArray HeicOfSize(uint32_t width, uint32_t height) {
  QTemporaryDir dir;
  QByteArray heic = PhotoAs(dir.path(), "heic", 16, 16);
  // The search finds the box's type. Four bytes of version and flags follow it, which puts the
  // width 8 bytes and the height 12 bytes after this position. Only the first such box is changed.
  const qsizetype ispe = heic.indexOf("ispe");
  if (ispe < 0) return {};
  for (int n = 0; n < 4; ++n) {
    // HEIF numbers are big-endian, highest byte first: 20000 is written as 00 00 4E 20.
    heic[ispe + 8 + n] = static_cast<char>(width >> (24 - 8 * n) & 0xFF);
    heic[ispe + 12 + n] = static_cast<char>(height >> (24 - 8 * n) & 0xFF);
  }
  return heic;
}

// ---- The real program, its exit status, its standard error and its peak
// resident memory (measured_run.h).

MeasuredRun RunMeasured(const QStringList& arguments, const QTemporaryDir& dir) {
  MeasuredRun run = RunMeasured(RUOTA_PEAK_RUN, kProgram, arguments, dir.path());
  // A run that could not be measured is recorded as a failure without ending the test, and the
  // caller still gets `run` to check.
  if (!run.failure.empty()) ADD_FAILURE() << run.failure;
  return run;
}

// The program's peak for an ordinary small picture, turned and exported.
long OrdinaryPeakKiB() {
  // The static makes the program run once per process, at the first call; later rows reuse the
  // figure. The arguments match those of the refused files, so the two peaks are comparable. The
  // checks inside are EXPECT, because ASSERT returns without a value and would not compile in a
  // lambda that returns one.
  static const long peak = [] {
    QTemporaryDir dir;
    EXPECT_TRUE(WritePhoto(dir.filePath("photo.png"), 40, 30));
    const MeasuredRun run = RunMeasured({"--export", "turned.png", "--angle", "5", "photo.png"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.peakKiB;
  }();
  return peak;
}

// Room for variation between runs, 64 MiB, yet far less than a large declared picture would take:
// 8000 x 8000 pixels at 4 bytes each are 250,000 KiB against the 65,536 allowed here.
constexpr long kAllowanceKiB = 64 * 1024;

// One row of the table. `name` becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores. `reason` is compared as a prefix and may stop before a number
// that depends on how the file was encoded.
struct Refused {
  const char* name;
  const char* file;
  QByteArray bytes;
  std::string reason;  // the start of the reason that follows "ruota: <path>: "
};

// GoogleTest finds this by argument lookup and prints the row's name in its messages instead of a
// dump of the struct's bytes.
void PrintTo(const Refused& row, std::ostream* out) { *out << row.name; }

std::vector<Refused> RefusedFiles() {
  const std::string chunkPast = "damaged picture data (its ";
  const QByteArray jpeg = ImageBytes(Colours(16, 16), "JPEG");
  const QByteArray progressive = ImageBytes(Colours(16, 16), "JPEG", true);
  const GifBytes gif = Gif(16, 16);
  // The marker's length FF F0 is 65520, while the finished file has 52 bytes. The literal is split
  // before "Exif" because its E is a hex digit and would otherwise be read as part of \xF0.
  QByteArray appPastEnd(
      "\xFF\xD8\xFF\xE1\xFF\xF0"
      "Exif\0\0",
      12);
  appPastEnd += jpeg.mid(2, 40);
  // An APP0 whose length leaves out its own two bytes, before the frame.
  const QByteArray shortApp = QByteArray("\xFF\xD8\xFF\xE0\0\0", 6) + WithJpegSize(progressive, 20000, 20000).mid(2);
  // The PNG claims stay below the format's limit of 2^31 - 1, so no length is malformed in itself,
  // only larger than the file. The rows expect two kinds of reason: damaged data, where what is
  // declared exceeds what is held, and "too large to read", for the run-length BMP, the WebP and
  // the HEIC.
  return {
      {"png_tEXt_claims_2_GB", "text.png",
       WithPngChunk(SmallPng(), "tEXt", 2000000000u, QByteArray("Comment\0hello", 13)),
       chunkPast + "tEXt chunk claims 2000000000 bytes, more than the "},
      {"png_zTXt_claims_1_GiB", "ztext.png",
       WithPngChunk(SmallPng(), "zTXt", 1u << 30, QByteArray("Comment\0\0x\x9C", 11)),
       chunkPast + "zTXt chunk claims 1073741824 bytes, more than the "},
      {"png_iTXt_claims_2_GB", "itext.png",
       WithPngChunk(SmallPng(), "iTXt", 2146435072u, QByteArray("Comment\0\0\0\0\0hello", 18)),
       chunkPast + "iTXt chunk claims 2146435072 bytes, more than the "},
      {"png_unknown_chunk_claims_1_5_GB", "unknown.png", WithPngChunk(SmallPng(), "ruSt", 1500000000u, "abc"),
       chunkPast + "ruSt chunk claims 1500000000 bytes, more than the "},
      {"png_IDAT_claims_more_than_the_file", "idat.png", WithIdatClaiming(SmallPng(), 100000),
       chunkPast + "IDAT chunk claims 100000 bytes, more than the "},
      {"png_declares_20000x20000", "large.png", WithPngSize(SmallPng(), 20000, 20000),
       "damaged picture data (it declares 20000x20000 pixels, more than its "},
      {"gif_declares_65535x65535", "large.gif",
       FromGif(WithFirstImageBox(WithScreenSize(gif, 65535, 65535), 0, 0, 65535, 65535)),
       "damaged picture data (the image declares 65535x65535 pixels, more than its "},
      {"gif_image_declares_8000x8000", "image.gif",
       FromGif(WithFirstImageBox(WithScreenSize(gif, 8000, 8000), 0, 0, 8000, 8000)),
       "damaged picture data (the image declares 8000x8000 pixels, more than its "},
      {"jpeg_declares_20000x20000", "large.jpg", WithJpegSize(jpeg, 20000, 20000),
       "damaged picture data (it declares 20000x20000 pixels, more than its "},
      {"progressive_jpeg_declares_20000x20000", "progressive.jpg", WithJpegSize(progressive, 20000, 20000),
       "damaged picture data (it declares 20000x20000 pixels, more than its "},
      {"progressive_jpeg_declares_20000x20000_after_an_APP0_of_length_0", "short-app.jpg", shortApp,
       "damaged picture data (it declares 20000x20000 pixels, more than its "},
      {"jpeg_APP1_claims_past_the_end", "exif.jpg", appPastEnd,
       chunkPast + "APP1 segment claims 65520 bytes, more than the "},
      {"bmp_declares_16000x16000", "large.bmp", WithBmpSize(ImageBytes(Colours(16, 16), "BMP"), 16000, 16000),
       "damaged picture data (it declares 16000x16000 pixels, more than its "},
      {"run_length_bmp_declares_16000x16000", "runs.bmp", RunLengthBmp(16000, 16000, QByteArray("\0\1", 2)),
       "the picture is 16000x16000 pixels, too large to read as a run-length coded BMP"},
      {"ppm_declares_16000x16000", "large.ppm", QByteArray("P6\n16000 16000\n255\n") + QByteArray(300, '\x40'),
       "damaged picture data (it declares 16000x16000 pixels, more than its 300 bytes of pixel data can hold)"},
      {"xpm_declares_8000x8000", "large.xpm",
       QByteArray("/* XPM */\nstatic char *x[] = {\n\"8000 8000 1 1\",\n\"a c #ff0000\",\n\"aaaa\"\n};\n"),
       "damaged picture data (it declares 8000x8000 pixels, more than its "},
      {"xbm_declares_4000x4000", "large.xbm",
       QByteArray("#define x_width 4000\n#define x_height 4000\nstatic char x_bits[] = {\n0x00, 0x00 };\n"),
       "damaged picture data (it declares 4000x4000 pixels, more than its "},
      {"webp_canvas_declares_16384x16384", "large.webp", WebpOfCanvas(16384, 16384),
       "the picture is 16384x16384 pixels, too large to read as a WebP"},
      {"tiff_declares_10000x10000", "large.tif", TiffOfSize(10000, 10000, 1),
       "damaged picture data (it declares 10000x10000 pixels, more than its 768 bytes of pixel data can hold)"},
      {"lzw_tiff_declares_10000x10000", "lzw.tif", TiffOfSize(10000, 10000, 5),
       "damaged picture data (it declares 10000x10000 pixels, more than its 768 bytes of pixel data can hold)"},
      {"heic_declares_20000x20000", "large.heic", HeicOfSize(20000, 20000),
       "the picture is more than 16384 pixels on a side, too large to read as a HEIF or AVIF picture"},
      {"ico_directory_lists_65535_pictures", "many.ico",
       [] {
         QByteArray ico = ImageBytes(Colours(16, 16), "ICO");
         // Bytes 4 and 5 of an icon file hold the number of pictures in its directory, here raised
         // to 65535 while the file still holds what Qt wrote.
         ico[4] = ico[5] = '\xFF';
         return ico;
       }(),
       "damaged picture data (its directory lists 65535 pictures, more than the file holds)"},
  };
}

class DeclaredMoreThanHeld : public testing::TestWithParam<Refused> {};

TEST_P(DeclaredMoreThanHeld, RefusedAtOnceWithoutTheMemory) {
  const Refused& row = GetParam();
  // Keeps the file's own bytes from explaining a high peak: whatever memory the run takes beyond
  // the ordinary one comes from what the file declares.
  ASSERT_LT(row.bytes.size(), 2048) << "a small file";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(row.file);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(row.bytes) == row.bytes.size());
  // Closing flushes QFile's buffer; the child process could otherwise read an incomplete file.
  file.close();

  // The program is given the bare file name, while the message expected below carries the full
  // path inside `dir`.
  const MeasuredRun run = RunMeasured({"--export", "turned.png", "--angle", "5", row.file}, dir);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string start = "ruota: " + path.toStdString() + ": " + row.reason;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(run.err.rfind(start, 0), 0u) << "expected: " << start << "...\n" << run.err;
  // The first line break must also be the last character, which allows a single line of output.
  // Empty output would satisfy this too, since both sides become the largest size value, but the
  // prefix test above rejects it.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_LT(run.peakKiB, OrdinaryPeakKiB() + kAllowanceKiB)
      << "peak " << run.peakKiB << " KiB; an ordinary picture's " << OrdinaryPeakKiB() << " KiB";
  // A refusal must leave no exported file behind.
  EXPECT_FALSE(QFile::exists(dir.filePath("turned.png")));
}

INSTANTIATE_TEST_SUITE_P(Files, DeclaredMoreThanHeld, testing::ValuesIn(RefusedFiles()),
                         [](const testing::TestParamInfo<Refused>& row) { return std::string(row.param.name); });

// Good files, each as a writer makes it, some as close to their coding's
// highest ratio as it goes (one colour, the lowest quality), pass.
TEST(DeclaredSizes, GoodFilesOfEveryFormatHold) {
  // An odd width makes rows end inside a byte: at 1 bit a pixel, 37 pixels take 5 bytes, which BMP
  // pads to 8. The check has to count such rows correctly.
  const QImage colours = Colours(37, 23);
  const QImage solid = Solid(2000, 2000);
  // Equal samples compress about as well as deflate can, at most some 1032 to 1, so this guards
  // against a limit set too tight for honest files.
  PngPicture zeros{2000, 2000, 0, 8, false, std::vector<uint16_t>(size_t{2000} * 2000, 0), {}, {}};
  PngPicture interlaced{9, 7, 6, 16, true, std::vector<uint16_t>(9 * 7 * 4, 4000), {}, {}};
  const struct {
    const char* name;
    PictureFormat format;
    QByteArray bytes;
  } files[] = {
      {"png", PictureFormat::kPng, ImageBytes(colours, "PNG")},
      {"png of one grey, 2000x2000", PictureFormat::kPng, EncodePng(zeros)},
      {"png interlaced, 16 bits", PictureFormat::kPng, EncodePng(interlaced)},
      {"jpeg", PictureFormat::kJpeg, ImageBytes(colours, "JPEG")},
      {"jpeg of one colour, 2000x2000", PictureFormat::kJpeg, ImageBytes(solid, "JPEG", false, 0)},
      {"progressive jpeg of one colour, 2000x2000", PictureFormat::kJpeg, ImageBytes(solid, "JPEG", true, 0)},
      {"grey jpeg of one colour, 2000x2000", PictureFormat::kJpeg,
       ImageBytes(solid.convertToFormat(QImage::Format_Grayscale8), "JPEG", false, 0)},
      {"bmp", PictureFormat::kBmp, ImageBytes(colours, "BMP")},
      {"bmp, 8 bits", PictureFormat::kBmp, ImageBytes(colours.convertToFormat(QImage::Format_Indexed8), "BMP")},
      {"bmp, 1 bit", PictureFormat::kBmp, ImageBytes(colours.convertToFormat(QImage::Format_Mono), "BMP")},
      {"run-length bmp", PictureFormat::kBmp, RunLengthBmp(4, 2, QByteArray("\x04\x07\0\0\x02\x09\x02\x05\0\1", 10))},
      {"pbm", PictureFormat::kPnm, ImageBytes(colours.convertToFormat(QImage::Format_Mono), "PBM")},
      {"pgm", PictureFormat::kPnm, ImageBytes(colours, "PGM")},
      {"ppm", PictureFormat::kPnm, ImageBytes(colours, "PPM")},
      {"pbm as text", PictureFormat::kPnm, QByteArray("P1\n# a comment\n3 2\n010\n1 0 1\n")},
      {"pgm as text", PictureFormat::kPnm, QByteArray("P2\n2 2\n255\n0 255\n17 3\n")},
      {"ppm as text", PictureFormat::kPnm, QByteArray("P3 1 1 255 1 2 3")},
      {"xbm", PictureFormat::kXbm, ImageBytes(colours.convertToFormat(QImage::Format_Mono), "XBM")},
      {"xpm", PictureFormat::kXpm, ImageBytes(colours, "XPM")},
      {"ico", PictureFormat::kIcon, ImageBytes(colours, "ICO")},
      {"cur", PictureFormat::kIcon, ImageBytes(colours, "CUR")},
  };
  for (const auto& file : files) {
    // Stops at an encoder that produced nothing, which would leave the checks below without a file
    // to judge.
    ASSERT_FALSE(file.bytes.isEmpty()) << file.name;
    // The span only borrows the array's bytes, which live as long as `files`.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.bytes.constData()),
                                         static_cast<size_t>(file.bytes.size()));
    EXPECT_EQ(FormatOf(bytes), file.format) << file.name;
    const DeclaredSizeVerdict verdict = CheckDeclaredSizes(file.format, bytes);
    EXPECT_EQ(verdict.kind, DeclaredSizeVerdict::Kind::kHolds)
        << file.name << ": " << verdict.reason.English().toStdString();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // This must precede InitGoogleTest, which registers the parameterised tests and so calls
  // RefusedFiles, where pictures are already encoded through Qt's image plugins.
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
