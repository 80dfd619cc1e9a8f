// The real program started in a scratch directory, with its pictures put in
// place, left out or spoilt. Every message box closes itself under
// RUOTA_TEST_CLOSE_MESSAGE_BOXES after writing "message: <text>" on standard
// error. A debug category of Qt's own names every widget that comes on
// screen (qt.accessibility.cache), which tells whether the window was shown.
// Every run goes through strace, which lists each file the program touches.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/types.h>

#include "gif_writer.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);
const QString kAssets = QStringLiteral(RUOTA_ASSETS_DIR);

QByteArray Shipped(const QString& name) {
  QFile file(kAssets + "/" + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Gif(int width, int height) {
  const std::vector<uint8_t> bytes = EncodeGif(
      SimpleGif(width, height, std::vector<uint8_t>(static_cast<size_t>(width * height), 2), {0xFFFFFF, 0, 0xFF0000}));
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

struct File {
  QString name;
  QByteArray bytes;
};

struct ProgramRun {
  int exitCode = -1;
  bool crashed = false;
  bool stillRunning = false;  // alive when the test ended it
  QString stderrText;
  QStringList trace;  // strace's lines, one per call on a file
};

class ScratchInstall {
 public:
  // The program with `files` beside it. The working directory is another
  // directory that holds both shipped pictures, where the program must not look.
  explicit ScratchInstall(const std::vector<File>& files) {
    programDir_ = root_.path() + "/program";
    workDir_ = root_.path() + "/elsewhere";
    QDir().mkpath(programDir_);
    QDir().mkpath(workDir_);
    QFile::copy(kProgram, programDir_ + "/ruota");
    for (const File& file : files) Write(programDir_ + "/" + file.name, file.bytes);
    Write(workDir_ + "/rotate2.gif", Shipped("rotate2.gif"));
    Write(workDir_ + "/rotate1.Gif", Shipped("rotate1.Gif"));
  }

  bool Ready() const { return root_.isValid() && QFile::exists(programDir_ + "/ruota"); }

  // Runs the program until it ends or, once its window is on screen, for
  // `aliveMs` more and then ends it. Nothing waits longer than `limitMs`.
  ProgramRun Start(int aliveMs = 0, int limitMs = 60000) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("RUOTA_TEST_CLOSE_MESSAGE_BOXES", "1");
    env.insert("QT_LOGGING_RULES", "qt.accessibility.cache.debug=true");
    // In the sanitizer build: the leak check cannot run under strace and
    // would end the program with its own status, hiding the program's.
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "detect_leaks=0");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workDir_);
    // strace lets its tracees go on when it is ended itself, so the test
    // ends the program by its own id, which a shell writes down before it
    // becomes the program.
    const QString tracePath = root_.path() + "/trace.txt";
    const QString pidPath = root_.path() + "/pid.txt";
    process.start(QStandardPaths::findExecutable("strace"),
                  {"-f", "-qq", "-e", "trace=%file", "-o", tracePath, "/bin/sh", "-c",
                   "echo $$ > \"$0\" && exec \"$1\"", pidPath, programDir_ + "/ruota"});
    ProgramRun run;
    if (!process.waitForStarted(5000)) return run;

    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning && clock.elapsed() < limitMs) {
      process.waitForFinished(100);
      run.stderrText += QString::fromLocal8Bit(process.readAllStandardError());
      if (aliveMs > 0 && WindowShown(run.stderrText)) {
        QThread::msleep(static_cast<unsigned long>(aliveMs));
        run.stillRunning = process.state() == QProcess::Running;
        break;
      }
    }
    if (process.state() != QProcess::NotRunning) {
      QFile pidFile(pidPath);
      const pid_t pid = pidFile.open(QIODevice::ReadOnly) ? static_cast<pid_t>(pidFile.readAll().trimmed().toInt()) : 0;
      if (pid > 0) ::kill(pid, SIGTERM);
      if (!process.waitForFinished(5000) && pid > 0) ::kill(pid, SIGKILL);
      if (!process.waitForFinished(5000)) process.kill();
      process.waitForFinished(5000);
    } else {
      run.exitCode = process.exitCode();
      run.crashed = process.exitStatus() == QProcess::CrashExit;
    }
    run.stderrText += QString::fromLocal8Bit(process.readAllStandardError());
    QFile trace(tracePath);
    if (trace.open(QIODevice::ReadOnly)) run.trace = QString::fromLocal8Bit(trace.readAll()).split('\n');
    return run;
  }

  // Qt logs the accessible face of each widget it comes to know, with the
  // widget's class and name and its title; one that is not flagged invisible
  // is on screen. The message box has the same title but another role.
  static bool WindowShown(const QString& log) {
    for (const QString& line : log.split('\n')) {
      if (!line.contains("qt.accessibility.cache: insert") || line.contains("invisible")) continue;
      if (line.contains("Form1") || (line.contains("name=\"Ruota\"") && !line.contains("role=AlertMessage"))) {
        return true;
      }
    }
    return false;
  }

 private:
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  }

  QTemporaryDir root_;
  QString programDir_;
  QString workDir_;
};

QStringList TraceLinesNaming(const ProgramRun& run, const QString& name) {
  QStringList lines;
  for (const QString& line : run.trace) {
    if (line.contains("/" + name + "\"")) lines << line;
  }
  return lines;
}

