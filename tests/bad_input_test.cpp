// Whatever a user puts under the two picture names, the real program either
// runs or ends with its start-up report; it never crashes, never trips a
// sanitizer and never changes the files. Each row starts the program alone
// in a scratch directory with one of the two pictures spoilt (the other one
// is the shipped picture), on an X server of its own where its message
// boxes are closed as a person closes them, and what it shows, each box's
// text and the window itself, is read from Qt's log (startup_run.h).

#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "gif_edits.h"
#include "gif_writer.h"
#include "program_run.h"
#include "startup_run.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);
const QString kCanvas = QStringLiteral("rotate2.gif");
const QString kSource = QStringLiteral("rotate1.Gif");

// What a row puts under the spoilt name.
enum class Put { kBytes, kNothing, kDirectory, kUnreadableBytes };

struct Row {
  const char* name;
  QString file;  // the spoilt picture
  Put put;
  GifBytes bytes;        // for kBytes and kUnreadableBytes
  std::string message;   // the start-up report's text after the directory's path; empty: the program runs
  std::string box = {};  // for a program that runs: the box it shows first, the remap's refusal
};

// Rows show by their names in test output.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

QByteArray ToQt(const GifBytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

GifBytes FromQt(const QByteArray& bytes) { return GifBytes(bytes.begin(), bytes.end()); }

// A picture of `width` x `height` with every index from 2 up, so that all
// of it is drawn.
GifBytes Gif(int width, int height) {
  std::vector<uint8_t> indices;
  indices.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int i = 0; i < width * height; ++i) indices.push_back(static_cast<uint8_t>(2 + i % 14));
  std::vector<uint32_t> palette;
  for (uint32_t i = 0; i < 16; ++i) palette.push_back(i * 0x0F0F0F);
  return EncodeGif(SimpleGif(width, height, std::move(indices), std::move(palette)));
}

GifBytes Png() {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return FromQt(bytes);
}

GifBytes Text(const char* text) { return GifBytes(text, text + std::char_traits<char>::length(text)); }

GifBytes NoImage() {
  GifLayout layout = SimpleGif(8, 8, {}, {0, 0xFFFFFF});
  layout.frames.clear();
  return EncodeGif(layout);
}

const std::string kEndsEarly = ": damaged picture data (the file ends before the picture does)";
const std::string kNoPixels = ": the picture has no pixels (its width or height is 0)";
const std::string kNotAPicture =
    ": not a picture file that can be read (its format is unknown; ruota reads PNG, "
    "JPEG, GIF, WebP, HEIC, AVIF, TIFF, SVG, BMP, ICO, PBM, PGM, PPM, XBM and XPM)";
const std::string kTooLargeSource = "; the largest source this program turns as stored is 256x256";

