#include "startup_run.h"

#include <signal.h>
#include <sys/types.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "x_session.h"

namespace {

// The server every run of this test process shares, started at the first.
XvfbServer* Server(QString* error) {
  static XvfbServer server;
  static QString failure;
  static const bool started = server.Start(1024, 768, &failure);
  *error = failure;
  return started ? &server : nullptr;
}

// What the log says came on screen so far: each box's text, and the window.
struct Seen {
  QStringList boxes;
  bool shown = false;
  QString title;
};

Seen Read(const QString& log) {
  static const QRegularExpression box(
      QStringLiteral(R"re(name="(.*)" role=StaticText obj=QLabel\(0x[0-9a-f]+, name = "qt_msgbox_label"\))re"));
  // The window's accessible name is its title.
  static const QRegularExpression window(QStringLiteral(R"re(name="(.*)" role=\w+ .*obj=Form1\()re"));
  Seen seen;
  for (const QString& line : log.split('\n')) {
    if (!line.contains(QStringLiteral("qt.accessibility.cache: insert"))) continue;
    const QRegularExpressionMatch match = box.match(line);
    if (match.hasMatch()) seen.boxes << match.captured(1);
    if (line.contains(QStringLiteral("obj=Form1(")) && !line.contains(QStringLiteral("invisible"))) {
      seen.shown = true;
      seen.title = window.match(line).captured(1);
    }
  }
  return seen;
}

// The mapped window titled as the application, while the window itself is
// not yet shown: the box.
uint32_t BoxWindow(XClient& client) {
  for (const uint32_t window : client.MappedWindows()) {
    if (client.Title(window) == QStringLiteral("Ruota")) return window;
  }
  return 0;
}

}  // namespace

StartupRun RunStartup(const QString& program, const StartupOptions& options) {
  StartupRun run;
  XvfbServer* server = Server(&run.setUpError);
  if (server == nullptr) return run;
  XClient client(server->Display());
  if (!client.Connected()) {
    run.setUpError = QStringLiteral("no connection to ") + server->Display();
    return run;
  }

  QProcessEnvironment env = ProgramEnvironment(server->Display(), 1.0);
  env.insert("QT_LOGGING_RULES", "qt.accessibility.cache.debug=true");
  QTemporaryDir scratch;
  const QString tracePath = scratch.filePath("trace.txt");
  const QString pidPath = scratch.filePath("pid.txt");
  QProcess process;
  process.setWorkingDirectory(options.workDir);
  if (options.traced) {
    // The leak check cannot run under strace and would end the program
    // with its own status, hiding the program's.
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "detect_leaks=0");
    process.setProcessEnvironment(env);
    // strace lets its tracees go on when it is ended itself, so the program
    // is ended by its own id, which a shell writes down before it becomes
    // the program.
    process.start(QStandardPaths::findExecutable("strace"),
                  QStringList{"-f", "-qq", "-e", "trace=%file", "-o", tracePath, "/bin/sh", "-c",
                              "echo $$ > \"$0\" && exec \"$@\"", pidPath, program} +
                      options.arguments);
  } else {
    process.setProcessEnvironment(env);
    process.start(program, options.arguments);
  }
  if (!process.waitForStarted(10000)) return run;
  run.started = true;

  QElapsedTimer clock;
  clock.start();
  int closed = 0;
  while (process.state() != QProcess::NotRunning && clock.elapsed() < options.limitMs) {
    process.waitForFinished(50);
    run.errors += QString::fromLocal8Bit(process.readAllStandardError());
    const Seen seen = Read(run.errors);
    if (seen.shown) {
      run.shown = true;
      QThread::msleep(static_cast<unsigned long>(options.aliveMs));
      run.aliveAfter = process.state() == QProcess::Running;
      break;
    }
    if (seen.boxes.size() > closed) {
      if (const uint32_t box = BoxWindow(client)) {
        client.RequestClose(box);
        ++closed;
      }
    }
  }
  if (process.state() != QProcess::NotRunning) {
    QFile pidFile(pidPath);
    const bool named = options.traced && pidFile.open(QIODevice::ReadOnly);
    const pid_t pid = named ? static_cast<pid_t>(pidFile.readAll().trimmed().toInt()) : 0;
    if (pid > 0) ::kill(pid, SIGTERM);
    else process.terminate();
    if (!process.waitForFinished(5000) && pid > 0) ::kill(pid, SIGKILL);
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished(5000);
  } else {
    run.exited = true;
    run.exitCode = process.exitCode();
    run.crashed = process.exitStatus() == QProcess::CrashExit;
  }
  run.errors += QString::fromLocal8Bit(process.readAllStandardError());
  const Seen seen = Read(run.errors);
  run.boxes = seen.boxes;
  run.shown = run.shown || seen.shown;
  run.title = seen.title;
  QFile trace(tracePath);
  if (trace.open(QIODevice::ReadOnly)) run.trace = QString::fromLocal8Bit(trace.readAll()).split('\n');
  return run;
}

QStringList TraceLinesNaming(const StartupRun& run, const QString& name) {
  QStringList lines;
  for (const QString& line : run.trace) {
    if (line.contains("/" + name + "\"")) lines << line;
  }
  return lines;
}
