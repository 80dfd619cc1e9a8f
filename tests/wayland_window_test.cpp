// The real program's window on Wayland, natively (Qt's wayland platform,
// Debian's qt6-wayland), under Weston's headless backend with a session bus
// of its own (wayland_session.h): the window maps with the title "Ruota"
// and the app id of the desktop entry, "ruota", as Weston's scene graph
// shows it; the screenshot shows the frame for the slider's starting
// position pixel for pixel; the slider, moved through its accessible value
// as a screen reader moves it (the headless backend takes no input), turns
// the picture to the frame for its new position; and the program ends
// without a word when the session ends it. Skipped where Weston cannot be
// had. The screenshot with the turned picture is kept in the test's build
// directory as wayland_window.png.

#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <optional>

#include "shipped_frame.h"
#include "wayland_session.h"
#include "x_session.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);
const QString kProgramDir = QStringLiteral(RUOTA_PROGRAM_DIR);
const QString kScreenshotDir = QStringLiteral(RUOTA_SCREENSHOT_DIR);

// The frame the turning core draws at `angle` from the program's own
// pictures, in the canvas's colours.
std::optional<QImage> ExpectedFrame(int angle) { return ShippedFrame(kProgramDir, angle); }

// `probe` again and again until it gives a value or `limitMs` has passed.
template <typename Probe>
auto Await(Probe probe, int limitMs) -> decltype(probe()) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    auto got = probe();
    if (got || clock.elapsed() > limitMs) return got;
    QThread::msleep(50);
  }
}

constexpr int kLimitMs = 30000;

TEST(WaylandWindow, MapsAsRuotaTurnsWithItsSliderAndEndsWithTheSession) {
  const QString missing = WestonSession::Missing();
  if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString() << ": no Wayland desktop to try the window on";
  const std::optional<QImage> first = ExpectedFrame(1);
  const std::optional<QImage> turned = ExpectedFrame(128);
  ASSERT_TRUE(first && turned) << "the pictures next to " << kProgram.toStdString() << " do not load";

  WestonSession session;
  QString error;
  ASSERT_TRUE(session.Start(1024, 768, &error)) << error.toStdString();
  AccessibleClient accessible(session.SessionBusAddress());
  ASSERT_TRUE(accessible.Connected()) << accessible.Error().toStdString();

  // The program under another file name, its pictures beside it: the app id
  // is the desktop entry's, not the file's.
  QTemporaryDir install;
  const QString copy = install.filePath("ruota-under-test");
  ASSERT_TRUE(QFile::copy(kProgram, copy));
  for (const char* picture : {"rotate2.gif", "rotate1.Gif"}) {
    ASSERT_TRUE(QFile::copy(kProgramDir + "/" + picture, install.filePath(picture)));
  }

  ChildProcess program;
  QProcessEnvironment environment = session.ClientEnvironment();
  environment.insert("QT_QPA_PLATFORM", "wayland");
  // Qt serves the accessibility bus only while a screen reader asks for it,
  // or with this.
  environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  program.process.setProcessEnvironment(environment);
  program.process.setWorkingDirectory(install.path());
  program.process.start(copy, {});
  ASSERT_TRUE(program.process.waitForStarted(10000));
  const qint64 pid = program.process.processId();
  const auto said = [&] { return QString::fromLocal8Bit(program.process.readAllStandardError()).toStdString(); };

  // Mapped: a view of a top-level window of the program in the scene.
  const std::optional<SceneWindow> window = Await(
      [&]() -> std::optional<SceneWindow> {
        for (const SceneWindow& w : TopLevelWindows(session.SceneGraph())) {
          if (w.pid == pid) return w;
        }
        return std::nullopt;
      },
      kLimitMs);
  ASSERT_TRUE(window) << session.SceneGraph().toStdString() << said();
  EXPECT_EQ(window->title.toStdString(), "Ruota");
  EXPECT_EQ(window->appId.toStdString(), "ruota");

  QImage shot;
  const auto shows = [&](const QImage& frame) {
    return Await(
        [&] {
          shot = session.Screenshot();
          return FindExactly(shot, frame, window->area);
        },
        kLimitMs);
  };
  const std::optional<QPoint> at = shows(*first);
  ASSERT_TRUE(at) << "the first frame is not on screen within " << window->area.width() << "x" << window->area.height()
                  << " at " << window->area.x() << "," << window->area.y() << said();

  // The slider, as the accessibility bus shows it: it registers once its
  // window is up.
  const auto application = Await([&] { return accessible.Application(QStringLiteral("Ruota")); }, kLimitMs);
  ASSERT_TRUE(application) << "the program is not on the accessibility bus" << said();
  // Its value is the angle in degrees: position K is K * 360 / 255.
  const auto slider = accessible.Find(*application, QStringLiteral("scroll bar"));
  ASSERT_TRUE(slider) << "no slider among its accessible objects";
  const auto degrees = [](int position) { return position * 360.0 / 255.0; };
  ASSERT_TRUE(accessible.Value(*slider));
  EXPECT_NEAR(*accessible.Value(*slider), degrees(1), 1e-9);

  // 180 degrees lies nearest to position 128 (180.7).
  ASSERT_TRUE(accessible.SetValue(*slider, 180.0));
  const std::optional<QPoint> turnedAt = shows(*turned);
  shot.save(kScreenshotDir + "/wayland_window.png");
  ASSERT_TRUE(turnedAt) << "the frame for 128 never came on screen" << said();
  EXPECT_EQ(*turnedAt, *at);
  ASSERT_TRUE(accessible.Value(*slider));
  EXPECT_NEAR(*accessible.Value(*slider), degrees(128), 1e-9);

  // The session's end: Weston has no one to close the window from (its
  // headless backend takes no input), so the program is ended as a session
  // ends what is left: it goes on that signal alone, saying nothing, and
  // its window leaves the scene.
  ASSERT_EQ(program.process.state(), QProcess::Running) << said();
  ::kill(static_cast<pid_t>(pid), SIGTERM);
  ASSERT_TRUE(program.process.waitForFinished(kLimitMs));
  EXPECT_EQ(program.process.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(program.process.exitCode(), SIGTERM);
  EXPECT_EQ(said(), "");
  EXPECT_TRUE(Await(
      [&] {
        for (const SceneWindow& w : TopLevelWindows(session.SceneGraph())) {
          if (w.pid == pid) return false;
        }
        return true;
      },
      kLimitMs));
  EXPECT_FALSE(session.Log().contains("error", Qt::CaseInsensitive)) << session.Log().toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  // QtDBus wants an application object.
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
