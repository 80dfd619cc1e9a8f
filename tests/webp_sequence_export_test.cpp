// The real program's animated WebP and its sequences of PNG files, read back
// by independent decoders (libwebp's animation decoder, Qt's GIF and PNG
// readers): a photo's WebP is as near its true-colour frames as its GIF,
// a picture of few colours' WebP shows exactly what its GIF shows, and a
// sequence is exactly its frames, each the PNG file of its angle, or
// nothing at all.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "decoded_gif.h"
#include "decoded_webp.h"
#include "photo.h"
#include "program_run.h"
#include "spin_positions.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<uint8_t> Bytes(const QByteArray& bytes) { return {bytes.begin(), bytes.end()}; }

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList Entries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

ProgramResult Exported(const QTemporaryDir& dir, const QStringList& arguments) {
  return RunCommand(kProgram, arguments, dir.path());
}

// `image` as premultiplied 0xAARRGGBB pixels, a row after the other: as a
// decoded WebP holds them.
std::vector<uint32_t> Premultiplied(const QImage& image) {
  const QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(converted.width()) * static_cast<size_t>(converted.height()));
  for (int y = 0; y < converted.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(converted.constScanLine(y));
    pixels.insert(pixels.end(), row, row + converted.width());
  }
  return pixels;
}

// The peak signal-to-noise ratio of `got` against `want`, over all four
// channels of every pixel, premultiplied.
double Psnr(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
  EXPECT_EQ(got.size(), want.size());
  double squares = 0;
  for (size_t n = 0; n < std::min(got.size(), want.size()); ++n) {
    for (int shift = 0; shift < 32; shift += 8) {
      const double d = static_cast<double>((got[n] >> shift) & 0xFF) - static_cast<double>((want[n] >> shift) & 0xFF);
      squares += d * d;
    }
  }
  const double mean = squares / (4.0 * static_cast<double>(want.size()));
  return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// The WebP frame shown at `ms` from the start; a still picture's at any.
const std::vector<uint32_t>* ShownAt(const DecodedWebp& webp, int ms) {
  if (!webp.animated && webp.frames.size() == 1) return &webp.frames.front();
  for (size_t n = 0; n < webp.frames.size(); ++n) {
    if (ms < webp.endsMs[n]) return &webp.frames[n];
  }
  return nullptr;
}

// A photo's spin, every fifteenth index, 17 frames: as many in the WebP as
// in the GIF, looping forever at the delay asked for, and its middle frame
// as near the true-colour frame of its angle (`--export x.png`) as the
// GIF's is, or nearer, within 0.5 dB; and the file smaller.
TEST(WebpExport, APhotosSpinIsAsNearItsTrueColoursAsItsGifAndSmaller) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteManyColoursPhoto(dir.filePath("photo.png"), 160, 120));
  const QStringList spin{"--spin", "--step", "15", "--delay", "4", "photo.png"};
  const ProgramResult webpRun = Exported(dir, QStringList{"--export", "spin.webp"} + spin);
  ASSERT_EQ(webpRun.status, 0) << webpRun.err.toStdString();
  EXPECT_EQ(webpRun.err, "");
  ASSERT_EQ(Exported(dir, QStringList{"--export", "spin.gif"} + spin).status, 0);
  const std::vector<int16_t> positions = SpinPositions(15, false);
  const int middle = static_cast<int>(positions.size()) / 2;
  ASSERT_EQ(
      Exported(dir, {"--export", "middle.png", "--angle", QString::number(positions[middle]), "photo.png"}).status, 0);

  const DecodedWebp webp = DecodeWebp(Bytes(Read(dir.filePath("spin.webp"))));
  const DecodedGif gif = DecodeWithQt(Read(dir.filePath("spin.gif")));
  ASSERT_TRUE(webp.ok && gif.ok);
  EXPECT_TRUE(webp.animated);
  EXPECT_EQ(webp.loopCount, 0);
  ASSERT_EQ(webp.frames.size(), positions.size());
  ASSERT_EQ(gif.frames.size(), positions.size());
  for (size_t n = 0; n < webp.endsMs.size(); ++n) EXPECT_EQ(webp.endsMs[n], 40 * static_cast<int>(n + 1));

  const std::vector<uint32_t> truth = Premultiplied(QImage(dir.filePath("middle.png")));
  const double webpPsnr = Psnr(webp.frames[static_cast<size_t>(middle)], truth);
  const double gifPsnr = Psnr(Premultiplied(gif.frames[static_cast<size_t>(middle)]), truth);
  EXPECT_GE(webpPsnr, gifPsnr - 0.5) << "WebP " << webpPsnr << " dB, GIF " << gifPsnr << " dB";
  EXPECT_LT(QFileInfo(dir.filePath("spin.webp")).size(), QFileInfo(dir.filePath("spin.gif")).size());
  // A lower quality is a smaller file.
  ASSERT_EQ(Exported(dir, QStringList{"--export", "low.webp", "--quality", "20"} + spin).status, 0);
  EXPECT_LT(QFileInfo(dir.filePath("low.webp")).size(), QFileInfo(dir.filePath("spin.webp")).size());
}

