// The window given its pictures from outside, as the command line gives
// them (a canvas of one's own and a source taken as stored): the layout
// follows the canvas, the slider starts where it was asked to, and the
// first frame is drawn for it. A picture of one's own is turned by the true
// turn, at its own size where the screen holds its window, and scaled down
// so that the window fits where not; on a canvas of one's own, centred
// there, drawn over the canvas's own picture, and scaled down so that its
// turn stays on it.

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "gif_writer.h"
#include "languages.h"
#include "load_turn.h"
#include "main_window.h"
#include "main_window_peer.h"
#include "photo.h"
#include "picture_box.h"
#include "picture_turn.h"
#include "turn_export.h"
#include "turn_frames.h"

namespace {

// A square GIF file of `side` pixels, all of them `value`.
QString Square(const QTemporaryDir& dir, const char* name, int side, uint8_t value) {
  const QString path = dir.filePath(QString::fromUtf8(name));
  const std::vector<uint8_t> indices(size_t(side) * side, value);
  const std::vector<uint32_t> palette{0xFFFFFF, 0, 0x336699, 0x993366, 0, 0, 0, 0x669933};
  const bool written = WriteGifFile(path.toStdString(), SimpleGif(side, side, indices, palette));
  return written ? path : QString();
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A square canvas of one's own: stripes of indices 0 and 1, four pixels
// wide, which no converted colour takes (each takes the nearest of the
// entries 2 to 255).
QString StripedCanvas(const QTemporaryDir& dir, int side) {
  const QString path = dir.filePath(QStringLiteral("canvas.gif"));
  std::vector<uint8_t> indices(size_t(side) * side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) indices[size_t(y) * side + x] = static_cast<uint8_t>((x / 4 + y / 4) % 2);
  }
  const std::vector<uint32_t> palette{0xFFFFFF, 0x202020, 0x336699, 0x993366, 0x669933, 0xCC9900};
  return WriteGifFile(path.toStdString(), SimpleGif(side, side, indices, palette)) ? path : QString();
}

struct LayoutCase {
  const char* name;
  int canvasSide;
};

class GivenCanvas : public testing::TestWithParam<LayoutCase> {};

TEST_P(GivenCanvas, MovesTheControlsDownByAsMuchAsItIsTallerAndShowsItWhole) {
  const int side = GetParam().canvasSide;
  QTemporaryDir dir;
  TurnRequest request = TurnRequest::Shipped(QStringLiteral("/nonexistent"));
  request.canvas = Square(dir, "canvas.gif", side, 0);
  request.source = Square(dir, "source.gif", 40, 7);
  request.asStored = true;
  ASSERT_FALSE(request.canvas.isEmpty() || request.source.isEmpty());
  MainWindow designed(QStringLiteral("/nonexistent"));
  MainWindow form(request);
  form.SetStartPosition(64);
  ASSERT_FALSE(form.LoadPictures());

  // Under a wider canvas the slider spans the window and the button keeps
  // its distance from the right side.
  const int taller = std::max(0, side + 2 * PictureBox::kFrameWidth - Parts(designed).pictureBox->height());
  const int wider = form.width() - designed.width();
  EXPECT_EQ(Parts(form).angleSlider->geometry(),
            Parts(designed).angleSlider->geometry().translated(0, taller).adjusted(0, 0, wider, 0));
  EXPECT_EQ(Parts(form).creditLabel->geometry(), Parts(designed).creditLabel->geometry().translated(0, taller));
  EXPECT_EQ(Parts(form).sweepButton->geometry(), Parts(designed).sweepButton->geometry().translated(wider, taller));
  EXPECT_EQ(form.height(), designed.height() + taller);
  EXPECT_GE(form.width(), Parts(form).pictureBox->geometry().right() + 1);
  if (side <= 200) {
    EXPECT_EQ(form.size(), designed.size());
  }
  // The slider starts at 64, and so does the first frame.
  EXPECT_EQ(Parts(form).angleSlider->value(), 64);
  EXPECT_EQ(form.State().AngleIdx, 64);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Ruota \u2014 source.gif"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, GivenCanvas,
                         testing::Values(LayoutCase{"smaller", 120}, LayoutCase{"designed", 200},
                                         LayoutCase{"larger", 333}),
                         [](const testing::TestParamInfo<LayoutCase>& row) { return std::string(row.param.name); });

// The frame the files hold at `angle` of the window's pictures (turn_frames.h).
std::vector<uint8_t> FileFrame(const MainWindow& form, const FrameAngle& angle, const TurnOrigin& origin) {
  TurnFrames frames(MainWindowPeer::FileCanvas(form), MainWindowPeer::FileSource(form), origin);
  EXPECT_TRUE(frames.Draw(angle));
  const Picture& frame = frames.Frame();
  return std::vector<uint8_t>(frame.Bits(), frame.Bits() + frame.ByteCount());
}

std::vector<uint8_t> CanvasBytes(const MainWindow& form) {
  const Picture& canvas = *Parts(form).pictureBox->GetPicture();
  return std::vector<uint8_t>(canvas.Bits(), canvas.Bits() + canvas.ByteCount());
}

struct OwnCase {
  const char* name;
  QSize picture;
  int size;     // --size, or 0
  bool scaled;  // to fit the screen (the offscreen platform's, 800 x 800)
};

void PrintTo(const OwnCase& c, std::ostream* out) { *out << c.name; }

class OwnPicture : public testing::TestWithParam<OwnCase> {};

// At start and opened later alike: the window fits the screen whole, its
// frame guessed or its own, and the canvas is the frame its files hold.
TEST_P(OwnPicture, TurnsInAWindowThatFitsTheScreen) {
  const OwnCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath("mine.png");
  ASSERT_TRUE(WritePhoto(path, c.picture.width(), c.picture.height()));
  TurnRequest request = TurnRequest::Shipped(QStringLiteral("/nonexistent"));
  request.source = path;
  request.size.longerSide = c.size;
  MainWindow form(request);
  form.SetStartPosition(64);
  testing::internal::CaptureStderr();
  ASSERT_FALSE(form.LoadPictures());
  const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  const QRect room = form.screen()->availableGeometry();
  // Its shorter side at the size asked for rounded to the nearest pixel.
  const QSize own =
      c.size > 0 ? QSize(c.size, static_cast<int>(std::lround(c.size * c.picture.height() / double(c.picture.width()))))
                 : c.picture;
  const QSize ownCanvas = MadeCanvasSize(own);
  TurnOrigin origin;
  origin.canvas = TurnOrigin::Canvas::kMade;
  origin.turn = TurnOrigin::Turn::kExact;
  origin.colours = 256;
  for (int opened = 0; opened < 2; ++opened) {
    SCOPED_TRACE(opened ? "opened" : "at start");
    EXPECT_LE(form.frameGeometry().width(), room.width());
    EXPECT_LE(form.frameGeometry().height(), room.height());
    EXPECT_TRUE(form.rect().contains(Parts(form).sweepButton->geometry()));
    const int side = Parts(form).pictureBox->GetPicture()->Width();
    const Picture& source = *Parts(form).sourceBox->GetPicture();
    if (c.scaled) {
      EXPECT_LT(side, ownCanvas.width());
      EXPECT_GT(side, 256);
      // The size asked for is named beside the picture's own.
      QString note =
          QStringLiteral("ruota: %1: scaled from %2x%3 ").arg(path).arg(c.picture.width()).arg(c.picture.height());
      if (c.size > 0) note += QStringLiteral("(%1x%2 asked) ").arg(own.width()).arg(own.height());
      note += QStringLiteral("to ");
      if (opened == 0) {
        EXPECT_TRUE(said.startsWith(note) && said.endsWith(" to fit the screen\n")) << said.toStdString();
      }
    } else {
      EXPECT_EQ(side, ownCanvas.width());
      EXPECT_EQ(QSize(source.Width(), source.Height()), own);
      if (opened == 0) {
        EXPECT_EQ(said, "");
      }
    }
    EXPECT_EQ(form.State().AngleIdx, 64);
    EXPECT_TRUE(CanvasBytes(form) == FileFrame(form, FrameAngle::Position(64), origin));
    if (opened == 0) {
      testing::internal::CaptureStderr();
      ASSERT_TRUE(form.OpenPicture(path));
      testing::internal::GetCapturedStderr();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, OwnPicture,
                         testing::Values(OwnCase{"fits", {300, 200}, 0, false},
                                         OwnCase{"fits_at_the_size_asked", {300, 200}, 400, false},
                                         OwnCase{"wider_than_the_screen", {1000, 700}, 0, true},
                                         OwnCase{"taller_than_the_screen", {400, 900}, 0, true},
                                         OwnCase{"asked_larger_than_the_screen", {300, 200}, 2000, true}),
                         [](const testing::TestParamInfo<OwnCase>& row) { return std::string(row.param.name); });

// Started with --dither, the window dithers a photo's GIF frames, and those
// of one opened in it too: its frame is the one the export writes with
// --dither, not without.
TEST(DitheredPicture, AtStartAndOpenedLater) {
  QTemporaryDir dir;
  const QString path = dir.filePath("mine.png");
  // A gradient of more than 254 colours, a photo.
  QImage gradient(300, 200, QImage::Format_RGB32);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) gradient.setPixel(x, y, qRgb(x * 255 / 299, y * 255 / 199, (x * y) % 256));
  }
  ASSERT_TRUE(gradient.save(path, "PNG"));
  TurnRequest request = TurnRequest::Shipped(QStringLiteral("/nonexistent"));
  request.source = path;
  const auto exported = [&dir](const LoadedTurn& loaded, const QString& name) {
    TurnExport job;
    job.output = dir.filePath(name);
    job.angles = {FrameAngle::Position(1)};
    const TurnPictures& pictures = loaded.pictures;
    EXPECT_TRUE(ExportTurn(*pictures.canvas, *pictures.source, pictures.origin, job).written) << name.toStdString();
    return FileBytes(job.output);
  };
  request.dither = true;
  const QByteArray dithered = exported(LoadTurn(request), QStringLiteral("dithered.gif"));
  request.dither = false;
  const QByteArray plain = exported(LoadTurn(request), QStringLiteral("plain.gif"));
  ASSERT_NE(dithered, plain);
  request.dither = true;
  MainWindow form(request);
  ASSERT_FALSE(form.LoadPictures());
  const QString fromWindow = dir.filePath("window.gif");
  ASSERT_TRUE(form.SaveFrame(fromWindow));
  EXPECT_EQ(FileBytes(fromWindow), dithered);
  ASSERT_TRUE(form.OpenPicture(path));
  ASSERT_TRUE(form.SaveFrame(fromWindow));
  EXPECT_EQ(FileBytes(fromWindow), dithered);
}

// A dither asked for that cannot act is said in one line: a picture of
// few colours. A photo's frames are dithered at any size, since its turn
// is filtered in its own colours and put onto the palette after: it goes
// without a word, turned however small.
TEST(DitheredPicture, WhereItCannotBeALineSaysSo) {
  QTemporaryDir dir;
  const QString few = dir.filePath("few.png"), photo = dir.filePath("photo.png");
  ASSERT_TRUE(WritePhoto(few, 120, 80));
  ASSERT_TRUE(WriteManyColoursPhoto(photo, 120, 80));
  const QString note = QStringLiteral(": not dithered: a picture of 254 colours or fewer never is");
  const struct {
    const char* name;
    QString source;
    int size;
    QString said;  // the one note, or none
  } cases[] = {
      {"few_colours", few, 0, few + note},
      {"photo", photo, 0, {}},
      {"photo_in_two_pixels", photo, 2, {}},
  };
  for (const auto& c : cases) {
    TurnRequest request = TurnRequest::Shipped(dir.path());
    request.source = c.source;
    request.size.longerSide = c.size;
    request.dither = true;
    const LoadedTurn loaded = LoadTurn(request);
    ASSERT_FALSE(loaded.failure) << c.name;
    QStringList notes;
    for (const Text& said : loaded.notes) notes << said.English();
    EXPECT_EQ(notes, c.said.isEmpty() ? QStringList() : QStringList{c.said}) << c.name;
  }
}

// The note of a picture scaled to fit the screen names the size asked
// for, in the terminal's English and in the window's Italian.
TEST(ScreenNote, NamesTheSizeAskedFor) {
  QTemporaryDir dir;
  const QString path = dir.filePath("mine.png");
  ASSERT_TRUE(WritePhoto(path, 300, 200));
  TurnRequest request;
  request.source = path;
  request.size = {.longerSide = 2000, .canvasLimit = 700};
  const LoadedTurn loaded = LoadTurn(request);
  ASSERT_FALSE(loaded.failure);
  ASSERT_EQ(loaded.notes.size(), 1u);
  // Scaled down, its canvas no larger than 700 pixels a side: a little
  // less than 700 / sqrt(2) for a picture of 3:2, whose diagonal turns.
  ASSERT_TRUE(loaded.pictures.canvas);
  EXPECT_LE(loaded.pictures.canvas->Width(), 700);
  EXPECT_GT(loaded.pictures.canvas->Width(), 680);
  const Picture& source = *loaded.pictures.source;
  const QString drawn = QStringLiteral("%1x%2").arg(source.Width()).arg(source.Height());
  EXPECT_EQ(loaded.notes[0].English(),
            QStringLiteral("%1: scaled from 300x200 (2000x1333 asked) to %2 to fit the screen").arg(path, drawn));
  EXPECT_EQ(loaded.notes[0].In(WindowLanguage()),
            QStringLiteral("%1: ridimensionata da 300x200 (chiesta 2000x1333) a %2 per entrare nello schermo")
                .arg(path, drawn));
}

// An opaque picture of 100 colours in blocks, no pixel of it background.
bool WriteOpaque(const QString& path, QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(40 + x / 8 % 10 * 20, 60 + y / 8 % 10 * 18, 90));
  }
  return image.save(path);
}

