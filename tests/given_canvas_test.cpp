// A picture of one's own exported on a canvas of one's own (--canvas): at
// every angle of the sweep its turn lies whole on the canvas and centred
// there, scaled down where it would pass the canvas's edges, with a line
// that says so; a size asked for is kept, with a line where its turn then
// passes the edges. Each line in English and in Italian.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "decoded_gif.h"
#include "gif_writer.h"
#include "language_environment.h"
#include "load_turn.h"
#include "program_run.h"
#include "sweep_positions.h"
#include "turn_geometry.h"
#include "turn_reach.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);

// The turn's centre lies less than 2/3 of a pixel from the canvas's middle
// (turn_geometry.h), the picture's own middle half a pixel each way from
// the source's where their sides differ by an odd number (0.71 turned), and
// each end of the turn is rounded by a pixel at most: the margins on either
// side differ by twice the first two and the two ends' rounding, 4 pixels.
constexpr int kOffCentre = 4;

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An opaque picture, no pixel of it background: blocks of 60 colours.
QImage Opaque(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int n = (x / 8 * 7 + y / 8 * 11) % 60;
      image.setPixel(x, y, qRgb(30 + n % 6 * 40, 20 + n / 6 % 5 * 50, 60 + n / 30 * 120));
    }
  }
  return image;
}

// 256 different colours; index 0, what a frame is cleared to, is none of
// the picture's.
std::vector<uint32_t> CanvasPalette() {
  std::vector<uint32_t> palette;
  for (uint32_t n = 0; n < 256; ++n) palette.push_back((n * 0x3B1F07u + 0x102030u) & 0xFFFFFF);
  return palette;
}

bool WriteCanvas(const QString& path, int width, int height) {
  return WriteGifFile(path.toStdString(),
                      SimpleGif(width, height, std::vector<uint8_t>(size_t(width) * height, 5), CanvasPalette()));
}

// The rectangle of a frame's pixels that are not the cleared canvas.
QRect Drawn(const QImage& frame) {
  const QRgb cleared = 0xFF000000u | CanvasPalette()[0];
  QRect drawn;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      if (frame.pixel(x, y) != cleared) drawn |= QRect(x, y, 1, 1);
    }
  }
  return drawn;
}

QRect AsRect(const TurnReach& reach) { return QRect(QPoint(reach.left, reach.top), QPoint(reach.right, reach.bottom)); }

// The pictures the program turns for a picture and a canvas in `dir`, as
// it loads them.
LoadedTurn Loaded(const QTemporaryDir& dir, int size = 0) {
  TurnRequest request;
  request.source = dir.filePath("mine.png");
  request.canvas = dir.filePath("canvas.gif");
  request.size.longerSide = size;
  return LoadTurn(request);
}

// Where the turn of the loaded source writes at `position`.
TurnReach Reach(const LoadedTurn& loaded, int position) {
  const Picture& source = *loaded.pictures.source;
  return WideTurnReach(source.Bits(), source.Stride(), source.Width(), source.Height(), static_cast<int16_t>(position));
}

struct SweepCase {
  const char* name;
  QSize picture;
  int canvasSide;
  bool scaled;  // larger than the canvas holds
};

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

class GivenCanvasSweep : public testing::TestWithParam<SweepCase> {};

