// The real program with the shipped pictures on a real X server (Xvfb, with
// no window manager, so the window's client area is the whole X window),
// looked at and worked as a person would:
//
// - at each scale factor, the screenshot shows where pictureBox sits the frame
//   for the slider's starting position pixel for pixel in the canvas's
//   colours, every canvas pixel a square block of one size, the window as
//   large as its controls under the canvas need, and tesseract reads both
//   captions whole where they lie;
// - Tab by Tab, every focus stop shows its focus;
// - "Ruota da solo" gives a sweep that is seen turning, frame after frame,
//   and ends on the starting frame; Esc stops it; the window manager's close
//   in the middle of it ends the program with status 0.
//
// - a picture of one's own opened with Ctrl+O and its path typed in the file
//   dialog: the window grows to its canvas and names it; a broken file
//   shows a box, and after OK the window is as it was; a right click shows
//   the context menu; Ctrl+S and Ctrl+E write the frame on show and the
//   whole sweep through their dialogs, and the menu's entry "Esporta giro
//   completo…", picked with the arrow keys, the spin through its own.
//
// - a picture of one's own of 1000 x 700 given on the command line: on a
//   screen that holds its window it opens at its own size, the frame its
//   files hold on show; on a smaller one it is scaled so that the window
//   fits, and a line on standard error says so.
//
// - a photo of many colours, larger than a screen at scale 2: shown at the
//   screen's own pixels, not in 2 x 2 blocks, in more than 254 colours; one
//   the screen holds, at 1.5 and at 2: its window three quarters as large
//   at 1.5, device pixel for device pixel.
//
// The screenshots are kept in the test's build directory: e2e_window.png
// (96 dpi), e2e_window_scale<factor>.png, e2e_window_sweep.png (mid-sweep),
// e2e_window_open.png (a PNG of one's own opened), e2e_window_menu.png (the
// context menu), e2e_window_large.png (the 1000 x 700 picture at its own
// size, 96 dpi), e2e_window_small.png (the 14 x 25 one, 96 dpi),
// e2e_window_photo_scale2.png (a photo of many colours at scale 2),
// e2e_window_photo_fits_scale1.5.png and e2e_window_photo_fits_scale2.png
// (a smaller one at 1.5 and 2).
// How fast the sweep goes and what it costs is measured by bench/, not here.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "decoded_gif.h"
#include "load_turn.h"
#include "photo.h"
#include "picture_conversion.h"
#include "picture_turn.h"
#include "pixel_blocks.h"
#include "shipped_frame.h"
#include "turn_frames.h"
#include "x_session.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);
const QString kProgramDir = QStringLiteral(RUOTA_PROGRAM_DIR);
const QString kScreenshotDir = QStringLiteral(RUOTA_SCREENSHOT_DIR);

constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kTab = 0xff09;
constexpr uint32_t kReturn = 0xff0d;
constexpr uint32_t kControl = 0xffe3;
constexpr uint32_t kDown = 0xff54;

// The window's design at 96 dpi, in its units (15 twips each): the corner of
// pictureBox, inside which the picture lies at most kMaxFrame further in; the
// label's text beside the button; the button.
constexpr int kPictureBoxLeft = 8;
constexpr int kPictureBoxTop = 4;
constexpr int kMaxFrame = 4;
const QRect kLabelText(0, 234, 104, 31);
const QRect kButton(104, 233, 119, 32);
const QRect kSlider(2, 212, 204, 20);

// Each scale factor the window is tried at: the side of the block a canvas
// pixel fills (the factor rounded to the nearest whole number, halves up),
// and the window's inner area in its units, which with the controls under
// the canvas grows or shrinks by as much as the blocks make its box taller
// or shorter than the design's (at 1.5, a box 267 high inside its frame:
// 67 more) and widens to show a box that grew whole.
struct ScaleFigures {
  double scale;
  int block;
  QSize window;
};
const ScaleFigures kScales[] = {{1.0, 1, {224, 265}},  {1.25, 1, {224, 225}}, {1.5, 2, {291, 332}},
                                {1.75, 2, {253, 294}}, {2.0, 2, {224, 265}},  {3.0, 3, {224, 265}}};

const ScaleFigures& FiguresAt(double scale) {
  for (const ScaleFigures& figures : kScales) {
    if (figures.scale == scale) return figures;
  }
  ADD_FAILURE() << "no figures for the scale factor " << scale;
  return kScales[0];
}

QRect Scaled(const QRect& units, double scale) {
  const auto at = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  return QRect(QPoint(at(units.left()), at(units.top())),
               QPoint(at(units.left() + units.width()) - 1, at(units.top() + units.height()) - 1));
}

// The frame the turning core draws at `angle` from the program's own
// pictures, in the canvas's colours.
std::optional<QImage> ExpectedFrame(int angle) { return ShippedFrame(kProgramDir, angle); }

// `frame` with every pixel a block x block square.
QImage InBlocks(const QImage& frame, int block) {
  QImage blocks(frame.width() * block, frame.height() * block, QImage::Format_RGB32);
  for (int y = 0; y < blocks.height(); ++y) {
    for (int x = 0; x < blocks.width(); ++x) blocks.setPixel(x, y, frame.pixel(x / block, y / block));
  }
  return blocks;
}

int Mismatches(const QImage& shot, const QImage& frame, QPoint at) {
  if (at.x() + frame.width() > shot.width() || at.y() + frame.height() > shot.height()) {
    return frame.width() * frame.height();
  }
  int wrong = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) wrong += shot.pixel(at.x() + x, at.y() + y) != frame.pixel(x, y);
  }
  return wrong;
}

