// The real program's export, decoded by Qt's own readers: every frame is
// the canvas the window would show, as the plain reference remap draws it
// for the shipped pair and a source as stored, and pictures of one's own
// turn with their colours, upright and uncut, at their own size or the one
// asked for. On a terminal the export says how far it has come.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "angle_tables.h"
#include "decoded_gif.h"
#include "form_state.h"
#include "gif_writer.h"
#include "language_environment.h"
#include "load_turn.h"
#include "offset_tables.h"
#include "picture_turn.h"
#include "program_run.h"
#include "reference_remap.h"
#include "sweep_positions.h"
#include "turn_frames.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A canvas and a source of their own, as GIF files, and the frames the
// turning core draws from them.
struct StoredPair {
  int canvasWidth, canvasHeight, sourceWidth, sourceHeight;
  std::vector<uint32_t> palette;  // 256 colours, all different
  std::vector<uint8_t> source;

  StoredPair(int cw, int ch, int sw, int sh) : canvasWidth(cw), canvasHeight(ch), sourceWidth(sw), sourceHeight(sh) {
    for (uint32_t n = 0; n < 256; ++n) palette.push_back((n * 0x3B1F07u + 0x102030u) & 0xFFFFFF);
    for (int y = 0; y < sh; ++y) {
      for (int x = 0; x < sw; ++x)
        source.push_back(static_cast<uint8_t>((x * 7 + y * 13 + x * y) % 97 < 20 ? x % 2 : 2 + (x + 3 * y) % 200));
    }
  }

  bool Write(const QString& dir) const {
    return WriteGifFile((dir + "/canvas.gif").toStdString(),
                        SimpleGif(canvasWidth, canvasHeight,
                                  std::vector<uint8_t>(size_t(canvasWidth) * canvasHeight, 5), palette)) &&
           WriteGifFile((dir + "/source.gif").toStdString(), SimpleGif(sourceWidth, sourceHeight, source, palette));
  }

  // Canvas indices (width bytes a row) after the redraw for `position`.
  std::vector<uint8_t> Frame(int position) const {
    const int cs = (canvasWidth + 3) / 4 * 4, ss = (sourceWidth + 3) / 4 * 4;
    std::vector<uint8_t> padded(size_t(ss) * sourceHeight, 0), canvas(size_t(cs) * canvasHeight);
    for (int y = 0; y < sourceHeight; ++y)
      std::memcpy(&padded[size_t(y) * ss], &source[size_t(y) * sourceWidth], size_t(sourceWidth));
    FormState state;
    FillAngleTables(state);
    ComputeOffsetTables(state, float(sourceWidth), float(sourceHeight), int16_t(position));
    ReferenceRemap(state, canvas.data(), cs, canvasHeight, padded.data(), ss, sourceHeight);
    std::vector<uint8_t> shown;
    for (int y = 0; y < canvasHeight; ++y)
      shown.insert(shown.end(), &canvas[size_t(y) * cs], &canvas[size_t(y) * cs] + canvasWidth);
    return shown;
  }

  // The first mismatch between a decoded frame and the frame for `position`, or "".
  std::string Compare(const QImage& frame, int position) const {
    if (frame.width() != canvasWidth || frame.height() != canvasHeight) return "wrong size";
    const std::vector<uint8_t> want = Frame(position);
    for (int y = 0; y < canvasHeight; ++y) {
      for (int x = 0; x < canvasWidth; ++x) {
        const uint32_t colour = 0xFF000000u | palette[want[size_t(y) * canvasWidth + x]];
        if (frame.pixel(x, y) != colour) return "differs at " + std::to_string(x) + "," + std::to_string(y);
      }
    }
    return "";
  }
};

struct StoredCase {
  const char* name;
  int canvasWidth, canvasHeight, sourceWidth, sourceHeight;
};

