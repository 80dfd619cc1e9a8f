// The real program with the shipped pictures on a real X server (Xvfb, with
// no window manager, so the window's client area is the whole X window): a
// screenshot of its window must show, where Pictbox sits, the frame for the
// slider's starting position pixel for pixel in the canvas's colours. The
// screenshot is kept as e2e_window.png in the test's build directory.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "angle_tables.h"
#include "form_state.h"
#include "gif_loader.h"
#include "offset_tables.h"
#include "reference_remap.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);
const QString kProgramDir = QStringLiteral(RUOTA_PROGRAM_DIR);
const QString kScreenshot = QStringLiteral(RUOTA_SCREENSHOT);

// Pictbox's top-left corner: 120 x 60 twips at 15 twips a pixel. The
// picture lies inside the box's frame, at most this far in.
constexpr int kPictboxLeft = 8;
constexpr int kPictboxTop = 4;
constexpr int kMaxFrame = 4;

// A process that is ended, then killed, when the test lets go of it.
struct Child {
  QProcess process;
  ~Child() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
      process.kill();
      process.waitForFinished(3000);
    }
  }
};

QByteArray RunTool(const QString& tool, const QStringList& args) {
  QProcess process;
  process.start(tool, args);
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(1000);
    return {};
  }
  return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

// An X window dump: a header of big-endian 32-bit fields, the window's
// name, the colour map, then the pixels row by row.
std::optional<QImage> ParseXwd(const QByteArray& dump) {
  auto field = [&](int k) -> uint32_t {
    const auto* p = reinterpret_cast<const uint8_t*>(dump.constData()) + 4 * k;
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  };
  if (dump.size() < 100) return std::nullopt;
  const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5);
  const uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
  const uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), colors = field(19);
  if (format != 2 || bitsPerPixel != 32 || redMask != 0xFF0000 || greenMask != 0xFF00 || blueMask != 0xFF) {
    return std::nullopt;  // only the ZPixmap true-colour dumps Xvfb gives at depth 24
  }
  const qsizetype start = static_cast<qsizetype>(headerSize) + static_cast<qsizetype>(colors) * 12;
  if (dump.size() < start + static_cast<qsizetype>(bytesPerLine) * height) return std::nullopt;
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  for (uint32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(dump.constData()) + start + y * bytesPerLine;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + 4 * x;
      const uint32_t pixel = byteOrder == 0 ? uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]
                                            : uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
      image.setPixel(static_cast<int>(x), static_cast<int>(y), 0xFF000000u | (pixel & 0xFFFFFF));
    }
  }
  return image;
}

// The frame the window must show at the slider's starting position, in the
// canvas's colours, worked out by the turning core from the same pictures.
std::optional<QImage> ExpectedFirstFrame() {
  LoadResult canvas = LoadPicture((kProgramDir + "/rotate2.gif").toStdString());
  LoadResult source = LoadPicture((kProgramDir + "/rotate1.Gif").toStdString());
  if (!canvas.picture || !source.picture) return std::nullopt;
  FormState state;
  FillAngleTables(state);
  ComputeOffsetTables(state, static_cast<float>(source.picture->Width()), static_cast<float>(source.picture->Height()),
                      1);
  Picture& c = *canvas.picture;
  ReferenceRemap(state, c.Bits(), c.Stride(), c.Height(), source.picture->Bits(), source.picture->Stride(),
                 source.picture->Height());
  QImage frame(c.Width(), c.Height(), QImage::Format_RGB32);
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) frame.setPixel(x, y, 0xFF000000u | c.Colors()[c.Row(y)[x]]);
  }
  return frame;
}

int Mismatches(const QImage& shot, const QImage& frame, int left, int top) {
  if (left + frame.width() > shot.width() || top + frame.height() > shot.height()) return frame.width() * frame.height();
  int wrong = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) wrong += shot.pixel(left + x, top + y) != frame.pixel(x, y);
  }
  return wrong;
}