struct ArtCase {
  const char* name;
  QStringList arguments;  // after --export OUT
};

// A picture of few colours on a made canvas with some of it transparent.
QImage PixelArt() {
  QImage image(30, 20, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 160, 40), qRgb(250, 250, 250), qRgb(0, 0, 0)};
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      if ((x + y) % 7 != 0) image.setPixel(x, y, colours[(x / 4 + y / 3) % 4]);
    }
  }
  return image;
}

class FewColours : public testing::TestWithParam<ArtCase> {};

// Every moment of the WebP shows exactly what the GIF's frame of that
// moment shows, transparency and all: the WebP is lossless, its frames
// the GIF's.
TEST_P(FewColours, WebpFramesAreTheGifs) {
  const ArtCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(PixelArt().save(dir.filePath("art.png")));
  const ProgramResult webpRun = Exported(dir, QStringList{"--export", "turn.webp"} + c.arguments);
  ASSERT_EQ(webpRun.status, 0) << webpRun.err.toStdString();
  ASSERT_EQ(Exported(dir, QStringList{"--export", "turn.gif"} + c.arguments).status, 0);
  const DecodedWebp webp = DecodeWebp(Bytes(Read(dir.filePath("turn.webp"))));
  const DecodedGif gif = DecodeWithQt(Read(dir.filePath("turn.gif")));
  ASSERT_TRUE(webp.ok && gif.ok);
  ASSERT_FALSE(gif.frames.empty());
  if (gif.frames.size() > 1) {
    EXPECT_EQ(webp.loopCount, 0);
  }
  int at = 0;
  for (size_t n = 0; n < gif.frames.size(); ++n) {
    const std::vector<uint32_t>* shown = ShownAt(webp, at);
    ASSERT_NE(shown, nullptr) << "frame " << n;
    ASSERT_TRUE(*shown == Premultiplied(gif.frames[n])) << "frame " << n;
    at += gif.delaysMs.empty() ? 20 : gif.delaysMs[n];
  }
}

INSTANTIATE_TEST_SUITE_P(Art, FewColours,
                         testing::Values(ArtCase{"own_spin", {"--spin", "--step", "5", "art.png"}},
                                         ArtCase{"own_frame_in_degrees", {"--degrees", "33", "art.png"}},
                                         ArtCase{"shipped_sweep", {"--sweep"}},
                                         ArtCase{"shipped_spin_clockwise", {"--spin", "--step", "17", "--clockwise"}}),
                         [](const testing::TestParamInfo<ArtCase>& row) { return std::string(row.param.name); });

