// Files from strangers, each small and whole in its structure, each of
// which once cost the program far more than its size: a crash, a picture
// from the user's disk drawn into the export, a wait forever, minutes, or
// gigabytes. Through the real program's --export, each now gives its one
// line, a refusal or a note, and its status, and nothing else on standard
// error, and under 256 MB at its peak (measured_run.h); a run that hangs
// is ended. A drawing's images outside its file leave no pixel of theirs
// in the frame.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "format_files.h"
#include "hostile_files.h"
#include "image_bytes.h"
#include "measured_run.h"
#include "program_run.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);
constexpr long kMostPeakKiB = 256 * 1024;

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QImage Red(int side) {
  QImage red(side, side, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  return red;
}

// Whether any pixel is red, as the local PNG and the stylesheet paint.
bool HasRed(const QImage& frame) {
  const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb p = argb.pixel(x, y);
      if (qAlpha(p) > 128 && qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) return true;
    }
  }
  return false;
}

struct Hostile {
  const char* name;
  const char* file;
  // Writes the file and what lies beside it into the directory; false when
  // a tool it needs failed.
  std::function<bool(const QDir&)> make;
  int status;
  // What follows "ruota: <path>: " on the one line ("{dir}" the directory
  // it is in); empty: no line at all.
  QString line;
  bool red = false;  // a frame is written in which red must not appear
};

void PrintTo(const Hostile& row, std::ostream* out) { *out << row.name; }

// Files of `bytes` alone.
std::function<bool(const QDir&)> Just(const char* file, const std::function<QByteArray()>& bytes) {
  return [file, bytes](const QDir& dir) {
    const QByteArray made = bytes();
    return !made.isEmpty() && Write(dir.filePath(file), made);
  };
}

std::vector<Hostile> HostileFiles() {
  const auto outside = [](const QString& href) {
    return QStringLiteral("its image '%1' is outside the file and is not drawn").arg(href);
  };
  const QString damaged = QStringLiteral("damaged picture data (%1)");
  return {
      {"svg_naming_itself", "self.svg", Just("self.svg", [] { return SvgNaming("self.svg"); }), 0, outside("self.svg")},
      {"svgs_naming_each_other", "a.svg",
       [](const QDir& dir) {
         return Write(dir.filePath("a.svg"), SvgNaming("b.svg")) && Write(dir.filePath("b.svg"), SvgNaming("a.svg"));
       },
       0, outside("b.svg")},
      {"svg_naming_a_fifo", "fifo.svg",
       [](const QDir& dir) {
         return ::mkfifo(QFile::encodeName(dir.filePath("pipe.png")).constData(), 0600) == 0 &&
                Write(dir.filePath("fifo.svg"), SvgNaming("pipe.png"));
       },
       0, outside("pipe.png")},
      {"svg_naming_a_local_png", "local.svg",
       [](const QDir& dir) {
         return Write(dir.filePath("red.png"), ImageBytes(Red(20), "PNG")) &&
                Write(dir.filePath("local.svg"), SvgNaming("red.png"));
       },
       0, outside("red.png"), true},
      {"svg_naming_a_local_png_by_its_absolute_path", "absolute.svg",
       [](const QDir& dir) {
         return Write(dir.filePath("red.png"), ImageBytes(Red(20), "PNG")) &&
                Write(dir.filePath("absolute.svg"), SvgNaming(dir.filePath("red.png")));
       },
       0, outside("{dir}/red.png"), true},
      {"svg_stylesheet_naming_a_local_file", "styled.svg",
       [](const QDir& dir) {
         return Write(dir.filePath("red.css"), "rect { fill: #ff0000; }") &&
                Write(dir.filePath("styled.svg"), SvgNaming({}, "red.css"));
       },
       0, QString(), true},
      {"svg_of_a_png_text_bomb_inside", "inside.svg",
       Just("inside.svg", [] { return SvgNaming(DataUri("image/png", PngOfText(100, 7000000))); }), 0, QString()},
      {"tiff_of_123_bytes_counting_4_billion_strips_of_no_type", "strips.tif", Just("strips.tif", TiffOfUnknownType), 1,
       damaged.arg("its tag 279 is of the unknown type 0")},
      {"tiff_of_2_4_KB_with_strip_counts_of_no_type", "counts.tif",
       Just("counts.tif",
            [] {
              QImage picture(27, 27, QImage::Format_RGB888);
              picture.fill(qRgb(10, 120, 200));
              return WithTiffEntry(ImageBytes(picture, "TIFF"), 279, 19, 0xFFFFFFF0u);
            }),
       1, damaged.arg("its tag 279 is of the unknown type 19")},
      {"png_of_100_text_chunks_of_7_MB", "text.png", Just("text.png", [] { return PngOfText(100, 7000000); }), 0,
       QString()},
      {"icon_of_a_png_of_text_chunks", "text.ico",
       Just("text.ico", [] { return IconOfPng(PngOfText(20, 7000000), 4); }), 1,
       QStringLiteral("its picture 1 holds more than 65536 bytes of compressed text")},
      {"tiff_of_8000x8000_deflated", "large.tif", Just("large.tif", [] { return DeflateTiff(8000); }), 1,
       QStringLiteral("the picture is 8000x8000 pixels, too large to read from a file of %1 bytes")
           .arg(DeflateTiff(8000).size())},
      {"png_of_8000x8000_zeros", "large.png", Just("large.png", [] { return ZerosPng(8000); }), 1,
       QStringLiteral("the picture is 8000x8000 pixels, too large to read from a file of %1 bytes")
           .arg(ZerosPng(8000).size())},
      {"progressive_jpeg_of_10000_scans", "scans.jpg", Just("scans.jpg", [] { return JpegOfScans(4096, 10000); }), 1,
       damaged.arg("its scan 3 codes bits of its coefficients coded before")},
      {"avif_by_its_major_brand_of_an_empty_item", "empty.avif",
       [](const QDir& dir) {
         const QByteArray avif = AvifOfEmptyItem(PhotoAs(dir.path(), "avif", 16, 16));
         return avif.size() > 100 && Write(dir.filePath("empty.avif"), avif);
       },
       1, damaged.arg("decoder plugin generated an error: Unspecified")},
      {"heic_grid_of_64x64_cells_of_one_picture", "grid.heic",
       [](const QDir& dir) {
         const QByteArray grid = HeicGridOfOneTile(PhotoAs(dir.path(), "heic", 16, 16), 64);
         return !grid.isEmpty() && Write(dir.filePath("grid.heic"), grid);
       },
       1,
       QStringLiteral("the picture is too large to read as a HEIF or AVIF picture (invalid input: Security limit "
                      "exceeded: Too many derived-image decode operations)")},
  };
}