class StoredExport : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredExport, OneFrameIsTheRedrawForItsAngle) {
  const StoredCase& c = GetParam();
  QTemporaryDir dir;
  const StoredPair pair(c.canvasWidth, c.canvasHeight, c.sourceWidth, c.sourceHeight);
  ASSERT_TRUE(pair.Write(dir.path()));
  for (const int angle : {1, 64, 127, 200, 255}) {
    for (const char* out : {"frame.gif", "frame.png"}) {
      const ProgramResult run = RunCommand(
          kProgram,
          {"--export", out, "--angle", QString::number(angle), "--canvas", "canvas.gif", "--as-stored", "source.gif"},
          dir.path());
      ASSERT_EQ(run.status, 0) << run.err.toStdString();
      EXPECT_EQ(run.err, "");
      const QImage frame(dir.filePath(out));
      EXPECT_EQ(pair.Compare(frame.convertToFormat(QImage::Format_ARGB32), angle), "") << out << " at " << angle;
      if (QByteArray(out).endsWith("png")) {
        // The PNG keeps the indices themselves, with the canvas's palette.
        ASSERT_EQ(frame.format(), QImage::Format_Indexed8);
        const std::vector<uint8_t> want = pair.Frame(angle);
        bool same = true;
        for (int y = 0; y < c.canvasHeight; ++y)
          same =
              same && std::memcmp(frame.constScanLine(y), &want[size_t(y) * c.canvasWidth], size_t(c.canvasWidth)) == 0;
        EXPECT_TRUE(same) << "indices at " << angle;
        for (int n = 0; n < frame.colorCount(); ++n) EXPECT_EQ(frame.color(n), 0xFF000000u | pair.palette[size_t(n)]);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoredExport,
                         testing::Values(StoredCase{"odd", 61, 47, 37, 23},
                                         StoredCase{"source_wider_than_canvas", 29, 33, 45, 7},
                                         StoredCase{"largest_source", 301, 299, 256, 256}),
                         [](const testing::TestParamInfo<StoredCase>& row) { return std::string(row.param.name); });

TEST(SweepExport, HasTheSweepsFramesEachExactAndLoops) {
  QTemporaryDir dir;
  const StoredPair pair(67, 59, 41, 35);
  ASSERT_TRUE(pair.Write(dir.path()));
  const ProgramResult run = RunCommand(
      kProgram,
      {"--export", "turn.gif", "--sweep", "--delay", "4", "--canvas", "canvas.gif", "--as-stored", "source.gif"},
      dir.path());
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const DecodedGif decoded = DecodeWithQt(Read(dir.filePath("turn.gif")));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.loopCount, -1);
  ASSERT_EQ(decoded.frames.size(), kSweepSteps);
  const auto positions = SweepPositions();
  int wrong = 0;
  for (size_t n = 0; n < kSweepSteps; ++n) {
    const std::string mismatch = pair.Compare(decoded.frames[n], positions[n]);
    if (!mismatch.empty() && ++wrong <= 3)
      ADD_FAILURE() << "frame " << n << " (position " << positions[n] << "): " << mismatch;
    EXPECT_EQ(decoded.delaysMs[n], 40);
  }
}

TEST(SweepExport, OfTheShippedPairNeedsNoArgumentButTheFile) {
  QTemporaryDir dir;
  const ProgramResult run = RunCommand(kProgram, {"--export", "shipped.gif", "--sweep"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const DecodedGif decoded = DecodeWithQt(Read(dir.filePath("shipped.gif")));
  EXPECT_EQ(decoded.frames.size(), kSweepSteps);
}

// A picture of one's own: a transparent border, about 200 colours in 2 x 2
// blocks, and a 4 x 4 mark of its own colour in each corner.
constexpr QRgb kMarks[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};  // TL, TR, BL, BR

QImage OwnPicture(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  int n = 0;
  for (int y = 6; y + 2 <= height - 6; y += 2) {
    for (int x = 6; x + 2 <= width - 6; x += 2, ++n) {
      const QRgb colour = qRgb(40 + n % 200, 60 + (n * 7) % 150, 90 + (n * 3) % 100);
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) image.setPixel(x + dx, y + dy, n < 200 ? colour : qRgba(0, 0, 0, 40));
      }
    }
  }
  const QPoint corners[4] = {{0, 0}, {width - 4, 0}, {0, height - 4}, {width - 4, height - 4}};
  for (int m = 0; m < 4; ++m) {
    for (int dy = 0; dy < 4; ++dy) {
      for (int dx = 0; dx < 4; ++dx) image.setPixel(corners[m] + QPoint(dx, dy), kMarks[m]);
    }
  }
  return image;
}

TEST(OwnPictureExport, KeepsItsColoursUprightAndUncutOnAMadeCanvas) {
  QTemporaryDir dir;
  const QImage picture = OwnPicture(64, 44);
  ASSERT_TRUE(picture.save(dir.filePath("mine.png")));
  std::set<QRgb> colours;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (qAlpha(picture.pixel(x, y)) == 255) colours.insert(picture.pixel(x, y));
    }
  }
  ASSERT_GE(colours.size(), 200u);
  const ProgramResult run = RunCommand(kProgram, {"--export", "mine.gif", "--sweep", "mine.png"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.err, "");
  const DecodedGif decoded = DecodeWithQt(Read(dir.filePath("mine.gif")));
  ASSERT_EQ(decoded.frames.size(), kSweepSteps);

  for (size_t n = 0; n < kSweepSteps; ++n) {
    const QImage& frame = decoded.frames[n];
    std::set<QRgb> seen;
    std::map<QRgb, QPointF> sums;
    std::map<QRgb, int> counts;
    QPointF all;
    int opaque = 0;
    for (int y = 0; y < frame.height(); ++y) {
      for (int x = 0; x < frame.width(); ++x) {
        const QRgb pixel = frame.pixel(x, y);
        if (pixel == 0) continue;
        seen.insert(pixel);
        sums[pixel] += QPointF(x, y);
        ++counts[pixel];
        all += QPointF(x, y);
        ++opaque;
      }
    }
    // Nothing invented, nothing but background outside the picture.
    for (const QRgb c : seen) EXPECT_TRUE(colours.count(c)) << "frame " << n << " invents " << std::hex << c;
    // No corner cut: every mark whole enough at every angle.
    for (const QRgb mark : kMarks) EXPECT_GE(counts[mark], 12) << "frame " << n << std::hex << " mark " << mark;
    if (n == 0) {
      // Angle 1: every colour there, and each mark in its own quadrant.
      EXPECT_EQ(seen, colours);
      const QPointF centre = all / opaque;
      for (int m = 0; m < 4; ++m) {
        const QPointF at = sums[kMarks[m]] / counts[kMarks[m]];
        EXPECT_EQ(at.x() < centre.x(), m % 2 == 0) << "mark " << m;
        EXPECT_EQ(at.y() < centre.y(), m < 2) << "mark " << m;
      }
    }
  }
}

TEST(OwnPictureExport, APhotoAndALargePictureExportToo) {
  QTemporaryDir dir;
  QImage photo(300, 200, QImage::Format_RGB32);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) photo.setPixel(x, y, qRgb(x * 255 / 299, y * 255 / 199, (x * y) % 256));
  }
  ASSERT_TRUE(photo.save(dir.filePath("photo.jpg"), "JPEG", 90));
  ASSERT_TRUE(OwnPicture(1000, 600).save(dir.filePath("big.png")));
  const ProgramResult photoRun = RunCommand(kProgram, {"--export", "photo.gif", "--sweep", "photo.jpg"}, dir.path());
  EXPECT_EQ(photoRun.status, 0) << photoRun.err.toStdString();
  EXPECT_EQ(photoRun.err, "");
  EXPECT_EQ(DecodeWithQt(Read(dir.filePath("photo.gif"))).frames.size(), kSweepSteps);
  const ProgramResult bigRun = RunCommand(kProgram, {"--export", "big.png", "--angle", "30", "big.png"}, dir.path());
  EXPECT_EQ(bigRun.status, 1);  // its own input
  const ProgramResult big =
      RunCommand(kProgram, {"--export", "big-turned.png", "--angle", "30", "big.png"}, dir.path());
  EXPECT_EQ(big.status, 0) << big.err.toStdString();
  EXPECT_EQ(big.err, "");
  const QImage frame(dir.filePath("big-turned.png"));
  EXPECT_FALSE(frame.isNull());
  EXPECT_TRUE(frame.hasAlphaChannel());
}