// A sequence holds exactly the frames asked for, numbered from 1 with the
// digits asked for, each byte for byte the PNG file of its angle; the last
// progress line gives their number and their size together.
TEST(PngSequence, IsExactlyTheFramesAskedForEachItsPngFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(WritePhoto(dir.filePath("photo.png"), 60, 40));
  ASSERT_TRUE(QDir(dir.path()).mkdir("frames"));
  const ProgramResult run =
      RunOnTerminal(kProgram, {"--export", "frames/t-%02d.png", "--spin", "--step", "17", "photo.png"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.out.toStdString();
  const std::vector<int16_t> positions = SpinPositions(17, false);
  QStringList names;
  qint64 bytes = 0;
  for (size_t n = 0; n < positions.size(); ++n) {
    names << QStringLiteral("t-%1.png").arg(n + 1, 2, 10, QLatin1Char('0'));
    bytes += QFileInfo(dir.filePath("frames/" + names.back())).size();
  }
  EXPECT_EQ(Entries(dir.filePath("frames")), names);
  const QStringList lines = run.out.split('\r', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 2);
  const QString size = QStringLiteral("%1.%2 kB").arg((bytes + 50) / 1000).arg((bytes + 50) / 100 % 10);
  EXPECT_EQ(lines[lines.size() - 2].trimmed(), "ruota: wrote frames/t-%02d.png: 15 frames, " + size);
  for (const size_t n : {size_t{0}, size_t{7}, positions.size() - 1}) {
    ASSERT_EQ(Exported(dir, {"--export", "one.png", "--angle", QString::number(positions[n]), "photo.png"}).status, 0);
    EXPECT_TRUE(Read(dir.filePath("frames/" + names[static_cast<qsizetype>(n)])) == Read(dir.filePath("one.png")))
        << names[static_cast<qsizetype>(n)].toStdString();
  }
  // The shipped pair's sweep, %d: as many digits as the number has.
  ASSERT_EQ(Exported(dir, {"--export", "s%d.png", "--sweep"}).status, 0);
  EXPECT_TRUE(QFileInfo(dir.filePath("s1.png")).isFile());
  EXPECT_TRUE(QFileInfo(dir.filePath("s306.png")).isFile());
  EXPECT_FALSE(QFileInfo(dir.filePath("s307.png")).exists());
  EXPECT_FALSE(QFileInfo(dir.filePath("s0.png")).exists());
}

struct FailedCase {
  const char* name;
  const char* output;
  const char* reason;  // what follows "ruota: <the frame's full path>: "
  const char* frame;   // the frame named, relative to the scratch directory
};

class FailedSequence : public testing::TestWithParam<FailedCase> {};

// A sequence one of whose files is an input, or cannot be written, leaves
// no file of its own, and every older file of its names as it was.
TEST_P(FailedSequence, LeavesNothingAndOlderFilesAsTheyWere) {
  const FailedCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(WritePhoto(dir.filePath("t-03.png"), 50, 30));
  ASSERT_TRUE(Write(dir.filePath("t-01.png"), "an older file"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("d-09.png"));
  const QStringList before = Entries(dir.path());
  const QByteArray source = Read(dir.filePath("t-03.png"));
  const ProgramResult run = Exported(dir, {"--export", c.output, "--spin", "--step", "17", "t-03.png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, QStringLiteral("ruota: %1: %2\n").arg(dir.filePath(c.frame), c.reason));
  EXPECT_EQ(Entries(dir.path()), before);
  EXPECT_EQ(Read(dir.filePath("t-01.png")), "an older file");
  EXPECT_EQ(Read(dir.filePath("t-03.png")), source);
}

INSTANTIATE_TEST_SUITE_P(Names, FailedSequence,
                         testing::Values(FailedCase{"an_input", "t-%02d.png",
                                                    "is an input of this export; it is never written", "t-03.png"},
                                         FailedCase{"a_folder", "d-%02d.png", "not a regular file", "d-09.png"},
                                         FailedCase{"a_folder_that_is_not_there", "none/t-%02d.png",
                                                    "cannot write: no such file or directory", "none/t-01.png"}),
                         [](const testing::TestParamInfo<FailedCase>& row) { return std::string(row.param.name); });

// A disk of 64 KiB, far too small for the spin: the WebP, or the sequence
// part-written, leaves nothing of its own, and the older file as it was.
TEST(FullDisk, KeepsTheOlderFileAndLeavesNoneOfItsOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "a small tmpfs to fill needs root";
  QTemporaryDir dir;
  ASSERT_TRUE(WriteManyColoursPhoto(dir.filePath("photo.png"), 200, 150));
  const QString disk = dir.filePath("disk");
  ASSERT_TRUE(QDir().mkpath(disk));
  if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  struct Unmount {
    QByteArray path;
    ~Unmount() { ::umount(path.constData()); }
  } unmount{QFile::encodeName(disk)};
  for (const char* name : {"spin.webp", "s-%03d.png"}) {
    SCOPED_TRACE(name);
    const QString older = disk + (QString::fromLatin1(name).endsWith("webp") ? "/spin.webp" : "/s-001.png");
    ASSERT_TRUE(Write(older, "an older file"));
    const ProgramResult run = Exported(dir, {"--export", disk + "/" + name, "--spin", "--step", "3", "photo.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(": cannot write: no space left on device")) << run.err.toStdString();
    EXPECT_EQ(Entries(disk), QStringList{QFileInfo(older).fileName()});
    EXPECT_EQ(Read(older), "an older file");
    QFile::remove(older);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
