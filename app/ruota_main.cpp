#include "ruota_main.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QtGlobal>
#include <QStringList>

#include "command_line.h"
#include "display_check.h"
#include "error_report.h"
#include "load_turn.h"
#include "program_dir.h"
#include "spin_positions.h"
#include "startup.h"
#include "sweep_positions.h"
#include "terminal_progress.h"
#include "turn_export.h"
#include "version.h"

namespace {

// What the user reads as the program's name, and the window's title.
constexpr const char* kName = "ruota";
const QString kTitle = QStringLiteral("Ruota");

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
  std::fputs("Try 'ruota --help' for more information.\n", stderr);
  std::fflush(stderr);
  return 2;
}

// An export says in its own one line what went wrong; what Qt's readers
// say while a picture is read the reading keeps (reader_damage.h), and of
// the rest only Qt's critical and fatal messages pass.
void QuietReaders(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  qt_message_output(type, context, text);
}

// The slider positions the command line asks to export, one frame each.
std::vector<int16_t> ExportPositions(const CommandLine& line) {
  if (line.spin) return SpinPositions(line.spinStep, line.clockwise);
  if (line.sweep) {
    const auto sweep = SweepPositions();
    return {sweep.begin(), sweep.end()};
  }
  return {static_cast<int16_t>(line.angle)};
}

int Export(const CommandLine& line) {
  qInstallMessageHandler(QuietReaders);
  const LoadedTurn loaded = LoadTurn(line.request);
  if (loaded.failure) {
    Complain(loaded.failure->Message());
    return 1;
  }
  for (const QString& note : loaded.notes) Complain(note);
  TurnExport job;
  job.output = line.output;
  job.format = line.format;
  job.positions = ExportPositions(line);
  job.delayCentiseconds = line.delayCentiseconds;
  const TurnPictures& pictures = loaded.pictures;
  ExportOutcome outcome;
  {
    TerminalProgress progress(line.output);
    outcome = ExportTurn(*pictures.canvas, *pictures.source, pictures.origin, job, progress.Callback());
  }
  if (outcome.failure) {
    Complain(outcome.failure->Message());
    return 1;
  }
  return 0;
}

int Window(int argc, char** argv, CommandLine line) {
  if (!DisplayAvailable()) {
    Complain(QStringLiteral("cannot open the window: no display; --export works without one"));
    return 1;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(kTitle);
  line.request.programDirectory = ProgramDirectory();
  return RunWindow(line.request, line.angle);
}

int Run(int argc, char** argv) {
  QStringList arguments;
  for (int n = 0; n < argc; ++n) arguments << QString::fromLocal8Bit(argv[n]);
  CommandLine line = ParseCommandLine(arguments);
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
      line.request.programDirectory = ProgramDirectory();
      return Export(line);
    }
    case CommandLine::Mode::Window:
      return Window(argc, argv, std::move(line));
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