// A spin, either way round and at any step that divides 255, holds exactly
// the one-frame GIFs `--angle K` writes for its indices, K = 1, 1 + N, ...,
// 256 - N (or the other way round for --clockwise): so the step from the
// last frame back to the first is N like every other, and every frame is
// whole whatever rectangles and disposal the file takes. For a picture of
// one's own on a made canvas, and for the shipped pair on theirs.
struct SpinCase {
  const char* name;
  const char* picture;  // made in the test; none for the shipped pair
};

class SpinExport : public testing::TestWithParam<SpinCase> {};

TEST_P(SpinExport, HoldsTheSingleFramesOfItsIndicesEvenlyAndLoops) {
  QTemporaryDir dir;
  QStringList picture;
  if (GetParam().picture != nullptr) {
    picture << GetParam().picture;
    ASSERT_TRUE(OwnPicture(60, 40).save(dir.filePath(picture.front())));
  }
  std::vector<QStringList> singles;
  for (int k = 1; k <= 255; ++k) {
    singles.push_back(QStringList{"--export", QStringLiteral("single-%1.gif").arg(k), "--angle", QString::number(k)} +
                      picture);
  }
  const std::vector<ProgramResult> singleRuns = RunCommands(kProgram, singles, dir.path());
  std::vector<QImage> single(256);  // by angle index
  for (int k = 1; k <= 255; ++k) {
    ASSERT_EQ(singleRuns[size_t(k - 1)].status, 0) << singleRuns[size_t(k - 1)].err.toStdString();
    const DecodedGif decoded = DecodeWithQt(Read(dir.filePath(QStringLiteral("single-%1.gif").arg(k))));
    ASSERT_EQ(decoded.frames.size(), 1u) << "--angle " << k;
    single[size_t(k)] = decoded.frames.front();
  }

  for (const int step : {1, 3, 5, 15, 17, 51, 85}) {
    for (const bool clockwise : {false, true}) {
      SCOPED_TRACE("--step " + std::to_string(step) + (clockwise ? " --clockwise" : ""));
      QStringList arguments{"--export", "spin.gif", "--spin", "--step", QString::number(step), "--delay", "3"};
      if (clockwise) arguments << "--clockwise";
      const ProgramResult run = RunCommand(kProgram, arguments + picture, dir.path());
      ASSERT_EQ(run.status, 0) << run.err.toStdString();
      EXPECT_EQ(run.err, "");
      const DecodedGif spin = DecodeWithQt(Read(dir.filePath("spin.gif")));
      ASSERT_TRUE(spin.ok);
      EXPECT_EQ(spin.loopCount, -1);
      ASSERT_EQ(spin.frames.size(), size_t(255 / step));
      int wrong = 0;
      for (int n = 0; n < 255 / step; ++n) {
        const int index = clockwise ? 256 - step - n * step : 1 + n * step;
        if (spin.frames[size_t(n)] != single[size_t(index)] && ++wrong <= 3) {
          ADD_FAILURE() << "frame " << n << " is not the frame of --angle " << index;
        }
        EXPECT_EQ(spin.delaysMs[size_t(n)], 30);
      }
    }
  }
  // Neighbouring indices draw different frames, so a frame out of its place shows.
  EXPECT_NE(single[255], single[1]);
  EXPECT_NE(single[128], single[129]);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SpinExport,
                         testing::Values(SpinCase{"own_picture", "mine.png"}, SpinCase{"shipped_pair", nullptr}),
                         [](const testing::TestParamInfo<SpinCase>& row) { return std::string(row.param.name); });