class HostileFile : public testing::TestWithParam<Hostile> {};

TEST_P(HostileFile, GivesItsOneLineAndStatusAtOnceWithoutTheCost) {
  const Hostile& row = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(row.make(QDir(dir.path()))) << "cannot make " << row.file;
  const QString path = dir.filePath(row.file);

  // Built with AddressSanitizer, the program holds freed memory back to
  // catch its use, 256 MB of it by default, which would count as its own.
  QProcessEnvironment environment = HeadlessEnvironment();
  environment.insert("ASAN_OPTIONS", "quarantine_size_mb=16");
  // Long enough for a sanitizer build on a machine many times over busy
  // (libheif decodes the grid's cell two thousand times before its limit,
  // some 20 s of a core's time there): only a run that hangs, as the FIFO
  // once made it, is ended.
  const MeasuredRun run =
      RunMeasured(RUOTA_PEAK_RUN, kProgram, {"--export", "turned.png", row.file}, dir.path(), 600, environment);
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.status, row.status) << run.err;
  QString said = row.line;
  said.replace(QStringLiteral("{dir}"), dir.path());
  const std::string line = said.isEmpty() ? "" : ("ruota: " + path + ": " + said + "\n").toStdString();
  EXPECT_EQ(run.err, line);
  EXPECT_LT(run.peakKiB, kMostPeakKiB) << "peak " << run.peakKiB << " KiB";
  const QImage frame(dir.filePath("turned.png"));
  EXPECT_EQ(frame.isNull(), row.status != 0);
  if (row.red) {
    EXPECT_FALSE(HasRed(frame)) << "a picture outside the file was drawn";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFile, testing::ValuesIn(HostileFiles()),
                         [](const testing::TestParamInfo<Hostile>& row) { return std::string(row.param.name); });

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
