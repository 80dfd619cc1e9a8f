// The window given its pictures from outside, as the command line gives
// them (a canvas of one's own and a source taken as stored): the layout
// follows the canvas, the slider starts where it was asked to, and the
// first frame is drawn for it. A picture of one's own is turned by the wide
// turn, at its own size where the screen holds its window, and scaled down
// so that the window fits where not; on a canvas of one's own, centred
// there and scaled down so that its turn stays on it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "angle_tables.h"
#include "form1.h"
#include "form1_peer.h"
#include "form_state.h"
#include "gif_writer.h"
#include "languages.h"
#include "load_turn.h"
#include "offset_tables.h"
#include "photo.h"
#include "picture_box.h"
#include "reference_remap.h"
#include "turn_geometry.h"
#include "turn_reach.h"
#include "wide_tables.h"

namespace {

// A square GIF file of `side` pixels, all of them `value`.
QString Square(const QTemporaryDir& dir, const char* name, int side, uint8_t value) {
  const QString path = dir.filePath(QString::fromUtf8(name));
  const std::vector<uint8_t> indices(size_t(side) * side, value);
  const std::vector<uint32_t> palette{0xFFFFFF, 0, 0x336699, 0x993366, 0, 0, 0, 0x669933};
  const bool written = WriteGifFile(path.toStdString(), SimpleGif(side, side, indices, palette));
  return written ? path : QString();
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
  Form1 designed(QStringLiteral("/nonexistent"));
  Form1 form(request);
  form.SetStartPosition(64);
  ASSERT_FALSE(form.Form_Load());

  // Under a wider canvas the slider spans the window and the button keeps
  // its distance from the right side.
  const int taller = std::max(0, side + 2 * PictureBox::kFrameWidth - Parts(designed).Pictbox->height());
  const int wider = form.width() - designed.width();
  EXPECT_EQ(Parts(form).HScroll1->geometry(),
            Parts(designed).HScroll1->geometry().translated(0, taller).adjusted(0, 0, wider, 0));
  EXPECT_EQ(Parts(form).Label1->geometry(), Parts(designed).Label1->geometry().translated(0, taller));
  EXPECT_EQ(Parts(form).Command1->geometry(), Parts(designed).Command1->geometry().translated(wider, taller));
  EXPECT_EQ(form.height(), designed.height() + taller);
  EXPECT_GE(form.width(), Parts(form).Pictbox->geometry().right() + 1);
  if (side <= 200) {
    EXPECT_EQ(form.size(), designed.size());
  }
  // The slider starts at 64, and so does the first frame.
  EXPECT_EQ(Parts(form).HScroll1->value(), 64);
  EXPECT_EQ(form.State().AngleIdx, 64);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Ruota \u2014 source.gif"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, GivenCanvas,
                         testing::Values(LayoutCase{"smaller", 120}, LayoutCase{"designed", 200},
                                         LayoutCase{"larger", 333}),
                         [](const testing::TestParamInfo<LayoutCase>& row) { return std::string(row.param.name); });

// The canvas bytes the plain wide reference draws at `position` from the
// window's own source onto a canvas of the window's canvas's size.
std::vector<uint8_t> WideReferenceFrame(const Form1& form, int position) {
  const Picture& source = *Parts(form).Pictbuf->GetPicture();
  std::unique_ptr<Picture> canvas = Parts(form).Pictbox->GetPicture()->Copy();
  FormState angles;
  FillAngleTables(angles);
  WideTables tables;
  tables.SizeFor(source.Width(), source.Height(), source.Stride());
  ComputeWideTables(tables, angles, static_cast<int16_t>(position));
  ReferenceWideRemap(tables, canvas->Bits(), canvas->Stride(), canvas->Height(), source.Bits(), source.Stride(),
                     source.Height());
  return std::vector<uint8_t>(canvas->Bits(), canvas->Bits() + canvas->ByteCount());
}

std::vector<uint8_t> CanvasBytes(const Form1& form) {
  const Picture& canvas = *Parts(form).Pictbox->GetPicture();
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
// frame guessed or its own, and the canvas is the one the wide turn draws.
TEST_P(OwnPicture, TurnsWideInAWindowThatFitsTheScreen) {
  const OwnCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath("mine.png");
  ASSERT_TRUE(WritePhoto(path, c.picture.width(), c.picture.height()));
  TurnRequest request = TurnRequest::Shipped(QStringLiteral("/nonexistent"));
  request.source = path;
  request.size.longerSide = c.size;
  Form1 form(request);
  form.SetStartPosition(64);
  testing::internal::CaptureStderr();
  ASSERT_FALSE(form.Form_Load());
  const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  const QRect room = form.screen()->availableGeometry();
  const TurnGeometry own = c.size > 0 ? FitWideTurnAt(c.picture.width(), c.picture.height(), c.size)
                                      : FitWideTurn(c.picture.width(), c.picture.height());
  for (int opened = 0; opened < 2; ++opened) {
    SCOPED_TRACE(opened ? "opened" : "at start");
    EXPECT_LE(form.frameGeometry().width(), room.width());
    EXPECT_LE(form.frameGeometry().height(), room.height());
    EXPECT_TRUE(form.rect().contains(Parts(form).Command1->geometry()));
    const int side = Parts(form).Pictbox->GetPicture()->Width();
    const Picture& source = *Parts(form).Pictbuf->GetPicture();
    if (c.scaled) {
      EXPECT_LT(side, own.canvasSide);
      EXPECT_GT(side, 256);
      // The size asked for is named beside the picture's own.
      QString note =
          QStringLiteral("ruota: %1: scaled from %2x%3 ").arg(path).arg(c.picture.width()).arg(c.picture.height());
      if (c.size > 0) note += QStringLiteral("(%1x%2 asked) ").arg(own.width).arg(own.height);
      note += QStringLiteral("to ");
      if (opened == 0) {
        EXPECT_TRUE(said.startsWith(note) && said.endsWith(" to fit the screen\n")) << said.toStdString();
      }
    } else {
      EXPECT_EQ(side, own.canvasSide);
      EXPECT_EQ(source.Width(), own.sourceSide);
      if (opened == 0) {
        EXPECT_EQ(said, "");
      }
    }
    EXPECT_EQ(form.State().AngleIdx, 64);
    EXPECT_TRUE(CanvasBytes(form) == WideReferenceFrame(form, 64));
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

// Started with --dither, the window dithers its picture, and one opened in
// it too: its source is the dithered conversion, not the plain one.
TEST(DitheredPicture, AtStartAndOpenedLater) {
  QTemporaryDir dir;
  const QString path = dir.filePath("mine.png");
  // A gradient of more than 254 colours, so that it is dithered.
  QImage gradient(300, 200, QImage::Format_RGB32);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) gradient.setPixel(x, y, qRgb(x * 255 / 299, y * 255 / 199, (x * y) % 256));
  }
  ASSERT_TRUE(gradient.save(path, "PNG"));
  TurnRequest request = TurnRequest::Shipped(QStringLiteral("/nonexistent"));
  request.source = path;
  request.dither = true;
  const LoadedTurn dithered = LoadTurn(request);
  request.dither = false;
  const LoadedTurn plain = LoadTurn(request);
  ASSERT_TRUE(dithered.pictures.source && plain.pictures.source);
  const auto bytes = [](const Picture& picture) {
    return std::vector<uint8_t>(picture.Bits(), picture.Bits() + picture.ByteCount());
  };
  ASSERT_NE(bytes(*dithered.pictures.source), bytes(*plain.pictures.source));
  EXPECT_TRUE(dithered.notes.empty());
  request.dither = true;
  Form1 form(request);
  ASSERT_FALSE(form.Form_Load());
  EXPECT_EQ(bytes(Form1Peer::PaletteSource(form)), bytes(*dithered.pictures.source));
  ASSERT_TRUE(form.OpenPicture(path));
  EXPECT_EQ(bytes(Form1Peer::PaletteSource(form)), bytes(*dithered.pictures.source));
}

// A dither asked for that cannot act is said in one line: a picture of
// few colours, or a photo turned so small that it has few; one that acts
// goes without a word.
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
      {"photo_in_four_pixels", photo, 2, photo + note},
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
  const TurnGeometry fit = FitWideTurnWithin(2000, 1333, 700);
  const QString drawn = QStringLiteral("%1x%2").arg(fit.width).arg(fit.height);
  EXPECT_EQ(loaded.notes[0].English(),
            QStringLiteral("%1: scaled from 300x200 (2000x1333 asked) to %2 to fit the screen").arg(path, drawn));
  EXPECT_EQ(loaded.notes[0].In(WindowLanguage()),
            QStringLiteral("%1: ridimensionata da 300x200 (chiesta 2000x1333) a %2 per entrare nello schermo")
                .arg(path, drawn));
}

// An opaque picture, no pixel of it background.
bool WriteOpaque(const QString& path, QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(40 + x % 200, 60 + y % 180, 90 + (x + y) % 150));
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
// started with: at every angle the canvas holds the
// turn whole and centred, its margins on either side differing by 4 pixels
// at most (given_canvas_test.cpp says why), and where the picture is larger
// it is scaled down with a line that says so.
TEST_P(OwnPictureOnGivenCanvas, HoldsItsTurnCentredAtEveryAngle) {
  const OnCanvasCase& c = GetParam();
  constexpr int kSide = 200;
  QTemporaryDir dir;
  const QString path = dir.filePath("mine.png");
  ASSERT_TRUE(WriteOpaque(path, c.picture));
  TurnRequest request = TurnRequest::Shipped(QStringLiteral("/nonexistent"));
  request.canvas = Square(dir, "canvas.gif", kSide, 0);
  request.source = path;
  Form1 form(request);
  testing::internal::CaptureStderr();
  ASSERT_FALSE(form.Form_Load());
  QString said = QString::fromStdString(testing::internal::GetCapturedStderr());

  const TurnGeometry fit = FitWideTurnOnCanvas(c.picture.width(), c.picture.height(), kSide, kSide);
  const QString note = c.scaled ? QStringLiteral("ruota: %1: scaled from %2x%3 to %4x%5 to fit the canvas\n")
                                      .arg(path)
                                      .arg(c.picture.width())
                                      .arg(c.picture.height())
                                      .arg(fit.width)
                                      .arg(fit.height)
                                : QString();
  EXPECT_EQ(fit.width < c.picture.width(), c.scaled);
  const char* const ways[] = {"at start", "opened", "dropped"};
  const Picture* before = nullptr;
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(ways[way]);
    EXPECT_EQ(said, note);
    const Picture& canvas = *Parts(form).Pictbox->GetPicture();
    EXPECT_NE(&canvas, before) << "the pictures were not taken afresh";
    before = &canvas;
    const Picture& source = *Parts(form).Pictbuf->GetPicture();
    ASSERT_EQ(canvas.Width(), kSide);
    ASSERT_EQ(canvas.Height(), kSide);
    EXPECT_EQ(source.Width(), fit.sourceSide);
    int wrong = 0;
    for (int position = 1; position <= 255 && wrong < 3; ++position) {
      Parts(form).HScroll1->setValue(position);
      ASSERT_EQ(form.State().AngleIdx, position);
      const TurnReach reach = WideTurnReach(source.Bits(), source.Stride(), source.Width(), source.Height(),
                                            static_cast<int16_t>(position));
      QRect drawn;
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
          if (canvas.Row(y)[x] != 0) drawn |= QRect(x, y, 1, 1);
        }
      }
      const bool centred = std::abs(reach.OffCentreX(kSide)) <= 4 && std::abs(reach.OffCentreY(kSide)) <= 4;
      if (!reach.Within(kSide, kSide) || !centred ||
          drawn != QRect(QPoint(reach.left, reach.top), QPoint(reach.right, reach.bottom))) {
        ++wrong;
        ADD_FAILURE() << "at " << position << " the turn reaches " << reach.left << "," << reach.top << " to "
                      << reach.right << "," << reach.bottom << "; drawn " << drawn.x() << "," << drawn.y() << " "
                      << drawn.width() << "x" << drawn.height();
      }
    }
    testing::internal::CaptureStderr();
    if (way == 0) {
      ASSERT_TRUE(form.OpenPicture(path));
    } else if (way == 1) {
      // A drop of the file from a file manager, opened once the drop is over.
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(path)});
      QDropEvent drop(QPointF(Parts(form).Pictbox->geometry().center()), Qt::CopyAction, &data, Qt::LeftButton,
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

}  // namespace

int main(int argc, char** argv) {
  // Test discovery runs this without the tests' environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