// Pictures whose colours meet what a made canvas uses besides them: its
// background (indices 0 and 1) is white in its palette, and black is the
// colour of a PNG frame's transparent entry. Each colour fills blocks of
// 5 x 5 pixels, so that every angle shows some of it.
struct MeetingCase {
  const char* name;
  std::vector<QRgb> colours;
};

QImage Blocks(const std::vector<QRgb>& colours) {
  const int across = 16, side = 5;
  const int cells = std::max<int>(across * 2, static_cast<int>(colours.size()));
  QImage image(across * side, (cells + across - 1) / across * side, QImage::Format_ARGB32);
  // The cells past the last of a row that is not full: background, not
  // whatever the memory held.
  image.fill(Qt::transparent);
  for (int n = 0; n < cells; ++n) {
    const QRgb colour = colours[static_cast<size_t>(n) % colours.size()];
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) image.setPixel(n % across * side + x, n / across * side + y, colour);
    }
  }
  return image;
}

std::vector<QRgb> ManyColours() {
  std::vector<QRgb> colours{qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(254, 255, 255), qRgb(1, 0, 0)};
  for (int n = 0; colours.size() < 254; ++n) colours.push_back(qRgb(n * 5 % 256, n * 23 % 256, 40 + n % 200));
  return colours;
}

// Every colour but the fully transparent.
std::set<QRgb> ColoursOf(const QImage& image) {
  std::set<QRgb> colours;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(argb.pixel(x, y)) != 0) colours.insert(argb.pixel(x, y));
    }
  }
  return colours;
}

// What `frame` lacks of `colours` and holds besides them, or "".
std::string ColourDifference(const QImage& frame, const std::set<QRgb>& colours) {
  const std::set<QRgb> seen = ColoursOf(frame);
  std::ostringstream out;
  out << std::hex;
  for (const QRgb c : colours) {
    if (!seen.count(c)) out << "lacks " << c << " ";
  }
  for (const QRgb c : seen) {
    if (!colours.count(c)) out << "invents " << c << " ";
  }
  return out.str();
}