// Where in `shot` the picture lies that matches `frame` best, near pictureBox's
// corner at `scale`, and how many of its pixels differ there.
struct Match {
  int wrong = -1;
  QPoint at;
};
Match FindFrame(const QImage& shot, const QImage& frame, double scale) {
  Match best;
  const int left = static_cast<int>(std::floor(kPictureBoxLeft * scale));
  const int top = static_cast<int>(std::floor(kPictureBoxTop * scale));
  const int reach = static_cast<int>(std::ceil(kMaxFrame * scale)) + 1;
  for (int y = top; y <= top + reach; ++y) {
    for (int x = left; x <= left + reach; ++x) {
      const int wrong = Mismatches(shot, frame, QPoint(x, y));
      if (best.wrong < 0 || wrong < best.wrong) best = {wrong, QPoint(x, y)};
    }
  }
  return best;
}

size_t HashOf(const QImage& image) {
  return qHash(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
}

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    if (!server_.Start(1024, 1024, &error)) {
      if (error == QStringLiteral("Xvfb is not installed")) GTEST_SKIP() << error.toStdString();
      FAIL() << error.toStdString();
    }
    client_ = std::make_unique<XClient>(server_.Display());
    ASSERT_TRUE(client_->Connected()) << "no connection to " << server_.Display().toStdString();
    const std::optional<QImage> first = ExpectedFrame(1);
    ASSERT_TRUE(first) << "the pictures next to " << kProgram.toStdString() << " do not load";
    firstFrame_ = *first;
  }

  // Starts the program at `scale` and waits until its window shows the
  // first frame, every pixel a square block of the size for that scale;
  // false (with the test failed) when it never does.
  bool Launch(ChildProcess& program, double scale, uint32_t* window, QImage* shot,
              const QProcessEnvironment& environment = {}) {
    program.process.setProcessEnvironment(environment.isEmpty() ? ProgramEnvironment(server_.Display(), scale)
                                                                : environment);
    program.process.setProcessChannelMode(QProcess::MergedChannels);
    program.process.start(kProgram, {});
    EXPECT_TRUE(program.process.waitForStarted(5000));
    *window = client_->WaitForWindow(QStringLiteral("Ruota"), 60000);
    EXPECT_NE(*window, 0u) << "no window came up: " << program.process.readAll().toStdString();
    if (*window == 0) return false;
    // The first paint may come a moment after the map.
    const QImage expected = InBlocks(firstFrame_, Block(scale));
    QElapsedTimer clock;
    clock.start();
    do {
      *shot = client_->Capture(*window);
      if (!shot->isNull()) {
        const Match match = FindFrame(*shot, expected, scale);
        if (match.wrong == 0) {
          canvas_ = QRect(match.at, expected.size());
          return true;
        }
      }
      QThread::msleep(100);
    } while (clock.elapsed() < 30000);
    const Match best = FindFrame(*shot, expected, scale);
    ADD_FAILURE() << "the first frame never showed: " << best.wrong << " pixels differ at best, at (" << best.at.x()
                  << ", " << best.at.y() << ")";
    return false;
  }

  // The window titled `title` once it has the keyboard, another than `other`
  // (a box titled as the window it comes over); 0 when it never gets it.
  // With no window manager to give it, the program asks for it
  // itself, and may make the window's X window anew meanwhile; on a busy
  // machine another window's request may land after, and then a click in
  // the window's bare corner takes it, as a person would click there.
  uint32_t KeyboardTo(const QString& title, uint32_t other = 0) {
    QElapsedTimer clock;
    clock.start();
    bool clicked = false;
    while (clock.elapsed() < 30000) {
      uint32_t found = 0;
      for (const uint32_t mapped : client_->MappedWindows()) {
        if (mapped != other && client_->Title(mapped) == title) found = mapped;
      }
      if (found == 0) {
        QThread::msleep(50);
        continue;
      }
      if (client_->WaitForFocus(found, 500)) return found;
      if (!clicked && clock.elapsed() > 3000) {
        client_->Click(found, QPoint(2, 2));
        clicked = true;
      }
    }
    client_->CaptureScreen().save(kScreenshotDir + "/e2e_window_no_keyboard.png", "PNG");
    std::string windows;
    for (const uint32_t mapped : client_->MappedWindows()) {
      windows += " " + std::to_string(mapped) + " \"" + client_->Title(mapped).toStdString() + "\"";
    }
    ADD_FAILURE() << "\"" << title.toStdString() << "\" never had the keyboard; window " << client_->Focus()
                  << " has it; mapped:" << windows << "; the screen: e2e_window_no_keyboard.png";
    return 0;
  }

  // The file dialog titled `title`, opened from `window` by its shortcut,
  // Control and `key`, once it has the keyboard; 0 when it never comes.
  uint32_t OpenDialog(uint32_t window, uint32_t key, const QString& title) {
    client_->Click(window, QPoint(2, 2));
    if (!client_->WaitForFocus(window, 30000)) return 0;
    client_->PressKeys({kControl, key});
    return KeyboardTo(title);
  }

  // A path typed over the name the dialog titled `title` offers, and Enter;
  // true once the dialog has closed.
  bool ChoosePath(const QString& title, const QString& path) {
    client_->PressKeys({kControl, 'a'});
    client_->Type(path);
    // Typing opens the list of names that complete it; an Enter while it
    // shows only closes it, and the next takes the name.
    for (int enter = 0; enter < 3; ++enter) {
      client_->PressKey(kReturn);
      if (client_->WaitUntilGone(title, 2000)) return true;
    }
    return false;
  }

  // What `window` shows once it has not changed for `looks` looks in a row,
  // `pauseMs` apart (a slow build may take its time to paint; a text
  // field's blinking cursor changes every half second, so a dialog with one
  // settles only on short looks), or as it is after 30 s.
  QImage Settled(uint32_t window, int looks = 3, unsigned long pauseMs = 200) {
    QImage now = client_->Capture(window);
    QElapsedTimer clock;
    clock.start();
    for (int same = 0; same < looks && clock.elapsed() < 30000;) {
      QThread::msleep(pauseMs);
      const QImage later = client_->Capture(window);
      same = later == now && !later.isNull() ? same + 1 : 0;
      now = later;
    }
    return now;
  }

  static int Block(double scale) { return FiguresAt(scale).block; }

  // A photo of 300 x 200 pixels as `photo`, and its first 200 bytes as
  // `broken`: a PNG cut short.
  static bool WritePhotoAndCutCopy(const QString& photo, const QString& broken) {
    if (!WritePhoto(photo, 300, 200)) return false;
    QFile whole(photo), part(broken);
    return whole.open(QIODevice::ReadOnly) && part.open(QIODevice::WriteOnly) && part.write(whole.read(200)) == 200;
  }

  // The program's environment on this server at scale 1, with settings of
  // its own in `dir`.
  QProcessEnvironment EnvironmentIn(const QTemporaryDir& dir) const {
    QProcessEnvironment environment = ProgramEnvironment(server_.Display(), 1.0);
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    environment.insert("HOME", dir.path());
    return environment;
  }

  // The canvas's part of a screenshot, where the first frame was found.
  QImage Canvas(const QImage& shot) const { return shot.copy(canvas_); }

  XvfbServer server_;
  std::unique_ptr<XClient> client_;
  QImage firstFrame_;
  QRect canvas_;
};