bool OpensForWriting(const QString& line) {
  return line.contains("O_WRONLY") || line.contains("O_RDWR") || line.contains("O_CREAT") || line.contains("O_TRUNC");
}

void ExpectPicturesNeverWritten(const ProgramRun& run) {
  for (const QString& name : {QStringLiteral("rotate2.gif"), QStringLiteral("rotate1.Gif")}) {
    for (const QString& line : TraceLinesNaming(run, name)) {
      EXPECT_FALSE(OpensForWriting(line)) << line.toStdString();
    }
  }
}

struct FailureCase {
  const char* label;
  std::vector<File> files;
  QString report;         // the report's text, or its head up to the reason
  bool wholeReport;       // the report is exactly `report`
  bool sourceNeverTried;  // a canvas that fails stops before the source
  QString mentions = {};  // the reason names this, e.g. the limit that was passed
};

std::vector<FailureCase> FailureCases() {
  const QByteArray canvas = Shipped("rotate2.gif");
  const QByteArray source = Shipped("rotate1.Gif");
  return {
      {"canvas missing", {{"rotate1.Gif", source}}, "rotate2.gif: file not found", true, true},
      {"canvas not a GIF", {{"rotate2.gif", "just some text\n"}, {"rotate1.Gif", source}},
       "rotate2.gif: not a GIF file", true, true},
      {"source missing", {{"rotate2.gif", canvas}}, "rotate1.Gif: file not found", true, false},
      {"source only as rotate1.gif", {{"rotate2.gif", canvas}, {"rotate1.gif", source}},
       "rotate1.Gif: file not found", true, false},
      {"source cut short", {{"rotate2.gif", canvas}, {"rotate1.Gif", source.left(source.size() / 2)}},
       "rotate1.Gif: ", false, false},
      {"source wider than the tables", {{"rotate2.gif", canvas}, {"rotate1.Gif", Gif(300, 20)}},
       "rotate1.Gif: ", false, false, "256"},
  };
}

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.label; }

class StartupFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(StartupFailure, ReportsTheFileAndEndsWithoutShowingTheWindow) {
  const FailureCase& c = GetParam();
  ASSERT_FALSE(QStandardPaths::findExecutable("strace").isEmpty()) << "strace is needed (scripts/packages-test.txt)";
  ScratchInstall install(c.files);
  ASSERT_TRUE(install.Ready());
  const ProgramRun run = install.Start();
  const std::string log = run.stderrText.toStdString();

  EXPECT_FALSE(run.crashed) << log;
  EXPECT_NE(run.exitCode, 0) << log;
  EXPECT_FALSE(ScratchInstall::WindowShown(run.stderrText)) << log;

  // The report is a message box and the same text on standard error.
  QString boxText;
  QString plainText;
  for (const QString& line : run.stderrText.split('\n')) {
    if (line.startsWith("message: ")) boxText = line.mid(9);
    else if (line.startsWith(c.report.left(12))) plainText = line;
  }
  if (c.wholeReport) {
    EXPECT_EQ(boxText.toStdString(), c.report.toStdString()) << log;
  } else {
    EXPECT_TRUE(boxText.startsWith(c.report) && boxText.size() > c.report.size()) << log;
  }
  EXPECT_TRUE(boxText.contains(c.mentions)) << log;
  EXPECT_EQ(plainText.toStdString(), boxText.toStdString()) << log;

  ASSERT_FALSE(TraceLinesNaming(run, "rotate2.gif").isEmpty()) << "strace saw nothing: " << log;
  if (c.sourceNeverTried) {
    EXPECT_EQ(TraceLinesNaming(run, "rotate1.Gif").join('\n').toStdString(), "");
  }
  ExpectPicturesNeverWritten(run);
}

INSTANTIATE_TEST_SUITE_P(Pictures, StartupFailure, testing::ValuesIn(FailureCases()),
                         [](const testing::TestParamInfo<FailureCase>& row) {
                           std::string name;
                           for (const char* p = row.param.label; *p != '\0'; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

TEST(Startup, WithBothPicturesShowsTheWindowAndRuns) {
  ASSERT_FALSE(QStandardPaths::findExecutable("strace").isEmpty()) << "strace is needed (scripts/packages-test.txt)";
  ScratchInstall install({{"rotate2.gif", Shipped("rotate2.gif")}, {"rotate1.Gif", Shipped("rotate1.Gif")}});
  ASSERT_TRUE(install.Ready());
  const ProgramRun run = install.Start(1500);
  const std::string log = run.stderrText.toStdString();
  EXPECT_TRUE(ScratchInstall::WindowShown(run.stderrText)) << log;
  EXPECT_TRUE(run.stillRunning) << log;
  EXPECT_FALSE(run.stderrText.contains("message: ")) << log;
  // Both pictures come from the program's directory, canvas first.
  const QStringList canvas = TraceLinesNaming(run, "rotate2.gif");
  const QStringList source = TraceLinesNaming(run, "rotate1.Gif");
  ASSERT_FALSE(canvas.isEmpty());
  ASSERT_FALSE(source.isEmpty());
  EXPECT_TRUE(canvas.first().contains("/program/rotate2.gif")) << canvas.first().toStdString();
  EXPECT_TRUE(source.first().contains("/program/rotate1.Gif")) << source.first().toStdString();
  EXPECT_LT(run.trace.indexOf(canvas.first()), run.trace.indexOf(source.first()));
  ExpectPicturesNeverWritten(run);
}

}  // namespace
