#pragma once
// The command line, parsed with QCommandLineParser:
//
//   ruota [--canvas FILE] [--angle K] [--size N] [--dither] [--as-stored] [SOURCE]     the window
//   ruota --export OUT.gif [--angle K | --sweep] [--delay CS] [--canvas FILE] [--size N] [--dither] [--as-stored]
//         [SOURCE]
//   ruota --export OUT.gif --spin [--step N] [--clockwise] [--delay CS] [--canvas FILE] [--size N] [--dither]
//         [--as-stored] [SOURCE]
//   ruota --export OUT.png [--angle K] [--canvas FILE [--dither]] [--size N] [--as-stored] [SOURCE]
//   ruota -h | --help | -v | --version
//
// Parsing needs no application object and touches no file; what is wrong
// with a command line is a usage error, reported by the caller as
// "ruota: <error>" and the Try line, exit status 2.

#include <QString>
#include <QStringList>

#include "text.h"
#include "turn_export.h"
#include "turn_request.h"

struct CommandLine {
  enum class Mode { Window, Export, Help, Version, UsageError };
  using Format = TurnExport::Format;

  Mode mode = Mode::Window;
  Text error;           // for UsageError: what is wrong, without the program's name
  TurnRequest request;  // SOURCE, --canvas, --as-stored, --size; the caller sets its program directory
  QString output;       // for Export
  Format format = Format::Gif;
  int angle = 1;  // the slider's position: the window's start, the exported frame
  bool sweep = false;
  // --spin: one whole turn, every spinStep-th angle index, anticlockwise
  // unless clockwise (spin_positions.h).
  bool spin = false;
  int spinStep = 1;
  bool clockwise = false;
  int delayCentiseconds = TurnExport{}.delayCentiseconds;
};

// `arguments` as the program received them, the program's own name first.
// Without any argument after the name, the parser is not built: the
// program started as it always was.
CommandLine ParseCommandLine(const QStringList& arguments);

// The --help text in `language`; needs the application object (for the
// program's name), and Qt's catalogue for `language` installed in it for
// Qt's own words ("Usage:", "Options:").
QString HelpText(const Language& language);