class AtScale : public RealWindow, public ::testing::WithParamInterface<ScaleFigures> {};

// Sharp at every scale: the first frame in square blocks of one size, the
// window's size what its controls need under the canvas, and both captions
// whole where the window puts them.
TEST_P(AtScale, ShowsTheFirstFrameInBlocksAndEveryCaptionWhole) {
  const double scale = GetParam().scale;
  ChildProcess program;
  uint32_t window = 0;
  QImage shot;
  if (!Launch(program, scale, &window, &shot)) return;
  const QString name =
      scale == 1.0 ? QStringLiteral("e2e_window.png") : QStringLiteral("e2e_window_scale%1.png").arg(scale);
  shot.save(kScreenshotDir + "/" + name, "PNG");
  EXPECT_EQ(shot.size(), GetParam().window * scale) << "screenshot: " << name.toStdString();

  if (!HasTextReader()) GTEST_SKIP() << "tesseract is not installed: the captions are not read";
  // The captions lie as much lower or higher as the window is taller or shorter.
  const int moved = GetParam().window.height() - 265;
  // tesseract reads best with letters some 30 pixels high: four times the window's units.
  const QString label = ReadText(shot.copy(Scaled(kLabelText.translated(0, moved), scale)), 4.0 / scale);
  const QString button = ReadText(shot.copy(Scaled(kButton.translated(0, moved), scale)), 4.0 / scale);
  EXPECT_EQ(label, QStringLiteral("Rotazione immagini by Team Ruota")) << "screenshot: " << name.toStdString();
  EXPECT_EQ(button, QStringLiteral("Ruota da solo")) << "screenshot: " << name.toStdString();
  EXPECT_EQ(program.process.state(), QProcess::Running) << program.process.readAll().toStdString();
  EXPECT_FALSE(program.process.readAll().contains("ruota: "));
}

INSTANTIATE_TEST_SUITE_P(Window, AtScale, ::testing::ValuesIn(kScales),
                         [](const ::testing::TestParamInfo<ScaleFigures>& figures) {
                           return "scale_" + std::to_string(static_cast<int>(std::lround(figures.param.scale * 100)));
                         });

// Tab moves the focus to the slider, the button and back to the picture box,
// and each of them paints its focus mark; the box's mark leaves the canvas
// as it was.
TEST_F(RealWindow, EveryFocusStopShowsItsFocus) {
  ChildProcess program;
  uint32_t window = 0;
  QImage before;
  if (!Launch(program, 1.0, &window, &before)) return;
  client_->Click(window, QPoint(20, 250));  // on the label: the window takes the keyboard, the focus stays
  QThread::msleep(200);
  before = client_->Capture(window);
  const QRect box(kPictureBoxLeft, kPictureBoxTop, 204, 204);
  const QRect canvas = box.adjusted(2, 2, -2, -2);
  struct Stop {
    const char* name;
    QRect area;
  };
  const Stop stops[] = {{"angleSlider", kSlider}, {"sweepButton", kButton}, {"pictureBox", box}};
  for (const Stop& stop : stops) {
    QImage unfocused = client_->Capture(window);
    client_->PressKey(kTab);
    QImage focused;
    QElapsedTimer clock;
    clock.start();
    do {
      QThread::msleep(50);
      focused = client_->Capture(window);
    } while (focused.copy(stop.area) == unfocused.copy(stop.area) && clock.elapsed() < 5000);
    focused.save(kScreenshotDir + "/e2e_window_focus_" + stop.name + ".png", "PNG");
    EXPECT_TRUE(focused.copy(stop.area) != unfocused.copy(stop.area)) << stop.name << " shows no focus";
  }
  const QImage last = client_->Capture(window);
  EXPECT_TRUE(last.copy(canvas) == before.copy(canvas)) << "the picture box's focus mark lies over the canvas";
}