// Fully transparent pixels as 0, as DecodeWithQt gives them.
QImage Shown(const QImage& image) {
  QImage shown = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (qAlpha(shown.pixel(x, y)) == 0) shown.setPixel(x, y, 0);
    }
  }
  return shown;
}

class ColoursMeetingTheBackground : public testing::TestWithParam<MeetingCase> {};

// Every colour of the picture is in every frame of the sweep, of a single
// GIF and of the PNG, as Qt's readers compose them; a GIF frame is the PNG
// of its position pixel for pixel.
TEST_P(ColoursMeetingTheBackground, AreInEveryFrameOfEveryFile) {
  const MeetingCase& c = GetParam();
  QTemporaryDir dir;
  const QImage picture = Blocks(c.colours);
  ASSERT_TRUE(picture.save(dir.filePath("picture.png")));
  const std::set<QRgb> colours = ColoursOf(picture);
  ASSERT_EQ(colours.size(), c.colours.size());

  const ProgramResult sweep = RunCommand(kProgram, {"--export", "sweep.gif", "--sweep", "picture.png"}, dir.path());
  ASSERT_EQ(sweep.status, 0) << sweep.err.toStdString();
  const DecodedGif decoded = DecodeWithQt(Read(dir.filePath("sweep.gif")));
  ASSERT_EQ(decoded.frames.size(), kSweepSteps);
  int wrong = 0;
  for (size_t n = 0; n < kSweepSteps; ++n) {
    const std::string difference = ColourDifference(decoded.frames[n], colours);
    if (!difference.empty() && ++wrong <= 3) ADD_FAILURE() << "sweep frame " << n << ": " << difference;
  }

  const auto positions = SweepPositions();
  for (const size_t n : {size_t{0}, size_t{20}, size_t{77}, size_t{200}}) {
    const QString angle = QString::number(positions[n]);
    for (const char* out : {"frame.gif", "frame.png"}) {
      const ProgramResult run = RunCommand(kProgram, {"--export", out, "--angle", angle, "picture.png"}, dir.path());
      ASSERT_EQ(run.status, 0) << run.err.toStdString();
    }
    const QImage png(dir.filePath("frame.png"));
    const DecodedGif gif = DecodeWithQt(Read(dir.filePath("frame.gif")));
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(ColourDifference(png, colours), "") << "PNG at " << angle.toStdString();
    EXPECT_EQ(ColourDifference(gif.frames[0], colours), "") << "GIF at " << angle.toStdString();
    EXPECT_TRUE(gif.frames[0] == Shown(png)) << "GIF at " << angle.toStdString();
    EXPECT_TRUE(decoded.frames[n] == Shown(png)) << "sweep frame " << n;
  }
}

// A picture of one's own of 1000 x 700 pixels, opaque: blocks of 10 x 10
// in 250 colours, each colour in blocks spread all over it, and a mark of
// 12 x 12 in each corner in a colour of its own (kMarks).
QImage ThousandPixels() {
  QImage image(1000, 700, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int n = (x / 10 * 7 + y / 10 * 13) % 250;
      image.setPixel(x, y, qRgb(20 + n % 10 * 23, 30 + n / 10 % 5 * 45, 40 + n / 50 * 40));
    }
  }
  const QPoint corners[4] = {{0, 0}, {1000 - 12, 0}, {0, 700 - 12}, {1000 - 12, 700 - 12}};
  for (int m = 0; m < 4; ++m) {
    for (int dy = 0; dy < 12; ++dy) {
      for (int dx = 0; dx < 12; ++dx) image.setPixel(corners[m] + QPoint(dx, dy), kMarks[m]);
    }
  }
  return image;
}

// The rectangle of a frame's pixels that are not background (index 0).
QRect Drawn(const QImage& indexed) {
  QRect drawn;
  for (int y = 0; y < indexed.height(); ++y) {
    for (int x = 0; x < indexed.width(); ++x) {
      if (indexed.pixelIndex(x, y) != 0) drawn |= QRect(x, y, 1, 1);
    }
  }
  return drawn;
}

