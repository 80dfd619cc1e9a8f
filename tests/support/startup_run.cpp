#include "startup_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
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
  static const QRegularExpression window(QStringLiteral(R"re(name="(.*)" role=\w+ .*obj=MainWindow\()re"));
  Seen seen;
  for (const QString& line : log.split('\n')) {
    if (!line.contains(QStringLiteral("qt.accessibility.cache: insert"))) continue;
    const QRegularExpressionMatch match = box.match(line);
    if (match.hasMatch()) seen.boxes << match.captured(1);
    if (line.contains(QStringLiteral("obj=MainWindow(")) && !line.contains(QStringLiteral("invisible"))) {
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

// The program under strace, known by the id that the shell before it wrote
// down: strace's own end waits for every process it follows, the program's
// own end does not.
class TracedProgram {
 public:
  explicit TracedProgram(QString pidPath) : pidPath_(std::move(pidPath)) {}
  TracedProgram(const TracedProgram&) = delete;
  TracedProgram& operator=(const TracedProgram&) = delete;
  ~TracedProgram() {
    if (handle_ >= 0) ::close(handle_);
  }

  // The id, 0 while the shell has not yet written it.
  pid_t Pid() {
    Open();
    return pid_;
  }

  // True once the program has ended, waiting up to `timeoutMs` for it.
  bool Ended(int timeoutMs = 0) {
    Open();
    if (handle_ < 0) return false;
    pollfd gone{handle_, POLLIN, 0};
    return ::poll(&gone, 1, timeoutMs) > 0;
  }

 private:
  void Open() {
    if (handle_ >= 0) return;
    QFile file(pidPath_);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray line = file.readAll();
    if (!line.endsWith('\n')) return;  // not all written yet
    pid_ = static_cast<pid_t>(line.trimmed().toInt());
    // The program is strace's child, so its id stays its own until strace
    // has taken its status.
    // (Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage.)
    if (pid_ > 0) handle_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  }

  const QString pidPath_;
  pid_t pid_ = 0;
  int handle_ = -1;
};

// Every process but `program` that strace `tracer` still follows, killed;
// their names. One that has ended already (a zombie, "State:\tZ") is not
// running, and strace takes its status by itself.
QStringList EndTraceesOf(qint64 tracer, pid_t program) {
  QStringList names;
  const QString tracerLine = QStringLiteral("TracerPid:\t%1").arg(tracer);
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isPid = false;
    const pid_t pid = static_cast<pid_t>(entry.toInt(&isPid));
    if (!isPid || pid == program) continue;
    QFile status("/proc/" + entry + "/status");
    if (!status.open(QIODevice::ReadOnly)) continue;
    const QStringList lines = QString::fromLatin1(status.readAll()).split('\n');
    if (!lines.contains(tracerLine) || lines.filter(QRegularExpression("^State:\\tZ")).size() > 0) continue;
    names << QStringLiteral("%1 (%2)").arg(lines.value(0).section('\t', 1), entry);
    ::kill(pid, SIGKILL);
  }
  return names;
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
  TracedProgram traced(pidPath);
  // Whether the program has ended: under strace, itself, whatever strace
  // still follows.
  const auto ended = [&](int timeoutMs) {
    return options.traced ? traced.Ended(timeoutMs) || process.state() == QProcess::NotRunning
                          : process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
  };

  QElapsedTimer clock;
  clock.start();
  int closed = 0;
  while (!ended(0) && clock.elapsed() < options.limitMs) {
    process.waitForFinished(50);
    run.errors += QString::fromLocal8Bit(process.readAllStandardError());
    const Seen seen = Read(run.errors);
    if (seen.shown) {
      run.shown = true;
      QThread::msleep(static_cast<unsigned long>(options.aliveMs));
      run.aliveAfter = !ended(0);
      break;
    }
    if (seen.boxes.size() > closed) {
      if (const uint32_t box = BoxWindow(client)) {
        client.RequestClose(box);
        ++closed;
      }
    }
  }
  const bool byItself = ended(0);
  if (!byItself) {
    const pid_t pid = options.traced ? traced.Pid() : 0;
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      if (!ended(5000)) ::kill(pid, SIGKILL);
    } else {
      process.terminate();
      if (!ended(5000)) process.kill();
    }
    ended(5000);
  }
  if (options.traced && process.state() != QProcess::NotRunning && !process.waitForFinished(0)) {
    // The program has ended and strace still follows what it started; strace
    // then ends with the program's own status.
    run.leftBehind = EndTraceesOf(process.processId(), traced.Pid());
  }
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
  if (byItself) {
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