// A paced sweep watched every 10 ms: many frames on the way, the starting
// frame at its end, and time enough for a person to see it.
TEST_F(RealWindow, SweepIsSeenTurningAndEndsOnTheFirstFrame) {
  ChildProcess program;
  uint32_t window = 0;
  QImage shot;
  if (!Launch(program, 1.0, &window, &shot)) return;
  QImage last = client_->Capture(window);
  client_->Click(window, kButton.center());
  QSet<size_t> frames;
  QElapsedTimer clock;
  clock.start();
  qint64 firstChange = -1;
  qint64 lastChange = -1;
  bool savedMidSweep = false;
  while (clock.elapsed() < 30000 && (lastChange < 0 || clock.elapsed() - lastChange < 1500)) {
    QThread::msleep(10);
    const QImage now = client_->Capture(window);
    if (now.isNull()) break;
    const QImage canvas = Canvas(now);
    if (now != last) {
      lastChange = clock.elapsed();
      if (firstChange < 0) firstChange = lastChange;
      frames.insert(HashOf(canvas));
    }
    if (!savedMidSweep && firstChange >= 0 && clock.elapsed() - firstChange > 2500) {
      savedMidSweep = now.save(kScreenshotDir + "/e2e_window_sweep.png", "PNG");
    }
    last = now;
  }
  EXPECT_GE(frames.size(), 60) << "distinct frames seen";
  EXPECT_GT(lastChange - firstChange, 2000) << "the sweep took " << lastChange - firstChange << " ms: not paced";
  EXPECT_TRUE(Canvas(last) == firstFrame_) << "the sweep does not end on the frame at angle index 1";
  EXPECT_TRUE(savedMidSweep);
  EXPECT_EQ(program.process.state(), QProcess::Running) << program.process.readAll().toStdString();
}

// Esc in the middle of a sweep: the frame stops changing, the program goes
// on, and closes normally afterwards.
TEST_F(RealWindow, EscStopsTheSweep) {
  ChildProcess program;
  uint32_t window = 0;
  QImage shot;
  if (!Launch(program, 1.0, &window, &shot)) return;
  client_->Click(window, kButton.center());
  QThread::msleep(1000);
  client_->PressKey(kEscape);
  QThread::msleep(200);  // some refreshes: the step under way ends, and no other begins
  const QImage stopped = client_->Capture(window);
  QThread::msleep(700);
  const QImage later = client_->Capture(window);
  EXPECT_TRUE(Canvas(later) == Canvas(stopped)) << "the frame changed after Esc";
  EXPECT_TRUE(Canvas(stopped) != firstFrame_) << "the sweep was over before Esc";
  EXPECT_EQ(program.process.state(), QProcess::Running);
  client_->RequestClose(window);
  ASSERT_TRUE(program.process.waitForFinished(10000));
  EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.process.exitCode(), 0) << program.process.readAll().toStdString();
}

// The window manager's close (its close button, Alt+F4) in the middle of a
// sweep, tried a few times at different moments of it: the program ends
// with status 0, long before the sweep would have.
TEST_F(RealWindow, ClosedMidSweepEndsWithStatusZero) {
  for (const int afterMs : {100, 700, 1500, 3000}) {
    SCOPED_TRACE("closed " + std::to_string(afterMs) + " ms into the sweep");
    ChildProcess program;
    uint32_t window = 0;
    QImage shot;
    if (!Launch(program, 1.0, &window, &shot)) return;
    client_->Click(window, kButton.center());
    QThread::msleep(afterMs);
    ASSERT_EQ(program.process.state(), QProcess::Running);
    client_->RequestClose(window);
    ASSERT_TRUE(program.process.waitForFinished(3000)) << "still running 3 s after the close";
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 0) << program.process.readAll().toStdString();
  }
}

// Where a decoded frame is transparent the screen shows the made canvas's
// background, one colour throughout; everywhere else the frame's own colours.
int MismatchesOnScreen(const QImage& screen, const QImage& frame) {
  if (screen.size() != frame.size()) return frame.width() * frame.height();
  std::optional<QRgb> background;
  int wrong = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const QRgb pixel = frame.pixel(x, y);
      const QRgb shown = screen.pixel(x, y);
      if (qAlpha(pixel) == 0) {
        if (!background) background = shown;
        wrong += shown != *background;
      } else {
        wrong += shown != (pixel | 0xFF000000u);
      }
    }
  }
  return wrong;
}

QByteArray WaitForFile(const QString& path, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  do {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) return file.readAll();  // it appears complete, by a rename
    QThread::msleep(100);
  } while (clock.elapsed() < timeoutMs);
  return {};
}

