#pragma once
// The turn of a canvas and a source written to the file a user named, with
// the checks and the messages that the command line and the window share:
// a canvas that is not 8 bits per pixel is refused, and so is an output that
// is one of the pictures' inputs by any name (output_file.h); the rest is
// ExportTurn's (turn_export.h), which writes the whole file or nothing.

#include <QString>

#include "turn_export.h"

class Picture;
struct TurnOrigin;

// An export of `source` turned on `canvas`, which it draws into, for the
// pictures `origin` describes; the caller adds the output, its format, the
// positions and the delay.
TurnExport ExportOf(Picture& canvas, const Picture& source, const TurnOrigin& origin);

struct TurnFileOutcome {
  bool written = false;
  bool cancelled = false;
  QString error;  // for the user, "<absolute path>: <reason>"; empty unless it failed
};

TurnFileOutcome WriteTurnFile(const TurnExport& job, const TurnOrigin& origin, const ExportProgress& progress = {});