struct OnCanvasCase {
  const char* name;
  QSize picture;
  bool scaled;  // larger than the canvas holds
};

void PrintTo(const OnCanvasCase& c, std::ostream* out) { *out << c.name; }

class OwnPictureOnGivenCanvas : public testing::TestWithParam<OnCanvasCase> {};

// At start, opened and dropped later alike, on the canvas the window was
// started with: at every angle the turn is drawn over the canvas's own
// picture, whole, centred on the canvas, every pixel of the picture on a
// canvas pixel of its own, and every other canvas pixel the canvas's own;
// where the picture is larger it is scaled down with a line that says so.
TEST_P(OwnPictureOnGivenCanvas, DrawsItsTurnCentredOverTheCanvasAtEveryAngle) {
  const OnCanvasCase& c = GetParam();
  constexpr int kSide = 200;
  QTemporaryDir dir;
  const QString path = dir.filePath("mine.png");
  ASSERT_TRUE(WriteOpaque(path, c.picture));
  TurnRequest request = TurnRequest::Shipped(QStringLiteral("/nonexistent"));
  request.canvas = StripedCanvas(dir, kSide);
  request.source = path;
  MainWindow form(request);
  testing::internal::CaptureStderr();
  ASSERT_FALSE(form.LoadPictures());
  QString said = QString::fromStdString(testing::internal::GetCapturedStderr());

  const char* const ways[] = {"at start", "opened", "dropped"};
  const Picture* before = nullptr;
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(ways[way]);
    const Picture& canvas = *Parts(form).pictureBox->GetPicture();
    EXPECT_NE(&canvas, before) << "the pictures were not taken afresh";
    before = &canvas;
    const Picture& source = *Parts(form).sourceBox->GetPicture();
    ASSERT_EQ(canvas.Width(), kSide);
    ASSERT_EQ(canvas.Height(), kSide);
    ASSERT_EQ(canvas.BitsPerPixel(), 8);
    EXPECT_EQ(source.Width() < c.picture.width(), c.scaled);
    EXPECT_TRUE(TurnStaysOn(QSize(source.Width(), source.Height()), QSize(kSide, kSide)));
    const QString note = c.scaled ? QStringLiteral("ruota: %1: scaled from %2x%3 to %4x%5 to fit the canvas\n")
                                        .arg(path)
                                        .arg(c.picture.width())
                                        .arg(c.picture.height())
                                        .arg(source.Width())
                                        .arg(source.Height())
                                  : QString();
    EXPECT_EQ(said, note);
    int wrong = 0;
    for (int position = 1; position <= 255 && wrong < 3; position += position < 250 ? 7 : 1) {
      Parts(form).angleSlider->setValue(position);
      ASSERT_EQ(form.State().AngleIdx, position);
      QRect drawn;
      int pixels = 0;
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
          if (canvas.Row(y)[x] == (x / 4 + y / 4) % 2) continue;
          drawn |= QRect(x, y, 1, 1);
          ++pixels;
        }
      }
      const int offX = drawn.left() - (kSide - 1 - drawn.right());
      const int offY = drawn.top() - (kSide - 1 - drawn.bottom());
      if (pixels != source.Width() * source.Height() || std::abs(offX) > 2 || std::abs(offY) > 2) {
        ++wrong;
        ADD_FAILURE() << "at " << position << ": " << pixels << " pixels drawn of " << source.Width() << "x"
                      << source.Height() << ", " << offX << " and " << offY << " off the middle";
      }
    }
    testing::internal::CaptureStderr();
    if (way == 0) {
      ASSERT_TRUE(form.OpenPicture(path));
    } else if (way == 1) {
      // A drop of the file from a file manager, opened once the drop is over.
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(path)});
      QDropEvent drop(QPointF(Parts(form).pictureBox->geometry().center()), Qt::CopyAction, &data, Qt::LeftButton,
                      Qt::NoModifier);
      static_cast<QObject&>(form).event(&drop);
      EXPECT_TRUE(drop.isAccepted());
      QCoreApplication::processEvents();
    }
    said = QString::fromStdString(testing::internal::GetCapturedStderr());
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, OwnPictureOnGivenCanvas,
                         testing::Values(OnCanvasCase{"larger", {451, 300}, true},
                                         OnCanvasCase{"smaller", {120, 80}, false}),
                         [](const testing::TestParamInfo<OnCanvasCase>& row) { return std::string(row.param.name); });