// The window speaks Italian whatever the locale, here LANG=C: Qt's own open
// dialog reads in Italian, buttons, labels and the files' types, and so does
// the box for a picture that cannot be taken.
TEST_F(RealWindow, SpeaksItalianInItsDialogsAndBoxes) {
  if (!HasTextReader()) GTEST_SKIP() << "tesseract is not installed: the dialog is not read";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString broken = dir.filePath("rotta.png");
  ASSERT_TRUE(WritePhotoAndCutCopy(dir.filePath("foto.png"), broken));
  const QProcessEnvironment environment = EnvironmentIn(dir);
  ChildProcess program;
  uint32_t window = 0;
  QImage shot;
  if (!Launch(program, 1.0, &window, &shot, environment)) return;

  const QString title = QStringLiteral("Apri immagine");
  const uint32_t dialog = OpenDialog(window, 'o', title);
  ASSERT_NE(dialog, 0u);
  const QImage seen = Settled(dialog, 2, 100);
  seen.save(kScreenshotDir + "/e2e_window_open_dialog.png", "PNG");
  // tesseract may run words together where their spaces are narrow, and
  // garbles the words beside the name field's frame now and then. The
  // label of the folder's row ("Cerca in:") is read alone, without the
  // path and the buttons beside it: read with them and the list's columns
  // under them, tesseract takes them for one block and misreads it.
  const int folderRow = seen.height() / 9;
  QString words = ReadText(seen.copy(0, 0, seen.width() / 7, folderRow), 2.0) + ' ' +
                  ReadText(seen.copy(0, folderRow, seen.width(), seen.height() - folderRow), 2.0);
  words.remove(' ');
  // The types whole in their column, not "Im…NG".
  for (const char* italian : {"Cercain:", "Fileditipo:", "Dimensione", "Tipo", "ImmaginePNG", "Annulla"}) {
    EXPECT_TRUE(words.contains(QString::fromUtf8(italian))) << italian << " not read in: " << words.toStdString();
  }
  for (const char* english : {"Lookin", "Filename", "Filesoftype", "Cancel", "Open"}) {
    EXPECT_FALSE(words.contains(QString::fromUtf8(english))) << english << " read in: " << words.toStdString();
  }

  ASSERT_TRUE(ChoosePath(title, broken)) << "the open dialog did not close";
  const uint32_t box = KeyboardTo(QStringLiteral("Ruota"), window);
  ASSERT_NE(box, 0u) << "no message box for " << broken.toStdString();
  const QImage boxSeen = Settled(box);
  boxSeen.save(kScreenshotDir + "/e2e_window_broken_box.png", "PNG");
  const QString report = ReadText(boxSeen, 2.0);
  EXPECT_TRUE(report.contains("danneggiati")) << report.toStdString();
  EXPECT_FALSE(report.contains("damaged")) << report.toStdString();
  client_->PressKey(kReturn);
  EXPECT_TRUE(client_->WaitUntilGone(box, 30000)) << "the box did not close with Enter";
  client_->RequestClose(window);
  ASSERT_TRUE(program.process.waitForFinished(10000));
  EXPECT_EQ(program.process.exitCode(), 0) << program.process.readAll().toStdString();
}

// A picture of one's own, worked through the context menu's shortcuts and
// the file dialogs, as a user who types paths does.
TEST_F(RealWindow, OwnPictureOpenedSavedAndExportedThroughTheMenu) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString photo = dir.filePath("Paesaggio.png");
  const QString broken = dir.filePath("rotta.png");
  ASSERT_TRUE(WritePhotoAndCutCopy(photo, broken));
  const QProcessEnvironment environment = EnvironmentIn(dir);
  ChildProcess program;
  uint32_t window = 0;
  QImage shot;
  if (!Launch(program, 1.0, &window, &shot, environment)) return;

  const auto throughDialog = [this, window](uint32_t key, const QString& title, const QString& path) {
    return OpenDialog(window, key, title) != 0 && ChoosePath(title, path);
  };
  // The window once it is `size` large and has not changed for a while
  // (a slow build may take its time to repaint), or as it is after 30 s.
  const auto settled = [this, window](QSize size) {
    QImage now = client_->Capture(window);
    QElapsedTimer clock;
    clock.start();
    for (int same = 0; same < 3 && clock.elapsed() < 30000;) {
      QThread::msleep(200);
      const QImage later = client_->Capture(window);
      same = later == now && later.size() == size ? same + 1 : 0;
      now = later;
    }
    return now;
  };

  // Opened: named in the title, the window grown to show the made canvas
  // whole, every control below it.
  ASSERT_TRUE(throughDialog('o', QStringLiteral("Apri immagine"), photo)) << "the open dialog did not close";
  EXPECT_EQ(client_->WaitForWindow(QStringLiteral("Ruota \u2014 Paesaggio.png"), 30000), window);
  const int side = MadeCanvasSize(QSize(300, 200)).width();
  const QSize grown(side + 24, side + 65);
  const QImage opened = settled(grown);
  opened.save(kScreenshotDir + "/e2e_window_open.png", "PNG");
  EXPECT_EQ(opened.size(), grown);
  const QRect canvas(kPictureBoxLeft + 2, kPictureBoxTop + 2, side, side);

  // A broken file: a box, and after OK the window as it was.
  ASSERT_TRUE(throughDialog('o', QStringLiteral("Apri immagine"), broken)) << "the open dialog did not close";
  const uint32_t box = KeyboardTo(QStringLiteral("Ruota"));
  ASSERT_NE(box, 0u) << "no message box for " << broken.toStdString();
  client_->Capture(box).save(kScreenshotDir + "/e2e_window_broken.png", "PNG");
  client_->PressKey(kReturn);
  EXPECT_TRUE(client_->WaitUntilGone(QStringLiteral("Ruota"), 30000)) << "the box did not close with Enter";
  EXPECT_EQ(client_->Title(window), QStringLiteral("Ruota \u2014 Paesaggio.png"));
  const QImage after = settled(grown);
  EXPECT_EQ(after.size(), opened.size());
  EXPECT_TRUE(after.copy(canvas) == opened.copy(canvas)) << "the canvas changed after a broken file";

  // The context menu, on a right click in the canvas, near its left edge so
  // that the menu lies within the window; 0 when none comes up.
  const auto openMenu = [this, window, canvas] {
    const std::vector<uint32_t> before = client_->MappedWindows();
    client_->Click(window, QPoint(canvas.left() + 30, canvas.center().y()), 3);
    uint32_t menu = 0;
    QElapsedTimer clock;
    clock.start();
    while (menu == 0 && clock.elapsed() < 10000) {
      QThread::msleep(100);
      for (const uint32_t mapped : client_->MappedWindows()) {
        if (std::find(before.begin(), before.end(), mapped) == before.end()) menu = mapped;
      }
    }
    QThread::msleep(300);  // its first paint
    return menu;
  };
  const uint32_t menu = openMenu();
  ASSERT_NE(menu, 0u) << "no menu came up";
  const QRect around = client_->Geometry(window).united(client_->Geometry(menu));
  const QImage menuShot = client_->CaptureScreen().copy(around);
  menuShot.save(kScreenshotDir + "/e2e_window_menu.png", "PNG");
  if (HasTextReader()) {
    const QString entries = ReadText(client_->Capture(menu), 3.0);
    for (const char* entry :
         {"Apri immagine", "Salva fotogramma", "Esporta rotazione", "Esporta giro completo", "Informazioni su Ruota"}) {
      EXPECT_TRUE(entries.contains(QString::fromUtf8(entry))) << entry << " not read in: " << entries.toStdString();
    }
  }
  client_->PressKey(kEscape);
  EXPECT_TRUE(client_->WaitUntilGone(menu, 10000));

  // The frame on show, and the whole sweep: the frame is what the screen
  // shows, and the sweep's 306 frames begin with it (the slider is at 1).
  const QString frameFile = dir.filePath("fotogramma.gif");
  const QString turnFile = dir.filePath("rotazione.gif");
  ASSERT_TRUE(throughDialog('s', QStringLiteral("Salva fotogramma"), frameFile));
  const DecodedGif frame = DecodeWithQt(WaitForFile(frameFile, 30000));
  ASSERT_TRUE(frame.ok && frame.frames.size() == 1) << frameFile.toStdString();
  EXPECT_EQ(MismatchesOnScreen(settled(grown).copy(canvas), frame.frames.front()), 0);
  ASSERT_TRUE(throughDialog('e', QStringLiteral("Esporta rotazione"), turnFile));
  const DecodedGif turn = DecodeWithQt(WaitForFile(turnFile, 60000));
  ASSERT_TRUE(turn.ok) << turnFile.toStdString();
  EXPECT_EQ(turn.frames.size(), 306u);
  EXPECT_TRUE(turn.frames.front() == frame.frames.front());
  EXPECT_EQ(turn.loopCount, -1);

  // The spin, from the menu's fourth entry: a whole turn anticlockwise,
  // every index from 1 to 255 once, each frame the sweep's of its index
  // (the sweep's last 255 frames are the indices 255 down to 1).
  const QString spinFile = dir.filePath("giro.gif");
  ASSERT_NE(openMenu(), 0u) << "no menu came up";
  for (int entry = 0; entry < 4; ++entry) client_->PressKey(kDown);
  client_->PressKey(kReturn);
  const QString spinTitle = QStringLiteral("Esporta giro completo");
  ASSERT_TRUE(KeyboardTo(spinTitle) != 0 && ChoosePath(spinTitle, spinFile));
  const DecodedGif spin = DecodeWithQt(WaitForFile(spinFile, 60000));
  ASSERT_TRUE(spin.ok) << spinFile.toStdString();
  EXPECT_EQ(spin.loopCount, -1);
  ASSERT_EQ(spin.frames.size(), 255u);
  if (turn.frames.size() == 306u) {
    int wrong = 0;
    for (size_t n = 0; n < 255; ++n) wrong += spin.frames[n] != turn.frames[305 - n];
    EXPECT_EQ(wrong, 0) << "frames of the spin that are not the sweep's of their index";
  }

  // The dialogs' folder is kept for the next time.
  EXPECT_EQ(QSettings(dir.filePath("config/ruota/ruota.conf"), QSettings::IniFormat).value("dialogs/folder").toString(),
            dir.path());
  client_->RequestClose(window);
  ASSERT_TRUE(program.process.waitForFinished(10000));
  EXPECT_EQ(program.process.exitCode(), 0) << program.process.readAll().toStdString();
}