// Turned at its own size: at every angle the frame is what the turn draws
// on the pictures the load makes of it (turn_frames.h), with every colour
// of the picture and no other, every pixel of it once, and a margin of
// background all round, so that nothing is cut; at rest (255) it is the
// picture itself, upright, pixel for pixel, in the canvas's middle.
TEST(OwnPictureExport, OfAThousandPixelsIsTurnedWholeAtItsOwnSize) {
  QTemporaryDir dir;
  const QImage picture = ThousandPixels();
  ASSERT_TRUE(picture.save(dir.filePath("large.png")));
  std::set<QRgb> colours;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
  }
  ASSERT_EQ(colours.size(), 254u);

  TurnRequest request;
  request.source = dir.filePath("large.png");
  LoadedTurn loaded = LoadTurn(request);
  ASSERT_FALSE(loaded.failure);
  const TurnPictures& pictures = loaded.pictures;
  const QSize side = MadeCanvasSize(QSize(1000, 700));
  ASSERT_EQ(QSize(pictures.canvas->Width(), pictures.canvas->Height()), side);
  TurnFrames frames(*pictures.canvas, *pictures.source, pictures.origin);

  for (const int angle : {1, 40, 64, 128, 200, 255}) {
    const ProgramResult run =
        RunCommand(kProgram, {"--export", "frame.png", "--angle", QString::number(angle), "large.png"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "") << "at " << angle;
    const QImage frame(dir.filePath("frame.png"));
    ASSERT_EQ(frame.format(), QImage::Format_Indexed8);
    ASSERT_EQ(frame.size(), side);

    ASSERT_TRUE(frames.Draw(FrameAngle::Position(angle)));
    const Picture& drawnHere = frames.Frame();
    int wrongRows = 0, pixels = 0;
    for (int y = 0; y < side.height(); ++y) {
      if (std::memcmp(frame.constScanLine(y), drawnHere.Row(y), static_cast<size_t>(side.width())) != 0 &&
          ++wrongRows <= 3) {
        ADD_FAILURE() << "at " << angle << ", row " << y << " differs from the turn's frame";
      }
      for (int x = 0; x < side.width(); ++x) pixels += frame.pixelIndex(x, y) != 0;
    }
    EXPECT_EQ(pixels, 1000 * 700) << "at " << angle;
    EXPECT_EQ(ColoursOf(frame), colours) << "at " << angle;
    const QRect drawn = Drawn(frame);
    EXPECT_TRUE(QRect(QPoint(1, 1), side - QSize(2, 2)).contains(drawn))
        << "at " << angle << " the picture reaches the canvas's edge: " << drawn.x() << "," << drawn.y() << " "
        << drawn.width() << "x" << drawn.height();

    if (angle == 255) {
      ASSERT_EQ(drawn.size(), QSize(1000, 700));
      EXPECT_LE(std::abs(drawn.left() - (side.width() - 1 - drawn.right())), 1);
      EXPECT_LE(std::abs(drawn.top() - (side.height() - 1 - drawn.bottom())), 1);
      int wrong = 0;
      for (int y = 0; y < 700; ++y) {
        for (int x = 0; x < 1000; ++x) wrong += frame.pixel(drawn.left() + x, drawn.top() + y) != picture.pixel(x, y);
      }
      EXPECT_EQ(wrong, 0) << "pixels at rest that are not the picture's";
    }
  }
}

