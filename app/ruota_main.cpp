#include "ruota_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QtGlobal>
#include <QStringList>

#include "command_line.h"
#include "display_check.h"
#include "error_report.h"
#include "form1.h"
#include "program_dir.h"
#include "startup.h"
#include "sweep_positions.h"
#include "turn_file.h"
#include "turn_pictures.h"
#include "version.h"

namespace {

// What the user reads as the program's name, and the window's title.
constexpr const char* kName = "ruota";
const QString kTitle = QStringLiteral("Ruota");

void Say(FILE* stream, const QString& text) {
  std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
  std::fflush(stream);
}

// Standard output flushed as coreutils end (their close-stdout habit): a
// write that failed on the way, to a full disk or a closed pipe, is reported
// with the system's reason, and the status is 1.
int EndOutput() {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  const int error = errno;
  Complain(error == 0 ? QStringLiteral("write error")
                      : QStringLiteral("write error: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
  return 1;
}

int UsageError(const QString& text) {
  Complain(text);
  Say(stderr, QStringLiteral("Try 'ruota --help' for more information."));
  return 2;
}

int NoDisplay() {
  Complain(QStringLiteral("cannot open the window: no display; --export works without one"));
  return 1;
}

// An export says in its own one line what went wrong; what Qt's readers
// say while a picture is read the reading keeps (reader_damage.h), and of
// the rest only Qt's critical and fatal messages pass.
void QuietReaders(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  qt_message_output(type, context, text);
}

int Export(const CommandLine& line) {
  qInstallMessageHandler(QuietReaders);
  TurnPictures pictures;
  QString error;
  QStringList notes;
  if (!LoadTurnPictures(line, ProgramDirectory(), pictures, error, notes)) {
    Complain(error);
    return 1;
  }
  for (const QString& note : notes) Complain(note);
  TurnExport job = ExportOf(*pictures.canvas, *pictures.source, pictures.origin);
  job.output = line.output;
  job.format = line.format;
  if (line.sweep) {
    const auto sweep = SweepPositions();
    job.positions.assign(sweep.begin(), sweep.end());
  } else {
    job.positions = {static_cast<int16_t>(line.angle)};
  }
  job.delayCentiseconds = line.delayCentiseconds;
  const TurnFileOutcome outcome = WriteTurnFile(job, pictures.origin);
  if (!outcome.written) {
    Complain(outcome.error);
    return 1;
  }
  return 0;
}

int Window(int argc, char** argv, const CommandLine& line) {
  if (!DisplayAvailable()) return NoDisplay();
  QApplication application(argc, argv);
  QApplication::setApplicationName(kTitle);
  TurnPictures pictures;
  QString error;
  QStringList notes;
  if (!LoadTurnPictures(line, ProgramDirectory(), pictures, error, notes)) {
    ShowErrorReport(QStringLiteral("ruota: ") + error);
    return 1;
  }
  for (const QString& note : notes) Complain(note);
  const QString name = QFileInfo(line.source.isEmpty() ? pictures.origin.sourcePath : line.source).fileName();
  return RunProgramWith(ProgramDirectory(), std::move(pictures), Form1::TitleFor(name), line.angle);
}

int Run(int argc, char** argv) {
  if (argc <= 1) {
    // No arguments: the window with the shipped pictures, as it always was.
    if (!DisplayAvailable()) return NoDisplay();
    QApplication application(argc, argv);
    QApplication::setApplicationName(kTitle);
    return RunProgram(ProgramDirectory());
  }
  QStringList arguments;
  for (int n = 0; n < argc; ++n) arguments << QString::fromLocal8Bit(argv[n]);
  const CommandLine line = ParseCommandLine(arguments);
  switch (line.mode) {
    case CommandLine::Mode::UsageError:
      return UsageError(line.error);
    case CommandLine::Mode::Version:
      std::fputs(QStringLiteral("%1 %2\n").arg(kName, kVersion).toLocal8Bit().constData(), stdout);
      return EndOutput();
    case CommandLine::Mode::Help: {
      // The help's usage line names the program as the user calls it.
      int count = 1;
      char name[] = "ruota";
      char* names[] = {name, nullptr};
      QCoreApplication application(count, names);
      std::fputs(HelpText().toLocal8Bit().constData(), stdout);
      return EndOutput();
    }
    case CommandLine::Mode::Export: {
      QCoreApplication application(argc, argv);
      QCoreApplication::setApplicationName(kTitle);
      return Export(line);
    }
    case CommandLine::Mode::Window:
      return Window(argc, argv, line);
  }
  return 2;
}

}  // namespace

int RuotaMain(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    Complain(QStringLiteral("not enough memory"));
  } catch (const std::exception&) {
    Complain(QStringLiteral("internal error; nothing was written"));
  }
  return 1;
}