struct ScreenCase {
  const char* name;
  QSize screen;
  bool scaled;  // the picture, so that the window fits
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

class LargePicture : public ::testing::TestWithParam<ScreenCase> {};

// The frame at angle index 1 that the files hold (turn_frames.h) of the
// picture file `path` turned at `size`, in the canvas's colours.
std::optional<QImage> FileFrame(const QString& path, int size) {
  TurnRequest request;
  request.source = path;
  request.size.longerSide = size;
  const LoadedTurn loaded = LoadTurn(request);
  if (loaded.failure) return std::nullopt;
  const TurnPictures& pictures = loaded.pictures;
  TurnFrames frames(*pictures.canvas, *pictures.source, pictures.origin);
  if (!frames.Draw(FrameAngle::Position(1))) return std::nullopt;
  const Picture& canvas = frames.Frame();
  QImage frame(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) frame.setPixel(x, y, 0xFF000000u | canvas.Colors()[canvas.Row(y)[x]]);
  }
  return frame;
}

TEST_P(LargePicture, OpensWholeOnTheScreen) {
  const ScreenCase& c = GetParam();
  XvfbServer server;
  QString error;
  if (!server.Start(c.screen.width(), c.screen.height(), &error)) {
    if (error == QStringLiteral("Xvfb is not installed")) GTEST_SKIP() << error.toStdString();
    FAIL() << error.toStdString();
  }
  XClient client(server.Display());
  ASSERT_TRUE(client.Connected());
  QTemporaryDir dir;
  const QString path = dir.filePath("large.png");
  ASSERT_TRUE(WritePhoto(path, 1000, 700));

  ChildProcess program;
  program.process.setProcessEnvironment(ProgramEnvironment(server.Display(), 1.0));
  program.process.start(kProgram, {path});
  ASSERT_TRUE(program.process.waitForStarted(5000));
  const uint32_t window = client.WaitForWindow(QStringLiteral("Ruota \u2014 large.png"), 60000);
  ASSERT_NE(window, 0u) << "no window came up: " << program.process.readAllStandardError().toStdString();

  // The size it was turned at: its own, or the one the line names.
  int size = 0;
  if (c.scaled) {
    // Among what Qt may say of its own, one line of the program's.
    const QByteArray start = ("ruota: " + path + ": scaled from 1000x700 to ").toLocal8Bit();
    QByteArray all, said;
    QElapsedTimer clock;
    clock.start();
    while (said.isEmpty() && clock.elapsed() < 30000) {
      program.process.waitForReadyRead(100);
      all += program.process.readAllStandardError();
      for (const QByteArray& line : all.split('\n')) {
        if (line.startsWith("ruota: ") && all.contains(line + '\n')) said = line;
      }
    }
    ASSERT_TRUE(said.startsWith(start) && said.endsWith(" to fit the screen")) << all.toStdString();
    const QList<QByteArray> drawn = said.mid(start.size()).split(' ').front().split('x');
    ASSERT_EQ(drawn.size(), 2) << said.toStdString();
    size = std::max(drawn[0].toInt(), drawn[1].toInt());
    EXPECT_LT(size, 1000);
  }
  const std::optional<QImage> expected = FileFrame(path, size);
  ASSERT_TRUE(expected);
  const int side = expected->width();
  EXPECT_EQ(
      side,
      MadeCanvasSize(c.scaled ? QSize(size, static_cast<int>(std::lround(size * 0.7))) : QSize(1000, 700)).width());

  QImage shot;
  Match match;
  QElapsedTimer clock;
  clock.start();
  do {
    QThread::msleep(100);
    shot = client.Capture(window);
    if (!shot.isNull()) match = FindFrame(shot, *expected, 1.0);
  } while (match.wrong != 0 && clock.elapsed() < 30000);
  EXPECT_EQ(match.wrong, 0) << "pixels of the first frame that differ at best, at (" << match.at.x() << ", "
                            << match.at.y() << ")";
  EXPECT_TRUE(QRect(QPoint(0, 0), c.screen).contains(client.Geometry(window)));
  EXPECT_EQ(shot.size(), QSize(side + 24, side + 65));
  if (!c.scaled) shot.save(kScreenshotDir + "/e2e_window_large.png", "PNG");
  if (HasTextReader()) {
    // Under the canvas the label keeps its place at the left, the button
    // its distance from the right side.
    const QPoint under(0, side + 65 - 265);
    const QPoint right(side + 24 - 224, 0);
    EXPECT_EQ(ReadText(shot.copy(Scaled(kLabelText.translated(under), 1.0)), 4.0),
              QStringLiteral("Rotazione immagini by Team Ruota"));
    EXPECT_EQ(ReadText(shot.copy(Scaled(kButton.translated(under + right), 1.0)), 4.0),
              QStringLiteral("Ruota da solo"));
  }
  client.RequestClose(window);
  ASSERT_TRUE(program.process.waitForFinished(10000));
  EXPECT_EQ(program.process.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, LargePicture,
                         ::testing::Values(ScreenCase{"that_holds_it", {1920, 1440}, false},
                                           ScreenCase{"too_small", {1024, 768}, true}),
                         [](const ::testing::TestParamInfo<ScreenCase>& row) { return std::string(row.param.name); });

// A picture so small that its made canvas would be a speck: the window keeps
// the design's size, and the canvas fills its box in the largest blocks of
// whole device pixels that fit there, centred to the device pixel.
class SmallPicture : public ::testing::TestWithParam<double> {};

TEST_P(SmallPicture, FillsTheBoxInWholeBlocks) {
  const double scale = GetParam();
  XvfbServer server;
  QString error;
  if (!server.Start(1024, 1024, &error)) {
    if (error == QStringLiteral("Xvfb is not installed")) GTEST_SKIP() << error.toStdString();
    FAIL() << error.toStdString();
  }
  XClient client(server.Display());
  ASSERT_TRUE(client.Connected());
  QTemporaryDir dir;
  const QString path = dir.filePath("small.png");
  ASSERT_TRUE(WritePhoto(path, 14, 25));
  const std::optional<QImage> frame = FileFrame(path, 0);
  ASSERT_TRUE(frame);
  constexpr int kRoom = 200;  // the design's box inside its frame, in units
  const int block = static_cast<int>(std::floor(kRoom * scale / frame->width()));
  ASSERT_GE(block, 2);
  const QImage expected = InBlocks(*frame, block);
  const auto at = [&](int corner) {
    return static_cast<int>(std::round(corner * scale) + std::floor((kRoom * scale - expected.width()) / 2));
  };
  const QPoint centred(at(kPictureBoxLeft + 2), at(kPictureBoxTop + 2));

  ChildProcess program;
  program.process.setProcessEnvironment(ProgramEnvironment(server.Display(), scale));
  program.process.start(kProgram, {path});
  ASSERT_TRUE(program.process.waitForStarted(5000));
  const uint32_t window = client.WaitForWindow(QStringLiteral("Ruota \u2014 small.png"), 60000);
  ASSERT_NE(window, 0u) << "no window came up: " << program.process.readAllStandardError().toStdString();
  QImage shot;
  int wrong = -1;
  QElapsedTimer clock;
  clock.start();
  do {
    QThread::msleep(100);
    shot = client.Capture(window);
    if (!shot.isNull()) wrong = Mismatches(shot, expected, centred);
  } while (wrong != 0 && clock.elapsed() < 30000);
  EXPECT_EQ(wrong, 0) << "pixels of the first frame in blocks of " << block << " that differ";
  EXPECT_EQ(shot.size(), QSize(224, 265) * scale);
  if (scale == 1.0) shot.save(kScreenshotDir + "/e2e_window_small.png", "PNG");
  client.RequestClose(window);
  ASSERT_TRUE(program.process.waitForFinished(10000));
  EXPECT_EQ(program.process.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, SmallPicture, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& row) {
                           return "scale_" + std::to_string(static_cast<int>(std::lround(row.param * 100)));
                         });

// The window `window` once the photo it shows has painted, at `scale`: the
// screenshot, and `part`, 200 x 200 device pixels from the middle of the
// picture box, which the photo covers at any angle (the controls take the
// window's last 65 units), with the colours seen there; more than 254 once
// the photo shows, or fewer after 30 s.
QImage ShownPhoto(XClient& client, uint32_t window, double scale, QImage& part, int& colours) {
  const int controls = static_cast<int>(std::lround(65 * scale));
  QImage shot;
  colours = 0;
  QElapsedTimer clock;
  clock.start();
  do {
    QThread::msleep(100);
    shot = client.Capture(window);
    if (shot.isNull()) continue;
    part = shot.copy(shot.width() / 2 - 100, (shot.height() - controls) / 2 - 100, 200, 200);
    QSet<QRgb> seen;
    for (int y = 0; y < part.height(); ++y) {
      for (int x = 0; x < part.width(); ++x) seen.insert(part.pixel(x, y) | 0xFF000000u);
    }
    colours = static_cast<int>(seen.size());
  } while (colours <= 254 && clock.elapsed() < 30000);
  return shot;
}

// A camera-sized photo on a screen at scale 2, larger than the screen: the
// window shows it at the screen's own pixels, every device pixel its own,
// not in 2 x 2 blocks, and in more colours than a palette holds.
TEST(PhotoAtScale2, ShowsTheScreensOwnPixelsInTrueColour) {
  XvfbServer server;
  QString error;
  if (!server.Start(2560, 1600, &error)) {
    if (error == QStringLiteral("Xvfb is not installed")) GTEST_SKIP() << error.toStdString();
    FAIL() << error.toStdString();
  }
  XClient client(server.Display());
  ASSERT_TRUE(client.Connected());
  QTemporaryDir dir;
  const QString path = dir.filePath("photo.png");
  ASSERT_TRUE(WriteManyColoursPhoto(path, 3000, 2000));

  ChildProcess program;
  program.process.setProcessEnvironment(ProgramEnvironment(server.Display(), 2.0));
  program.process.start(kProgram, {path});
  ASSERT_TRUE(program.process.waitForStarted(5000));
  const uint32_t window = client.WaitForWindow(QStringLiteral("Ruota \u2014 photo.png"), 60000);
  ASSERT_NE(window, 0u) << "no window came up: " << program.process.readAllStandardError().toStdString();

  QImage part;
  int colours = 0;
  const QImage shot = ShownPhoto(client, window, 2.0, part, colours);
  EXPECT_GT(colours, 254);
  const int even = DifferingNeighbours(part, 0), odd = DifferingNeighbours(part, 1);
  EXPECT_GT(std::min(even, odd) * 2, std::max(even, odd)) << even << " and " << odd << " differing neighbours";
  EXPECT_TRUE(QRect(0, 0, 2560, 1600).contains(client.Geometry(window)));
  shot.save(kScreenshotDir + "/e2e_window_photo_scale2.png", "PNG");
  client.RequestClose(window);
  ASSERT_TRUE(program.process.waitForFinished(10000));
  EXPECT_EQ(program.process.exitCode(), 0);
}

// A photo the screen holds at both scales: the window at 1.5 is three
// quarters as wide and as high as at 2, device pixel for device pixel,
// since the photo is drawn at the screen's own device pixels, 1.5 to a unit
// at 1.5 as 2 at 2 (not in the 2 x 2 blocks a palette picture takes at
// 1.5), and the controls beside it keep their units at both. The
// screenshots are e2e_window_photo_fits_scale1.5.png and ..._scale2.png.
TEST(PhotoAtScales, TakesDevicePixelsInTheRatioOfTheScales) {
  XvfbServer server;
  QString error;
  if (!server.Start(2560, 1600, &error)) {
    if (error == QStringLiteral("Xvfb is not installed")) GTEST_SKIP() << error.toStdString();
    FAIL() << error.toStdString();
  }
  XClient client(server.Display());
  ASSERT_TRUE(client.Connected());
  QTemporaryDir dir;
  const QString path = dir.filePath("photo.png");
  ASSERT_TRUE(WriteManyColoursPhoto(path, 480, 320));

  std::map<double, QSize> windows;
  for (const double scale : {1.5, 2.0}) {
    SCOPED_TRACE("at " + std::to_string(scale));
    ChildProcess program;
    program.process.setProcessEnvironment(ProgramEnvironment(server.Display(), scale));
    program.process.start(kProgram, {path});
    ASSERT_TRUE(program.process.waitForStarted(5000));
    const uint32_t window = client.WaitForWindow(QStringLiteral("Ruota \u2014 photo.png"), 60000);
    ASSERT_NE(window, 0u) << "no window came up: " << program.process.readAllStandardError().toStdString();
    QImage part;
    int colours = 0;
    const QImage shot = ShownPhoto(client, window, scale, part, colours);
    EXPECT_GT(colours, 254);
    // Whole: nothing of it was scaled to fit the screen.
    EXPECT_EQ(program.process.readAllStandardError(), QByteArray());
    windows[scale] = client.Geometry(window).size();
    EXPECT_EQ(shot.size(), windows[scale]);
    shot.save(kScreenshotDir + QStringLiteral("/e2e_window_photo_fits_scale%1.png").arg(scale), "PNG");
    client.RequestClose(window);
    ASSERT_TRUE(program.process.waitForFinished(10000));
    EXPECT_EQ(program.process.exitCode(), 0);
  }
  // Within a unit or two of rounding at each scale.
  const QSize& at15 = windows[1.5];
  const QSize& at2 = windows[2.0];
  EXPECT_LE(std::abs(4 * at15.width() - 3 * at2.width()), 18) << at15.width() << " and " << at2.width();
  EXPECT_LE(std::abs(4 * at15.height() - 3 * at2.height()), 18) << at15.height() << " and " << at2.height();
}

}  // namespace
