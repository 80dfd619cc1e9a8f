#pragma once
// The real program started as a desktop starts it, on an X server of its
// own (one per test process, started at the first run), and watched from
// outside: every message box it shows is closed as a person closes it (the
// window manager's close, as there is only an OK button), and what came on
// screen is read from Qt's own log of the accessible objects it makes
// (qt.accessibility.cache): each box's text, and whether the window itself
// was shown.

#include <QString>
#include <QStringList>

struct StartupRun {
  bool started = false;
  bool exited = false;  // ended by itself
  bool crashed = false;
  int exitCode = -1;        // when it exited
  bool shown = false;       // the window came on screen
  QString title;            // its title then
  bool aliveAfter = false;  // and was still running a while later, when it was ended
  QStringList boxes;        // the message boxes' texts, in the order they came
  QString errors;           // everything on standard error
  QStringList trace;        // with `traced`: strace's lines, one per call on a file
  QStringList leftBehind;   // with `traced`: the processes still running when the program had ended, ended then
  QString setUpError;       // why the X server could not be had
};

struct StartupOptions {
  QStringList arguments;
  QString workDir;
  int aliveMs = 500;  // how long a shown window is left running before it is ended
  // Run under strace, which lists each file the program touches. The run
  // ends with the program itself: strace follows the processes the program
  // starts as well, and would wait for any that outlive it (leftBehind).
  bool traced = false;
  int limitMs = 60000;
};

StartupRun RunStartup(const QString& program, const StartupOptions& options);

// The lines of `run`'s trace that name the file `name` (by its last component).
QStringList TraceLinesNaming(const StartupRun& run, const QString& name);
