#include "ruota_main.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QtGlobal>

#include "command_line.h"
#include "display_check.h"
#include "error_report.h"
#include "file_name.h"
#include "languages.h"
#include "load_turn.h"
#include "program_dir.h"
#include "reader_damage.h"
#include "startup.h"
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
// `written`: the error of a write before, if one failed (a text longer than
// the stream's buffer is written on the way).
int EndOutput(int written = 0) {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  const int error = errno != 0 ? errno : written;
  Complain(error == 0
               ? Text(QT_TRANSLATE_NOOP("ruota", "write error"))
               : Text(QT_TRANSLATE_NOOP("ruota", "write error: %1")).Arg(QString::fromLocal8Bit(std::strerror(error))));
  return 1;
}

int UsageError(const Text& text) {
  Complain(text);
  const Text tryHelp(QT_TRANSLATE_NOOP("ruota", "Try '%1 --help' for more information."));
  std::fprintf(stderr, "%s\n",
               tryHelp.Arg(QString::fromLatin1(kName)).In(TerminalLanguage()).toLocal8Bit().constData());
  std::fflush(stderr);
  return 2;
}

// The application object of a run without the window, speaking the
// terminal's language in Qt's words too.
void SpeakTerminalLanguage() { InstallQtLanguage(TerminalLanguage()); }

// An export says in its own one line what went wrong; what Qt's readers
// say while a picture is read the reading keeps (reader_damage.h), and of
// the rest only Qt's critical and fatal messages pass.
void QuietReaders(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  qt_message_output(type, context, text);
}

int Export(const CommandLine& line) {
  qInstallMessageHandler(QuietReaders);
  const LoadedTurn loaded = LoadTurn(line.request);
  if (loaded.failure) {
    Complain(loaded.failure->Message());
    return 1;
  }
  for (const Text& note : loaded.notes) Complain(note);
  TurnExport job;
  job.output = line.output;
  job.format = line.format;
  job.angles = ExportAngles(line);
  job.delayCentiseconds = line.delayCentiseconds;
  const TurnPictures& pictures = loaded.pictures;
  ExportOutcome outcome;
  {
    TerminalProgress progress(line.output);
    outcome = ExportTurn(*pictures.canvas, *pictures.source, pictures.origin, job, progress.Callback());
    if (outcome.written) progress.Wrote(outcome.bytes);
  }
  if (outcome.failure) {
    Complain(outcome.failure->Message());
    return 1;
  }
  return 0;
}

int Window(int argc, char** argv, CommandLine line) {
  if (!DisplayAvailable()) {
    Complain(Text(QT_TRANSLATE_NOOP("ruota", "cannot open the window: no display; --export works without one")));
    return 1;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(kTitle);
  // The desktop entry's name: the window's app id on Wayland, whatever the program file is called.
  QApplication::setDesktopFileName(QStringLiteral("ruota"));
  // Italian, whatever the locale; without Qt's catalogue its dialogs and
  // buttons speak English, and the window works all the same.
  const QString missing = InstallQtLanguage(WindowLanguage());
  if (!missing.isEmpty()) {
    Complain(Text(QT_TRANSLATE_NOOP("ruota",
                                    "%1: Qt's Italian catalogue is missing; its dialogs and buttons speak "
                                    "English"))
                 .Arg(QuotedName(missing)));
  }
  line.request.programDirectory = ProgramDirectory();
  return RunWindow(line.request, FirstAngle(line));
}

int Run(int argc, char** argv) {
  // Each argument by its bytes, so that a file name that is not UTF-8 names
  // its file still (file_name.h).
  QStringList arguments;
  for (int n = 0; n < argc; ++n) arguments << NameFromBytes(QByteArray(argv[n]));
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
      SpeakTerminalLanguage();
      errno = 0;
      std::fputs(HelpText(TerminalLanguage()).toLocal8Bit().constData(), stdout);
      return EndOutput(errno);
    }
    case CommandLine::Mode::Export: {
      // Qt SVG draws a drawing's text in fonts, which only a QGuiApplication
      // has; on Qt's offscreen platform it needs no display. What Qt says as
      // it starts one (that XDG_RUNTIME_DIR is not set, say) is no concern
      // of an export's, and goes nowhere.
      qputenv("QT_QPA_PLATFORM", "offscreen");
      std::optional<QGuiApplication> application;
      {
        const DamageWatch quiet;
        application.emplace(argc, argv);
      }
      QCoreApplication::setApplicationName(kTitle);
      SpeakTerminalLanguage();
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
  } catch (const std::bad_alloc& error) {
    Complain(ReasonOf(error));
  } catch (const std::exception&) {
    Complain(Text(QT_TRANSLATE_NOOP("ruota", "internal error; nothing was written")));
  }
  return 1;
}
