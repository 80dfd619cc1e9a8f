// A picture of one's own exported on a canvas of one's own (--canvas): in
// every frame of a spin its turn is drawn over the canvas's own picture,
// whole, centred on the canvas, every pixel of the picture on a canvas
// pixel of its own, and every other pixel of the canvas its own; scaled
// down where it would pass the canvas's edges, with a line that says so; a
// size asked for is kept, with a line where its turn then passes the
// edges. Each line in English and in Italian. A photo there keeps its own
// colours in a PNG frame; its GIF frames take the canvas's palette.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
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
#include "photo.h"
#include "picture_turn.h"
#include "program_run.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);

// The turning point lands within half a pixel of the canvas's middle, and
// each end of a turn by whole-pixel shears is rounded by a pixel at most:
// the margins on either side differ by 2 pixels at most.
constexpr int kOffCentre = 2;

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

// 256 different colours.
std::vector<uint32_t> CanvasPalette() {
  std::vector<uint32_t> palette;
  for (uint32_t n = 0; n < 256; ++n) palette.push_back((n * 0x3B1F07u + 0x102030u) & 0xFFFFFF);
  return palette;
}

// The canvas's own picture: stripes of indices 0 and 1, three pixels wide,
// which no converted colour takes (each takes the nearest of the entries 2
// to 255), so that every pixel a turn draws shows.
uint8_t CanvasIndex(int x, int y) { return static_cast<uint8_t>((x + y) / 3 % 2); }
QRgb CanvasColour(int x, int y) { return 0xFF000000u | CanvasPalette()[CanvasIndex(x, y)]; }

bool WriteCanvas(const QString& path, int width, int height) {
  std::vector<uint8_t> indices;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) indices.push_back(CanvasIndex(x, y));
  }
  return WriteGifFile(path.toStdString(), SimpleGif(width, height, indices, CanvasPalette()));
}

// The pixels of a frame that are not the canvas's own: their rectangle and
// their number.
struct Drawn {
  QRect rect;
  int pixels = 0;
};

Drawn DrawnOn(const QImage& frame) {
  Drawn drawn;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      if (frame.pixel(x, y) == CanvasColour(x, y)) continue;
      drawn.rect |= QRect(x, y, 1, 1);
      ++drawn.pixels;
    }
  }
  return drawn;
}

// How far the drawn rectangle lies from the middle of a canvas of `side`:
// the larger difference between its margins on either side.
int OffCentre(const QRect& rect, int side) {
  return std::max(std::abs(rect.left() - (side - 1 - rect.right())), std::abs(rect.top() - (side - 1 - rect.bottom())));
}

// The size the program turns a picture and a canvas in `dir` at, as it
// loads them.
QSize Turned(const QTemporaryDir& dir, int size = 0) {
  TurnRequest request;
  request.source = dir.filePath("mine.png");
  request.canvas = dir.filePath("canvas.gif");
  request.size.longerSide = size;
  const LoadedTurn loaded = LoadTurn(request);
  if (loaded.failure) return {};
  return QSize(loaded.pictures.source->Width(), loaded.pictures.source->Height());
}

struct SpinCase {
  const char* name;
  QSize picture;
  int canvasSide;
  bool scaled;  // larger than the canvas holds
};

void PrintTo(const SpinCase& c, std::ostream* out) { *out << c.name; }

class GivenCanvasSpin : public testing::TestWithParam<SpinCase> {};

