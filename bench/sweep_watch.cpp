// The sweep as a person sees it, measured from outside the real program on
// an Xvfb server of its own (bench/measure_sweep.sh runs it):
//
//   ruota_sweep_watch PROGRAM [SWEEPS] [CLOSES] [SIDE]
//
// SWEEPS times (default 5) the program is started, "Ruota da solo" clicked
// and the window captured every 10 ms until it stands still: the sweep's
// wall time (click to last change seen), the distinct frames seen, and the
// program's CPU time over that wall time (user and system, all its threads,
// from /proc), once paced and once with RUOTA_SWEEP_PACE=none. Then Esc in
// the middle of a paced sweep: how long after the key the window still
// changed. Then CLOSES times (default 20) the window manager's close at a
// different moment of a sweep: the exit status and the time from the close
// to the program's end. One line per run, then the medians and extremes.
//
// With SIDE, the program turns a picture of one's own SIDE pixels wide and
// 3/4 of that high (the tests' photo: a sky, a sun, a hill, a flag), given
// on its command line, on a screen of 2560 x 1600 that holds its window at
// its own size; only a band of 8 rows across the canvas's middle is
// captured then, so that the captures of a large window cost the X server
// little beside the program's own frames.

#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "photo.h"
#include "x_session.h"

namespace {

constexpr uint32_t kEscape = 0xff1b;
// The button's centre at 96 dpi, from the window's right and bottom edges:
// under a canvas wider than the design's the button keeps its distance from
// the right edge, and the shipped pair's window (224 wide) has it at 163.
constexpr int kButtonFromRight = 61;
constexpr int kButtonFromBottom = 16;

// The program's CPU time so far, user and system, in milliseconds.
double CpuMs(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  // Fields after the command name, which is in parentheses and may hold spaces.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  const double ticks = fields[11].toDouble() + fields[12].toDouble();  // utime, stime
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

size_t HashOf(const QImage& image) {
  return qHash(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
}

struct Session {
  XvfbServer server;
  std::unique_ptr<XClient> client;
  QString program;
  QString picture;  // a picture of one's own to turn, or empty for the shipped pair
  QRect watched;    // the part of the window captured; empty for the whole
  QPoint button;    // the centre of "Ruota da solo" in the window

  // Starts the program; its window once it has painted, or 0.
  uint32_t Launch(ChildProcess& child, bool paced) {
    QProcessEnvironment env = ProgramEnvironment(server.Display(), 1.0);
    if (!paced) env.insert("RUOTA_SWEEP_PACE", "none");
    child.process.setProcessEnvironment(env);
    child.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.process.start(program, picture.isEmpty() ? QStringList{} : QStringList{picture});
    if (!child.process.waitForStarted(5000)) return 0;
    const QString title =
        picture.isEmpty() ? QStringLiteral("Ruota") : QStringLiteral("Ruota \u2014 ") + QFileInfo(picture).fileName();
    const uint32_t window = client->WaitForWindow(title, 30000);
    QThread::msleep(picture.isEmpty() ? 300 : 1500);  // the first paint and the rest of the start-up
    const QSize size = client->Geometry(window).size();
    button = QPoint(size.width() - kButtonFromRight, size.height() - kButtonFromBottom);
    if (!picture.isEmpty()) watched = QRect(0, (size.height() - 65) / 2, size.width(), 8);
    return window;
  }

  QImage Capture(uint32_t window) const {
    return watched.isEmpty() ? client->Capture(window) : client->Capture(window, watched);
  }
};

struct Sweep {
  double wallMs = 0;
  int frames = 0;
  double cpuShare = 0;
};

// A click, then captures every 10 ms until nothing has changed for 1.5 s.
Sweep WatchSweep(Session& session, bool paced) {
  ChildProcess child;
  const uint32_t window = session.Launch(child, paced);
  if (window == 0) return {};
  QImage last = session.Capture(window);
  const double cpuBefore = CpuMs(child.process.processId());
  QElapsedTimer clock;
  session.client->Click(window, session.button);
  clock.start();
  QSet<size_t> frames;
  qint64 lastChangeNs = -1;
  double cpuAtLastChange = cpuBefore;
  while (clock.elapsed() < 60000 && (lastChangeNs < 0 || clock.nsecsElapsed() - lastChangeNs < 1'500'000'000)) {
    QThread::msleep(10);
    const QImage now = session.Capture(window);
    if (now.isNull()) break;
    if (now != last) {
      lastChangeNs = clock.nsecsElapsed();
      cpuAtLastChange = CpuMs(child.process.processId());
      frames.insert(HashOf(now));
    }
    last = now;
  }
  Sweep sweep;
  sweep.wallMs = static_cast<double>(lastChangeNs) / 1e6;
  sweep.frames = static_cast<int>(frames.size());
  sweep.cpuShare = (cpuAtLastChange - cpuBefore) / sweep.wallMs;
  session.client->RequestClose(window);
  child.process.waitForFinished(5000);
  return sweep;
}

// Esc a second into a paced sweep: the last change seen after it, in ms.
double EscToStill(Session& session) {
  ChildProcess child;
  const uint32_t window = session.Launch(child, true);
  if (window == 0) return -1;
  session.client->Click(window, session.button);
  QThread::msleep(1000);
  QImage last = session.Capture(window);
  QElapsedTimer clock;
  session.client->PressKey(kEscape);
  clock.start();
  double lastChangeMs = 0;
  while (clock.elapsed() < 1000) {
    QThread::msleep(2);
    const QImage now = session.Capture(window);
    if (now != last) lastChangeMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    last = now;
  }
  session.client->RequestClose(window);
  child.process.waitForFinished(5000);
  return lastChangeMs;
}

struct Close {
  int status = -1;
  double ms = -1;
};

Close CloseMidSweep(Session& session, int afterMs) {
  ChildProcess child;
  const uint32_t window = session.Launch(child, true);
  if (window == 0) return {};
  session.client->Click(window, session.button);
  QThread::msleep(static_cast<unsigned long>(afterMs));
  QElapsedTimer clock;
  clock.start();
  session.client->RequestClose(window);
  Close close;
  if (child.process.waitForFinished(10000)) {
    close.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    close.status = child.process.exitStatus() == QProcess::NormalExit ? child.process.exitCode() : -1;
  }
  return close;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Summary(const char* name, const std::vector<double>& values) {
  if (values.empty()) return;
  std::printf("%-28s median %9.2f   min %9.2f   max %9.2f   (%zu runs)\n", name, Median(values),
              *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()),
              values.size());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ruota_sweep_watch PROGRAM [SWEEPS] [CLOSES] [SIDE]\n");
    return 2;
  }
  const int sweeps = argc > 2 ? std::atoi(argv[2]) : 5;
  const int closes = argc > 3 ? std::atoi(argv[3]) : 20;
  const int side = argc > 4 ? std::atoi(argv[4]) : 0;
  Session session;
  session.program = QString::fromLocal8Bit(argv[1]);
  QTemporaryDir scratch;
  if (side > 0) {
    session.picture = scratch.filePath(QStringLiteral("photo-%1.png").arg(side));
    if (!WritePhoto(session.picture, side, side * 3 / 4)) {
      std::fprintf(stderr, "ruota_sweep_watch: cannot write %s\n", qPrintable(session.picture));
      return 1;
    }
  }
  QString error;
  if (!session.server.Start(side > 0 ? 2560 : 1024, side > 0 ? 1600 : 768, &error)) {
    std::fprintf(stderr, "ruota_sweep_watch: %s\n", qPrintable(error));
    return 1;
  }
  session.client = std::make_unique<XClient>(session.server.Display());

  for (const bool paced : {true, false}) {
    std::vector<double> wall, frames, share;
    for (int run = 0; run < sweeps; ++run) {
      const Sweep sweep = WatchSweep(session, paced);
      std::printf("sweep pace=%s wall_ms=%.1f frames=%d cpu_share=%.3f\n", paced ? "display" : "none", sweep.wallMs,
                  sweep.frames, sweep.cpuShare);
      std::fflush(stdout);
      wall.push_back(sweep.wallMs);
      frames.push_back(sweep.frames);
      share.push_back(sweep.cpuShare * 100);
    }
    const char* pace = paced ? "paced" : "unpaced";
    Summary(qPrintable(QStringLiteral("%1 sweep wall ms").arg(pace)), wall);
    Summary(qPrintable(QStringLiteral("%1 frames seen").arg(pace)), frames);
    Summary(qPrintable(QStringLiteral("%1 CPU % of a core").arg(pace)), share);
  }

  const double still = EscToStill(session);
  std::printf("esc last_change_after_ms=%.1f\n", still);

  std::vector<double> closeMs;
  int nonZero = 0;
  for (int run = 0; run < closes; ++run) {
    const int afterMs = 100 + run * 4900 / std::max(1, closes - 1);  // over the whole sweep
    const Close close = CloseMidSweep(session, afterMs);
    std::printf("close after_ms=%d status=%d exit_ms=%.1f\n", afterMs, close.status, close.ms);
    std::fflush(stdout);
    nonZero += close.status != 0;
    closeMs.push_back(close.ms);
  }
  Summary("close to exit ms", closeMs);
  std::printf("closes with a status other than 0: %d of %d\n", nonZero, closes);
  return 0;
}