TEST_P(GivenCanvasSweep, HoldsThePictureCentredAtEveryAngle) {
  const SweepCase& c = GetParam();
  const int side = c.canvasSide;
  QTemporaryDir dir;
  ASSERT_TRUE(Opaque(c.picture.width(), c.picture.height()).save(dir.filePath("mine.png")));
  ASSERT_TRUE(WriteCanvas(dir.filePath("canvas.gif"), side, side));
  const ProgramResult run =
      RunCommand(kProgram, {"--export", "turn.gif", "--sweep", "--canvas", "canvas.gif", "mine.png"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err.toStdString();

  const TurnGeometry fit = FitWideTurnOnCanvas(c.picture.width(), c.picture.height(), side, side);
  if (c.scaled) {
    EXPECT_LT(fit.width, c.picture.width());
    EXPECT_EQ(run.err, QStringLiteral("ruota: %1: scaled from %2x%3 to %4x%5 to fit the canvas\n")
                           .arg(QDir(dir.path()).absoluteFilePath("mine.png"))
                           .arg(c.picture.width())
                           .arg(c.picture.height())
                           .arg(fit.width)
                           .arg(fit.height));
  } else {
    EXPECT_EQ(QSize(fit.width, fit.height), c.picture);
    EXPECT_EQ(run.err, "");
  }

  const LoadedTurn loaded = Loaded(dir);
  ASSERT_FALSE(loaded.failure);
  const DecodedGif gif = DecodeWithQt(Read(dir.filePath("turn.gif")));
  ASSERT_EQ(gif.frames.size(), size_t{kSweepSteps});
  const auto positions = SweepPositions();
  std::map<int, TurnReach> reaches;
  int wrong = 0;
  for (size_t n = 0; n < positions.size() && wrong < 3; ++n) {
    const int position = positions[n];
    if (reaches.count(position) == 0) reaches[position] = Reach(loaded, position);
    const TurnReach& reach = reaches[position];
    const QImage& frame = gif.frames[n];
    ASSERT_EQ(frame.size(), QSize(side, side));
    const bool whole = reach.Within(side, side);
    const bool centred =
        std::abs(reach.OffCentreX(side)) <= kOffCentre && std::abs(reach.OffCentreY(side)) <= kOffCentre;
    const QRect drawn = Drawn(frame);
    if (!whole || !centred || drawn != AsRect(reach)) {
      ++wrong;
      ADD_FAILURE() << "at " << position << " the turn reaches " << reach.left << "," << reach.top << " to "
                    << reach.right << "," << reach.bottom << " on the canvas of " << side << "; drawn " << drawn.x()
                    << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
    }
  }
  // At rest the picture upright at the size the line says, the right-hand
  // write one column further.
  const auto rest = std::find(positions.begin(), positions.end(), 255) - positions.begin();
  EXPECT_EQ(Drawn(gif.frames[static_cast<size_t>(rest)]).size(), QSize(fit.width + 1, fit.height));
}

INSTANTIATE_TEST_SUITE_P(Pictures, GivenCanvasSweep,
                         testing::Values(SweepCase{"larger", {451, 300}, 200, true},
                                         SweepCase{"larger_and_tall_on_an_odd_side", {300, 451}, 181, true},
                                         SweepCase{"smaller", {120, 80}, 200, false}),
                         [](const testing::TestParamInfo<SweepCase>& row) { return std::string(row.param.name); });

struct SizeCase {
  const char* name;
  QSize picture;
  int size;          // --size
  QSize turned;      // the picture's size on the turn: the size asked for
  QSize held;        // the part of it the source holds
  bool passes;       // the turn of the part held passes the canvas's edges at some angle
  const char* note;  // after "ruota: <path>: "; empty: none
  const char* italian;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class GivenCanvasSize : public testing::TestWithParam<SizeCase> {};

// A size asked for is kept on the canvas, centred; where its turn passes the
// canvas's edges a line says so, and where the source there holds only its
// middle, which part is turned.
TEST_P(GivenCanvasSize, IsKeptCentredWithALineWhereItPassesTheEdges) {
  const SizeCase& c = GetParam();
  constexpr int kSide = 200;
  QTemporaryDir dir;
  ASSERT_TRUE(Opaque(c.picture.width(), c.picture.height()).save(dir.filePath("mine.png")));
  ASSERT_TRUE(WriteCanvas(dir.filePath("canvas.gif"), kSide, kSide));
  const QStringList arguments{"--export", "rest.png",   "--angle", "255",
                              "--canvas", "canvas.gif", "--size",  QString::number(c.size),
                              "mine.png"};
  const QString path = QDir(dir.path()).absoluteFilePath("mine.png");
  const auto line = [&path](const char* note) {
    return *note == '\0' ? QString() : QStringLiteral("ruota: %1: %2\n").arg(path, QString::fromUtf8(note));
  };
  const ProgramResult english = RunCommand(kProgram, arguments, dir.path());
  ASSERT_EQ(english.status, 0) << english.err.toStdString();
  EXPECT_EQ(english.err, line(c.note));
  const ProgramResult italian =
      RunCommand(kProgram, arguments, dir.path(), WithLanguage(HeadlessEnvironment(), "it_IT.UTF-8"));
  ASSERT_EQ(italian.status, 0) << italian.err.toStdString();
  EXPECT_EQ(italian.err, line(c.italian));

  const LoadedTurn loaded = Loaded(dir, c.size);
  ASSERT_FALSE(loaded.failure);
  bool passes = false;
  for (int position = 1; position <= 255; ++position) {
    const TurnReach reach = Reach(loaded, position);
    passes = passes || !reach.Within(kSide, kSide);
    EXPECT_LE(std::abs(reach.OffCentreX(kSide)), kOffCentre) << "at " << position;
    EXPECT_LE(std::abs(reach.OffCentreY(kSide)), kOffCentre) << "at " << position;
  }
  EXPECT_EQ(passes, c.passes);
  // At rest, upright: the part held, centred.
  const QRect drawn = Drawn(QImage(dir.filePath("rest.png")).convertToFormat(QImage::Format_ARGB32));
  EXPECT_EQ(drawn.size(), c.held + QSize(1, 0));
  EXPECT_LE(std::abs(drawn.left() - (kSide - 1 - drawn.right())), kOffCentre);
  EXPECT_LE(std::abs(drawn.top() - (kSide - 1 - drawn.bottom())), kOffCentre);
  EXPECT_EQ(FitWideTurnAt(c.picture.width(), c.picture.height(), c.size).width, c.turned.width());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GivenCanvasSize,
    testing::Values(SizeCase{"within", {451, 300}, 120, {120, 80}, {120, 80}, false, "", ""},
                    SizeCase{"past_the_edges",
                             {300, 300},
                             150,
                             {150, 150},
                             {150, 150},
                             true,
                             "at 150x150, as asked, its turn passes the edges of the 200x200 canvas",
                             "a 150x150, come chiesto, la sua rotazione esce dai bordi della tela di 200x200"},
                    SizeCase{"held_in_part",
                             {451, 300},
                             180,
                             {180, 120},
                             {150, 120},
                             false,
                             "at 180x120, as asked, only its middle 150x120 is turned on the 200x200 canvas",
                             "a 180x120, come chiesto, sulla tela di 200x200 ruota solo la sua parte centrale di "
                             "150x120"}),
    [](const testing::TestParamInfo<SizeCase>& row) { return std::string(row.param.name); });

// The line of a picture scaled to fit the canvas, in Italian.
TEST(GivenCanvasNote, SpeaksItalian) {
  QTemporaryDir dir;
  ASSERT_TRUE(Opaque(451, 300).save(dir.filePath("mine.png")));
  ASSERT_TRUE(WriteCanvas(dir.filePath("canvas.gif"), 200, 200));
  const ProgramResult run = RunCommand(kProgram, {"--export", "one.png", "--canvas", "canvas.gif", "mine.png"},
                                       dir.path(), WithLanguage(HeadlessEnvironment(), "it_IT.UTF-8"));
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const TurnGeometry fit = FitWideTurnOnCanvas(451, 300, 200, 200);
  EXPECT_EQ(run.err, QStringLiteral("ruota: %1: ridimensionata da 451x300 a %2x%3 per entrare nella tela\n")
                         .arg(QDir(dir.path()).absoluteFilePath("mine.png"))
                         .arg(fit.width)
                         .arg(fit.height));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
