#pragma once
// The real program run with arguments in a working directory, with no
// display at all (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM) unless
// the caller adds one, under LANG=C (language_environment.h), and with no
// session bus to reach or start (session_bus.h).

#include <vector>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramResult {
  int status = -1;  // -1: did not finish, or crashed
  QString out;
  QString err;
};

QProcessEnvironment HeadlessEnvironment();
ProgramResult RunCommand(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                         const QProcessEnvironment& environment = HeadlessEnvironment(), int timeoutMs = 120000);
// The program run once for each of `runs`, several at a time on threads
// of their own; the results in the order of `runs`.
std::vector<ProgramResult> RunCommands(const QString& program, const std::vector<QStringList>& runs,
                                       const QString& workingDirectory);

// The same with each argument these very bytes, which QProcess would pass
// through Qt's conversion (and lose those that are not UTF-8), and the
// program's standard output and error the bytes it wrote.
struct ProgramBytes {
  int status = -1;  // -1: did not finish, or crashed
  QByteArray out;
  QByteArray err;
};
ProgramBytes RunWithBytes(const QString& program, const std::vector<QByteArray>& arguments,
                          const QString& workingDirectory, int timeoutMs = 120000);

// The same with the program's standard input, output and error a terminal
// of its own (a pseudo-terminal), and all it wrote there as `out`, as the
// terminal shows it (each line feed as a carriage return and a line feed).
ProgramResult RunOnTerminal(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                            const QProcessEnvironment& environment = HeadlessEnvironment(), int timeoutMs = 120000);

// The report a start-up that fails shows in its box, in Italian: the one
// line an export of the same pictures (`arguments`, as the window takes
// them) writes on standard error under an Italian locale, without
// "ruota: "; the whole of standard error when it is not one such line.
QString ItalianReport(const QString& program, const QStringList& arguments, const QString& workingDirectory);