TEST_P(GivenCanvasSpin, KeepsTheCanvasAndCentresTheTurnInEveryFrame) {
  const SpinCase& c = GetParam();
  const int side = c.canvasSide;
  QTemporaryDir dir;
  ASSERT_TRUE(Opaque(c.picture.width(), c.picture.height()).save(dir.filePath("mine.png")));
  ASSERT_TRUE(WriteCanvas(dir.filePath("canvas.gif"), side, side));
  const ProgramResult run =
      RunCommand(kProgram, {"--export", "spin.gif", "--spin", "--canvas", "canvas.gif", "mine.png"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err.toStdString();

  const QSize turned = Turned(dir);
  EXPECT_TRUE(TurnStaysOn(turned, QSize(side, side)));
  if (c.scaled) {
    EXPECT_LT(turned.width(), c.picture.width());
    EXPECT_EQ(run.err, QStringLiteral("ruota: %1: scaled from %2x%3 to %4x%5 to fit the canvas\n")
                           .arg(QDir(dir.path()).absoluteFilePath("mine.png"))
                           .arg(c.picture.width())
                           .arg(c.picture.height())
                           .arg(turned.width())
                           .arg(turned.height()));
  } else {
    EXPECT_EQ(turned, c.picture);
    EXPECT_EQ(run.err, "");
  }

  const DecodedGif gif = DecodeWithQt(Read(dir.filePath("spin.gif")));
  ASSERT_EQ(gif.frames.size(), 255u);
  int wrong = 0;
  for (size_t n = 0; n < gif.frames.size() && wrong < 3; ++n) {
    const QImage& frame = gif.frames[n];
    ASSERT_EQ(frame.size(), QSize(side, side));
    const Drawn drawn = DrawnOn(frame);
    if (drawn.pixels != turned.width() * turned.height() || OffCentre(drawn.rect, side) > kOffCentre) {
      ++wrong;
      ADD_FAILURE() << "at " << n + 1 << " drawn " << drawn.pixels << " pixels of " << turned.width() << "x"
                    << turned.height() << " in " << drawn.rect.x() << "," << drawn.rect.y() << " " << drawn.rect.width()
                    << "x" << drawn.rect.height() << " on the canvas of " << side;
    }
  }
  // At rest the picture upright at the size the line says.
  EXPECT_EQ(DrawnOn(gif.frames.back()).rect.size(), turned);
}

INSTANTIATE_TEST_SUITE_P(Pictures, GivenCanvasSpin,
                         testing::Values(SpinCase{"larger", {451, 300}, 200, true},
                                         SpinCase{"larger_and_tall_on_an_odd_side", {300, 451}, 181, true},
                                         SpinCase{"smaller", {120, 80}, 200, false}),
                         [](const testing::TestParamInfo<SpinCase>& row) { return std::string(row.param.name); });

struct SizeCase {
  const char* name;
  QSize picture;
  int size;          // --size
  QSize turned;      // the picture's size on the turn: the size asked for
  bool passes;       // its turn passes the canvas's edges at some angle
  const char* note;  // after "ruota: <path>: "; empty: none
  const char* italian;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class GivenCanvasSize : public testing::TestWithParam<SizeCase> {};

// A size asked for is kept on the canvas, centred; where its turn passes the
// canvas's edges a line says so, and the frames there hold what of it lies
// on the canvas.
TEST_P(GivenCanvasSize, IsKeptCentredWithALineWhereItPassesTheEdges) {
  const SizeCase& c = GetParam();
  constexpr int kSide = 200;
  QTemporaryDir dir;
  ASSERT_TRUE(Opaque(c.picture.width(), c.picture.height()).save(dir.filePath("mine.png")));
  ASSERT_TRUE(WriteCanvas(dir.filePath("canvas.gif"), kSide, kSide));
  // The spin at every fifth slider position (45 degrees, near 32, among
  // them, where a square's turn reaches farthest); its line in Italian with
  // the frame at rest.
  const QStringList arguments{"--canvas", "canvas.gif", "--size", QString::number(c.size), "mine.png"};
  const QString path = QDir(dir.path()).absoluteFilePath("mine.png");
  const auto line = [&path](const char* note) {
    return *note == '\0' ? QString() : QStringLiteral("ruota: %1: %2\n").arg(path, QString::fromUtf8(note));
  };
  const ProgramResult english =
      RunCommand(kProgram, QStringList{"--export", "spin.gif", "--spin", "--step", "5"} + arguments, dir.path());
  ASSERT_EQ(english.status, 0) << english.err.toStdString();
  EXPECT_EQ(english.err, line(c.note));
  const ProgramResult italian = RunCommand(kProgram, QStringList{"--export", "rest.png", "--angle", "255"} + arguments,
                                           dir.path(), WithLanguage(HeadlessEnvironment(), "it_IT.UTF-8"));
  ASSERT_EQ(italian.status, 0) << italian.err.toStdString();
  EXPECT_EQ(italian.err, line(c.italian));
  EXPECT_EQ(Turned(dir, c.size), c.turned);

  const DecodedGif gif = DecodeWithQt(Read(dir.filePath("spin.gif")));
  ASSERT_EQ(gif.frames.size(), 51u);
  bool passes = false;
  for (size_t n = 0; n < gif.frames.size(); ++n) {
    const Drawn drawn = DrawnOn(gif.frames[n]);
    passes = passes || drawn.pixels < c.turned.width() * c.turned.height();
    EXPECT_LE(OffCentre(drawn.rect, kSide), kOffCentre) << "at " << 1 + 5 * n;
  }
  EXPECT_EQ(passes, c.passes);
  // At rest, upright, centred: whole, or what of it lies on the canvas.
  const QImage rest = QImage(dir.filePath("rest.png")).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(DrawnOn(rest).rect.size(), c.turned.boundedTo(QSize(kSide, kSide)));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GivenCanvasSize,
    testing::Values(SizeCase{"within", {451, 300}, 120, {120, 80}, false, "", ""},
                    SizeCase{"past_the_edges",
                             {300, 300},
                             150,
                             {150, 150},
                             true,
                             "at 150x150, as asked, its turn passes the edges of the 200x200 canvas",
                             "a 150x150, come chiesto, la sua rotazione esce dai bordi della tela di 200x200"},
                    SizeCase{"larger_than_the_canvas",
                             {451, 300},
                             240,
                             {240, 160},
                             true,
                             "at 240x160, as asked, its turn passes the edges of the 200x200 canvas",
                             "a 240x160, come chiesto, la sua rotazione esce dai bordi della tela di 200x200"}),
    [](const testing::TestParamInfo<SizeCase>& row) { return std::string(row.param.name); });

// The line of a picture scaled to fit the canvas, in Italian.
TEST(GivenCanvasNote, SpeaksItalian) {
  QTemporaryDir dir;
  ASSERT_TRUE(Opaque(451, 300).save(dir.filePath("mine.png")));
  ASSERT_TRUE(WriteCanvas(dir.filePath("canvas.gif"), 200, 200));
  const ProgramResult run = RunCommand(kProgram, {"--export", "one.png", "--canvas", "canvas.gif", "mine.png"},
                                       dir.path(), WithLanguage(HeadlessEnvironment(), "it_IT.UTF-8"));
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QSize turned = Turned(dir);
  EXPECT_EQ(run.err, QStringLiteral("ruota: %1: ridimensionata da 451x300 a %2x%3 per entrare nella tela\n")
                         .arg(QDir(dir.path()).absoluteFilePath("mine.png"))
                         .arg(turned.width())
                         .arg(turned.height()));
}

// A photo over the canvas: its PNG frame keeps the photo's own colours, more
// than a palette holds, over the canvas's, which stay wherever the turn does
// not reach; its GIF frame takes the canvas's palette alone, and keeps the
// canvas's own pixels all the same.
TEST(PhotoOnGivenCanvas, KeepsItsColoursInThePngAndTakesThePaletteInTheGif) {
  constexpr int kSide = 200;
  QTemporaryDir dir;
  ASSERT_TRUE(WriteManyColoursPhoto(dir.filePath("mine.png"), 120, 90));
  ASSERT_TRUE(WriteCanvas(dir.filePath("canvas.gif"), kSide, kSide));
  std::set<QRgb> palette;
  for (const uint32_t colour : CanvasPalette()) palette.insert(0xFF000000u | colour);
  for (const char* out : {"frame.png", "frame.gif"}) {
    const ProgramResult run =
        RunCommand(kProgram, {"--export", out, "--degrees", "30", "--canvas", "canvas.gif", "mine.png"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QImage frame = QImage(dir.filePath(out)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(frame.size(), QSize(kSide, kSide)) << out;
    std::set<QRgb> colours;
    int outside = 0, changedOutside = 0;
    const double radius = std::hypot(120.0, 90.0) / 2 + 2;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const QRgb pixel = frame.pixel(x, y);
        colours.insert(pixel);
        if (std::hypot(x - (kSide - 1) / 2.0, y - (kSide - 1) / 2.0) <= radius) continue;
        ++outside;
        changedOutside += pixel != CanvasColour(x, y);
      }
    }
    EXPECT_GT(outside, kSide * kSide / 2) << out;
    EXPECT_EQ(changedOutside, 0) << out;
    if (QByteArray(out).endsWith("png")) {
      EXPECT_GT(colours.size(), 256u);
    } else {
      EXPECT_TRUE(std::includes(palette.begin(), palette.end(), colours.begin(), colours.end()));
      EXPECT_GT(colours.size(), 30u);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
