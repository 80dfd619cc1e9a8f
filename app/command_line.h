#pragma once
// The command line, parsed with QCommandLineParser:
//
//   ruota [--canvas FILE] [--angle K | --degrees D] [--size N] [--dither] [--as-stored] [SOURCE]     the window
//   ruota --export OUT.gif [--angle K | --degrees D | --sweep] [--delay CS] [--canvas FILE] [--size N] [--dither]
//         [--as-stored] [SOURCE]
//   ruota --export OUT.gif --spin [--step N | --frames N] [--clockwise] [--delay CS] [--canvas FILE] [--size N]
//         [--dither] [--as-stored] [SOURCE]
//   ruota --export OUT.png [--angle K | --degrees D] [--canvas FILE] [--size N] [--as-stored] [SOURCE]
//
// --degrees and --frames ask for angles that are no slider position, and
// so need a converted SOURCE (the shipped pair and a source as stored turn
// by the slider's 255 positions alone).
//   ruota -h | --help | -v | --version
//
// Parsing needs no application object and touches no file; what is wrong
// with a command line is a usage error, reported by the caller as
// "ruota: <error>" and the Try line, exit status 2.

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "frame_angle.h"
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
  int angle = 1;                  // the slider's position: the window's start, the exported frame
  std::optional<double> degrees;  // --degrees: the same, at any angle, in its stead
  bool sweep = false;
  // --spin: one whole turn, every spinStep-th angle index, anticlockwise
  // unless clockwise (spin_positions.h).
  bool spin = false;
  int spinStep = 1;
  int spinFrames = 0;  // --frames: that many angles evenly spaced instead of slider positions
  bool clockwise = false;
  int delayCentiseconds = TurnExport{}.delayCentiseconds;
};

// `arguments` as the program received them, the program's own name first.
// Without any argument after the name, the parser is not built: the
// program started as it always was.
CommandLine ParseCommandLine(const QStringList& arguments);

// The first frame's angle: --degrees, else --angle.
FrameAngle FirstAngle(const CommandLine& line);
// The angles an export writes, one frame each: the spin's, the sweep's
// slider positions, or the one frame's.
std::vector<FrameAngle> ExportAngles(const CommandLine& line);

// The --help text in `language`; needs the application object (for the
// program's name), and Qt's catalogue for `language` installed in it for
// Qt's own words ("Usage:", "Options:").
QString HelpText(const Language& language);