// A photo over a canvas of one's own keeps its own colours in the window:
// the box shows a canvas in colours, the canvas's own wherever the turn
// leaves it, the photo's in more than 254 colours where it lies, and the
// files' canvas stays the 8-bit one.
TEST(PhotoOnGivenCanvas, KeepsItsOwnColoursOverTheCanvas) {
  constexpr int kSide = 200;
  QTemporaryDir dir;
  const QString path = dir.filePath("photo.png");
  ASSERT_TRUE(WriteManyColoursPhoto(path, 120, 90));
  TurnRequest request = TurnRequest::Shipped(QStringLiteral("/nonexistent"));
  request.canvas = StripedCanvas(dir, kSide);
  request.source = path;
  MainWindow form(request);
  ASSERT_FALSE(form.LoadPictures());
  EXPECT_EQ(MainWindowPeer::FileCanvas(form).BitsPerPixel(), 8);
  const Picture& canvas = *Parts(form).pictureBox->GetPicture();
  ASSERT_EQ(canvas.BitsPerPixel(), 32);
  ASSERT_EQ(canvas.Width(), kSide);
  const uint32_t stripes[] = {0xFFFFFFFFu, 0xFF202020u};
  for (const int position : {1, 40, 128, 255}) {
    Parts(form).angleSlider->setValue(position);
    form.DrawAtRest();
    // Beyond the photo's half diagonal from the canvas's middle, and a
    // pixel for the filter's reach, the turn leaves nothing.
    const double radius = std::hypot(120.0, 90.0) / 2 + 2;
    QSet<uint32_t> colours;
    int outside = 0, changedOutside = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(canvas.Row(y))[x];
        const uint32_t own = stripes[(x / 4 + y / 4) % 2];
        if (std::hypot(x - (kSide - 1) / 2.0, y - (kSide - 1) / 2.0) > radius) {
          ++outside;
          changedOutside += pixel != own;
        } else if (pixel != own) {
          colours.insert(pixel);
        }
      }
    }
    EXPECT_GT(outside, kSide * kSide / 2) << position;
    EXPECT_EQ(changedOutside, 0) << position;
    EXPECT_GT(colours.size(), 254) << position;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Test discovery runs this without the tests' environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