// --size turns it at the longer side asked for, larger or smaller, and
// says nothing of it: it was asked for.
TEST(OwnPictureExport, AtTheSizeAskedFor) {
  QTemporaryDir dir;
  ASSERT_TRUE(ThousandPixels().save(dir.filePath("large.png")));
  for (const int size : {40, 500, 2000}) {
    const QStringList arguments{"--export", "frame.png",           "--angle",  "255",
                                "--size",   QString::number(size), "large.png"};
    const ProgramResult run = RunCommand(kProgram, arguments, dir.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    const QSize picture(size, static_cast<int>(std::lround(size * 0.7)));
    const QImage frame(dir.filePath("frame.png"));
    EXPECT_EQ(frame.size(), MadeCanvasSize(picture)) << size;
    EXPECT_EQ(Drawn(frame).size(), picture) << size;
  }
}

// Lines one pixel wide, across, down and aslant, in colours of their own
// on a transparent picture of 201 x 41: in every frame of a spin each line
// is whole, every pixel of it there once (the exact turn moves each pixel
// to a canvas pixel of its own), whichever way the spin goes and however
// many frames it has.
TEST(OwnPictureExport, LinesOfOnePixelAreWholeInEveryFrameOfASpin) {
  QTemporaryDir dir;
  QImage picture(201, 41, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  const QRgb across = qRgb(200, 20, 20), down = qRgb(20, 160, 20), aslant = qRgb(20, 20, 200);
  for (int x = 0; x < 201; ++x) picture.setPixel(x, 20, across);
  for (int y = 0; y < 41; ++y) picture.setPixel(100, y, down);
  for (int x = 0; x < 41; ++x) picture.setPixel(10 + x, x, aslant);
  // Where they cross, the line drawn last.
  const std::map<QRgb, int> wanted{{across, 199}, {down, 41}, {aslant, 41}};
  ASSERT_TRUE(picture.save(dir.filePath("lines.png")));
  for (const QStringList& how : {QStringList{"--spin"}, QStringList{"--spin", "--frames", "360", "--clockwise"}}) {
    const ProgramResult run =
        RunCommand(kProgram, QStringList{"--export", "spin.gif"} + how + QStringList{"lines.png"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const DecodedGif spin = DecodeWithQt(Read(dir.filePath("spin.gif")));
    ASSERT_EQ(spin.frames.size(), how.size() == 1 ? 255u : 360u);
    int wrong = 0;
    for (size_t n = 0; n < spin.frames.size(); ++n) {
      std::map<QRgb, int> counts;
      const QImage& frame = spin.frames[n];
      for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
          if (frame.pixel(x, y) != 0) ++counts[frame.pixel(x, y)];
        }
      }
      if (counts != wanted && ++wrong <= 3) {
        ADD_FAILURE() << how.join(' ').toStdString() << ": frame " << n << " holds " << counts[across] << ", "
                      << counts[down] << " and " << counts[aslant] << " pixels of its lines";
      }
    }
  }
}

// Quarter turns in degrees are exact: --degrees 90, 180, 270 and -90 give
// the picture turned a quarter, a half and three quarters anticlockwise
// (-90 the same as 270), pixel for pixel, as QImage's own turns of it by
// whole quarters give it; and --frames 4 the same four frames, at rest last.
TEST(OwnPictureExport, QuarterTurnsInDegreesAreExact) {
  QTemporaryDir dir;
  const QImage picture = OwnPicture(60, 37);
  ASSERT_TRUE(picture.save(dir.filePath("mine.png")));
  // The frame's pixels that are not background, cut to their rectangle.
  const auto cut = [](const QImage& frame) {
    QRect drawn;
    for (int y = 0; y < frame.height(); ++y) {
      for (int x = 0; x < frame.width(); ++x) {
        if (qAlpha(frame.pixel(x, y)) != 0) drawn |= QRect(x, y, 1, 1);
      }
    }
    return frame.copy(drawn);
  };
  // The picture's own pixels that are not background, cut the same way:
  // anticlockwise on screen is a clockwise turn of -angle for QTransform.
  const auto turned = [&](int degrees) {
    QImage image = picture.transformed(QTransform().rotate(-degrees)).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) != 255) image.setPixel(x, y, 0);
      }
    }
    return cut(image);
  };
  std::map<int, QImage> frames;
  for (const int degrees : {90, 180, 270, -90, 360}) {
    const QString out = QStringLiteral("q%1.png").arg(degrees);
    const ProgramResult run =
        RunCommand(kProgram, {"--export", out, "--degrees", QString::number(degrees), "mine.png"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    frames[degrees] = cut(QImage(dir.filePath(out)).convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(frames[degrees] == turned(degrees)) << "--degrees " << degrees;
  }
  EXPECT_TRUE(frames[-90] == frames[270]);
  const ProgramResult run =
      RunCommand(kProgram, {"--export", "four.gif", "--spin", "--frames", "4", "mine.png"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const DecodedGif four = DecodeWithQt(Read(dir.filePath("four.gif")));
  ASSERT_EQ(four.frames.size(), 4u);
  for (int n = 0; n < 4; ++n) EXPECT_TRUE(cut(four.frames[size_t(n)]) == frames[90 * (n + 1)]) << "frame " << n;
}

// --frames 255 is the spin of every slider position, frame for frame.
TEST(OwnPictureExport, ASpinOf255FramesIsTheSpinOfEveryPosition) {
  QTemporaryDir dir;
  ASSERT_TRUE(OwnPicture(50, 30).save(dir.filePath("mine.png")));
  for (const QStringList& how : {QStringList{}, QStringList{"--frames", "255"}}) {
    const ProgramResult run = RunCommand(
        kProgram,
        QStringList{"--export", how.isEmpty() ? "spin.gif" : "frames.gif", "--spin"} + how + QStringList{"mine.png"},
        dir.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
  }
  EXPECT_EQ(Read(dir.filePath("spin.gif")), Read(dir.filePath("frames.gif")));
}

// A file's size as the progress line says it, by its own arithmetic:
// decimal units, one decimal place.
QString SizeSaid(qint64 bytes, char point) {
  if (bytes < 1000) return QStringLiteral("%1 bytes").arg(bytes);
  const char* units[] = {"kB", "MB", "GB"};
  double value = static_cast<double>(bytes) / 1000.0;
  int unit = 0;
  while (unit < 2 && value >= 999.95) {
    value /= 1000.0;
    ++unit;
  }
  return QString::number(value, 'f', 1).replace('.', QLatin1Char(point)) + ' ' + units[unit];
}

// While standard error is a terminal, one line says how far the sweep has
// come, written over as it goes, and at the end what was written and how
// large it is, over the last count whole; ended with the export. On
// anything else (here a pipe) nothing is said.
TEST(SweepExport, SaysHowFarItHasComeOnATerminalOnly) {
  QTemporaryDir dir;
  ASSERT_TRUE(OwnPicture(64, 44).save(dir.filePath("mine.png")));
  struct Language {
    const char* lang;
    QString writing;  // "<done>" for the frames done
    QString wrote;
    char point;
  };
  const Language languages[] = {
      {"C", "ruota: writing turn.gif: <done> of 306 frames", "ruota: wrote turn.gif: 306 frames, ", '.'},
      {"it_IT.UTF-8", "ruota: scrittura di turn.gif: <done> di 306 fotogrammi",
       "ruota: scritto turn.gif: 306 fotogrammi, ", ','},
  };
  for (const Language& language : languages) {
    SCOPED_TRACE(language.lang);
    const ProgramResult shown = RunOnTerminal(kProgram, {"--export", "turn.gif", "--sweep", "mine.png"}, dir.path(),
                                              WithLanguage(HeadlessEnvironment(), QString::fromLatin1(language.lang)));
    ASSERT_EQ(shown.status, 0) << shown.out.toStdString();
    QStringList lines = shown.out.split('\r', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4) << shown.out.toStdString();
    ASSERT_EQ(lines.takeLast(), "\n");
    // The last line, over the count before it whole: blanks where it is shorter.
    const QString last = lines.takeLast();
    const qint64 bytes = QFileInfo(dir.filePath("turn.gif")).size();
    EXPECT_EQ(last.trimmed(), language.wrote + SizeSaid(bytes, language.point));
    EXPECT_GE(last.size(), lines.back().size());
    EXPECT_TRUE(last == last.trimmed() || last.size() == lines.back().size()) << "blanks beyond the count";
    EXPECT_EQ(lines.front(), QString(language.writing).replace("<done>", "1"));
    EXPECT_EQ(lines.back(), QString(language.writing).replace("<done>", "306"));
    // Every line before it a count of the frames done, growing.
    const qsizetype at = language.writing.indexOf("<done>");
    int done = 0;
    for (const QString& line : lines) {
      const int count = line.mid(at).section(' ', 0, 0).toInt();
      EXPECT_EQ(line, QString(language.writing).replace("<done>", QString::number(count)));
      EXPECT_GT(count, done) << line.toStdString();
      done = count;
    }
    EXPECT_EQ(DecodeWithQt(Read(dir.filePath("turn.gif"))).frames.size(), kSweepSteps);
  }

  const ProgramResult piped = RunCommand(kProgram, {"--export", "again.gif", "--sweep", "mine.png"}, dir.path());
  ASSERT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  // A single frame has no progress to show.
  const ProgramResult one = RunOnTerminal(kProgram, {"--export", "one.gif", "--angle", "9", "mine.png"}, dir.path());
  ASSERT_EQ(one.status, 0);
  EXPECT_EQ(one.out, "");
}

INSTANTIATE_TEST_SUITE_P(Pictures, ColoursMeetingTheBackground,
                         testing::Values(MeetingCase{"white", {qRgb(255, 255, 255), qRgb(200, 30, 30)}},
                                         MeetingCase{"black", {qRgb(0, 0, 0), qRgb(200, 30, 30)}},
                                         MeetingCase{"white_and_black_alone", {qRgb(255, 255, 255), qRgb(0, 0, 0)}},
                                         MeetingCase{"colours_254_with_white_and_black", ManyColours()}),
                         [](const testing::TestParamInfo<MeetingCase>& row) { return std::string(row.param.name); });

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