TEST(Window, ShowsTheFirstFrameOnScreen) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  const QString xwininfo = QStandardPaths::findExecutable("xwininfo");
  const QString xwd = QStandardPaths::findExecutable("xwd");
  ASSERT_FALSE(xwininfo.isEmpty() || xwd.isEmpty()) << "xwininfo and xwd are needed (scripts/packages-test.txt)";
  const std::optional<QImage> expected = ExpectedFirstFrame();
  ASSERT_TRUE(expected) << "the pictures next to " << kProgram.toStdString() << " do not load";

  // A server of our own on the first free display, which it names on its output.
  Child server;
  server.process.start(xvfb, {"-displayfd", "1", "-screen", "0", "640x480x24", "-dpi", "96", "-nolisten", "tcp"});
  ASSERT_TRUE(server.process.waitForStarted(5000));
  QByteArray number;
  QElapsedTimer clock;
  clock.start();
  while (!number.contains('\n') && clock.elapsed() < 15000 && server.process.state() == QProcess::Running) {
    server.process.waitForReadyRead(200);
    number += server.process.readAllStandardOutput();
  }
  ASSERT_TRUE(number.contains('\n')) << "Xvfb named no display: " << server.process.readAllStandardError().toStdString();
  const QString display = ":" + QString::fromLatin1(number.trimmed());

  Child program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* scaling : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"}) {
    env.remove(scaling);
  }
  env.insert("DISPLAY", display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
  env.insert("QT_FONT_DPI", "96");
  env.insert("RUOTA_TEST_CLOSE_MESSAGE_BOXES", "1");
  // In the sanitizer build: libxkbcommon-x11, which Qt's X11 side uses at
  // connection time, hands strndup a buffer shorter than the length it
  // passes, and AddressSanitizer's strndup wrapper reports that read.
  const QString asan = env.value("ASAN_OPTIONS");
  env.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "intercept_strndup=0");
  program.process.setProcessEnvironment(env);
  program.process.setProcessChannelMode(QProcess::MergedChannels);
  program.process.start(kProgram, {});
  ASSERT_TRUE(program.process.waitForStarted(5000));

  // Wait until the window is mapped.
  QString windowId;
  clock.restart();
  while (windowId.isEmpty() && clock.elapsed() < 60000 && program.process.state() == QProcess::Running) {
    const QString info = QString::fromLocal8Bit(RunTool(xwininfo, {"-display", display, "-name", "Ruota"}));
    const QRegularExpressionMatch id = QRegularExpression("Window id: (0x[0-9a-f]+)").match(info);
    if (id.hasMatch() && info.contains("Map State: IsViewable")) windowId = id.captured(1);
    else QThread::msleep(100);
  }
  ASSERT_FALSE(windowId.isEmpty()) << "no window came up: " << program.process.readAll().toStdString();

  // The first paint may come a moment after the map: look again until the
  // picture is there or the time is up.
  QImage shot;
  int best = -1;
  int bestLeft = 0;
  int bestTop = 0;
  clock.restart();
  while (best != 0 && clock.elapsed() < 30000) {
    const std::optional<QImage> image = ParseXwd(RunTool(xwd, {"-display", display, "-silent", "-id", windowId}));
    if (image) {
      shot = *image;
      for (int top = kPictboxTop; top <= kPictboxTop + kMaxFrame; ++top) {
        for (int left = kPictboxLeft; left <= kPictboxLeft + kMaxFrame; ++left) {
          const int wrong = Mismatches(shot, *expected, left, top);
          if (best < 0 || wrong < best) {
            best = wrong;
            bestLeft = left;
            bestTop = top;
          }
        }
      }
    }
    if (best != 0) QThread::msleep(200);
  }
  ASSERT_FALSE(shot.isNull()) << "xwd gave no readable dump of window " << windowId.toStdString();
  shot.save(kScreenshot, "PNG");
  EXPECT_EQ(best, 0) << "canvas pixels that differ from the expected frame, at best at (" << bestLeft << ", "
                     << bestTop << ") in the window; screenshot: " << kScreenshot.toStdString();
  EXPECT_EQ(program.process.state(), QProcess::Running) << program.process.readAll().toStdString();
  EXPECT_FALSE(program.process.readAll().contains("message: "));
}

}  // namespace