std::vector<Row> Rows() {
  const GifBytes sample = Gif(16, 16);
  const size_t image = FirstImageOffset(sample);
  const std::string canvas = kCanvas.toStdString();
  const std::string source = kSource.toStdString();
  GifBytes headerThenZeros = CutTo(sample, 6);
  headerThenZeros.resize(64, 0);
  return {
      {"canvas_missing", kCanvas, Put::kNothing, {}, canvas + ": file not found"},
      {"source_missing", kSource, Put::kNothing, {}, source + ": file not found"},
      {"canvas_is_a_directory", kCanvas, Put::kDirectory, {}, canvas + ": is a directory, not a picture file"},
      {"source_is_a_directory", kSource, Put::kDirectory, {}, source + ": is a directory, not a picture file"},
      {"canvas_unreadable", kCanvas, Put::kUnreadableBytes, sample, canvas + ": permission denied"},
      {"source_unreadable", kSource, Put::kUnreadableBytes, sample, source + ": permission denied"},
      {"canvas_empty", kCanvas, Put::kBytes, {}, canvas + ": the file is empty"},
      {"source_empty", kSource, Put::kBytes, {}, source + ": the file is empty"},
      {"source_header_alone", kSource, Put::kBytes, CutTo(sample, 6), source + kEndsEarly},
      {"canvas_zero_bytes_after_header", kCanvas, Put::kBytes, headerThenZeros, canvas + kNoPixels},
      {"source_text", kSource, Put::kBytes, Text("rotate me\n"), source + kNotAPicture},
      {"canvas_text", kCanvas, Put::kBytes, Text("draw on me\n"), canvas + kNotAPicture},
      {"canvas_cut_in_screen", kCanvas, Put::kBytes, CutTo(sample, 10), canvas + kEndsEarly},
      {"source_cut_in_palette", kSource, Put::kBytes, CutTo(sample, 20), source + kEndsEarly},
      {"canvas_cut_in_image_descriptor", kCanvas, Put::kBytes, CutTo(sample, image + 5), canvas + kEndsEarly},
      {"source_cut_in_pixels", kSource, Put::kBytes, CutTo(sample, image + 16), source + kEndsEarly},
      {"canvas_corrupt_lzw", kCanvas, Put::kBytes, WithCorruptPixels(sample),
       canvas + ": damaged picture data (Image is defective, decoding aborted)"},
      {"source_corrupt_lzw", kSource, Put::kBytes, WithCorruptPixels(sample),
       source + ": damaged picture data (Image is defective, decoding aborted)"},
      {"source_lzw_code_size_past_8_bits", kSource, Put::kBytes, WithLzwCodeSize(sample, 12),
       source + ": damaged picture data (LZW code size out of range)"},
      {"canvas_declared_65535x65535", kCanvas, Put::kBytes, WithScreenSize(sample, 65535, 65535),
       canvas + ": the picture is 65535x65535 pixels, more than the 64 MiB this program takes"},
      {"source_zero_width", kSource, Put::kBytes, WithScreenSize(sample, 0, 16), source + kNoPixels},
      {"canvas_zero_width_image", kCanvas, Put::kBytes, WithFirstImageBox(sample, 0, 0, 0, 16), canvas + kNoPixels},
      {"source_no_image", kSource, Put::kBytes, NoImage(), source + ": the file holds no picture"},
      {"source_257x10", kSource, Put::kBytes, Gif(257, 10),
       source + ": the picture is 257x10 pixels" + kTooLargeSource},
      {"source_10x257", kSource, Put::kBytes, Gif(10, 257),
       source + ": the picture is 10x257 pixels" + kTooLargeSource},
      // These run; a canvas of another depth, with the remap's refusal first.
      {"canvas_png_of_32_bits", kCanvas, Put::kBytes, Png(), "", " 8-bit bitmaps only"},
      {"source_image_outside_its_screen", kSource, Put::kBytes, WithFirstImageBox(sample, 20, 30, 16, 16), ""},
      {"canvas_image_past_its_screen_edge", kCanvas, Put::kBytes, WithFirstImageBox(sample, 10, 12, 16, 16), ""},
      {"source_1x1", kSource, Put::kBytes, Gif(1, 1), ""},
      {"source_1x256", kSource, Put::kBytes, Gif(1, 256), ""},
      {"source_256x256", kSource, Put::kBytes, Gif(256, 256), ""},
      {"canvas_1x1", kCanvas, Put::kBytes, Gif(1, 1), ""},
      {"canvas_4096x4096", kCanvas, Put::kBytes, Gif(4096, 4096), ""},
  };
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

class BadInput : public testing::TestWithParam<Row> {};

TEST_P(BadInput, RunsOrReportsAndLeavesThePicturesAlone) {
  const Row& row = GetParam();
  if (row.put == Put::kUnreadableBytes && ::geteuid() == 0) GTEST_SKIP() << "root reads every file";

  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString dir = scratch.path();
  const QString programDir = QFileInfo(kProgram).absolutePath();
  ASSERT_TRUE(QFile::copy(kProgram, dir + "/ruota"));
  const QString spoilt = dir + "/" + row.file;
  const QString other = dir + "/" + (row.file == kCanvas ? kSource : kCanvas);
  const QByteArray otherBytes = ReadAll(programDir + "/" + (row.file == kCanvas ? kSource : kCanvas));
  ASSERT_FALSE(otherBytes.isEmpty()) << "the shipped pictures lie beside the program";
  Write(other, otherBytes);
  const QByteArray spoiltBytes = ToQt(row.bytes);
  switch (row.put) {
    case Put::kNothing:
      break;
    case Put::kDirectory:
      ASSERT_TRUE(QDir().mkdir(spoilt));
      break;
    case Put::kBytes:
      Write(spoilt, spoiltBytes);
      break;
    case Put::kUnreadableBytes:
      Write(spoilt, spoiltBytes);
      ASSERT_TRUE(QFile::setPermissions(spoilt, QFileDevice::WriteOwner));
      break;
  }

  StartupOptions options;
  options.workDir = dir;
  const StartupRun run = RunStartup(dir + "/ruota", options);
  ASSERT_TRUE(run.started) << run.setUpError.toStdString();
  // From a line's start to its end, wherever it lies.
  const std::string errors = "\n" + run.errors.toStdString();

  EXPECT_FALSE(run.crashed) << errors;
  for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
    EXPECT_EQ(errors.find(report), std::string::npos) << errors;
  }
  if (row.message.empty()) {
    EXPECT_TRUE(run.shown) << errors;
    EXPECT_TRUE(run.aliveAfter) << errors;
    EXPECT_EQ(run.boxes, row.box.empty() ? QStringList() : QStringList{QString::fromStdString(row.box)}) << errors;
    EXPECT_EQ(errors.find("\nruota: "), std::string::npos) << errors;
  } else {
    const std::string report = dir.toStdString() + "/" + row.message;
    EXPECT_FALSE(run.shown) << errors;
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(errors.find("\nruota: " + report + "\n"), std::string::npos) << "expected: " << report << "\n" << errors;
    // The box says it in Italian, as the same line does under an Italian locale.
    const QString italian = ItalianReport(dir + "/ruota", {}, dir);
    EXPECT_EQ(run.boxes, QStringList{italian}) << errors;
    EXPECT_NE(italian.toStdString(), report);
  }

  if (row.put == Put::kUnreadableBytes) QFile::setPermissions(spoilt, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(ReadAll(other), otherBytes) << "the good picture was changed";
  switch (row.put) {
    case Put::kNothing:
      EXPECT_FALSE(QFileInfo::exists(spoilt)) << "a missing picture was created";
      break;
    case Put::kDirectory:
      EXPECT_TRUE(QFileInfo(spoilt).isDir());
      EXPECT_TRUE(QDir(spoilt).isEmpty());
      break;
    case Put::kBytes:
    case Put::kUnreadableBytes:
      EXPECT_EQ(ReadAll(spoilt), spoiltBytes) << "the spoilt picture was changed";
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(StartUp, BadInput, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& rowInfo) { return std::string(rowInfo.param.name); });

}  // namespace
