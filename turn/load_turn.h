#pragma once
// The pictures of a turn, read and made ready from the request
// (turn_request.h), for the window and the export alike: the canvas first,
// then the source, and nothing of the source is tried once the canvas has
// failed.
//
// A source taken as stored has at most 256 x 256 pixels, what the tables
// hold. A canvas given with `--canvas` has 8 bits per pixel; the shipped
// canvas is taken at any depth, and the remap refuses one of another depth
// at every redraw with its own message (remap.h). A failure names the file
// by its absolute path; memory that runs out while a file is read is a
// failure of that file too.

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "picture.h"
#include "text.h"
#include "turn_failure.h"
#include "turn_request.h"

// Where a canvas and a source came from, and what a file of their turn
// needs besides their pixels.
struct TurnOrigin {
  enum class Canvas {
    kShipped,  // the program's own rotate2.gif
    kGiven,    // a canvas file of the user's
    kMade,     // made for a converted source; index 0 is transparent in files
  };
  Canvas canvas = Canvas::kShipped;
  // A converted source is turned by the wide tables (wide_tables.h); one
  // taken as stored by the tables of 256 entries, which hold it.
  bool wideTurn = false;
  int colours = 256;   // palette entries a file needs
  QString canvasPath;  // absolute; empty for a made canvas
  QString sourcePath;  // absolute
  QStringList inputs;  // every file read, for the check that none is written

  bool MadeCanvas() const { return canvas == Canvas::kMade; }
};

struct TurnPictures {
  std::unique_ptr<Picture> canvas;
  std::unique_ptr<Picture> source;
  TurnOrigin origin;
};

struct LoadedTurn {
  TurnPictures pictures;               // both set unless it failed
  std::optional<TurnFailure> failure;  // why it failed
  // What the user should know that is no failure: "<absolute path>: scaled
  // from 4000x3000 to 1024x768, the default size (--size N for another)",
  // "... to fit the screen" where a canvas limit asked for it (naming the
  // size asked for, "from 512x512 (2000x2000 asked) to 781x781", when there
  // was one), or "... to fit the canvas" on a given canvas. A size asked for
  // goes without a note, unless on a given canvas its turn passes the
  // canvas's edges.
  std::vector<Text> notes;
};

LoadedTurn LoadTurn(const TurnRequest& request);

// Palette entries a canvas drawn from `source` needs in a file: one more
// than the largest index the source can write, and 2 at least.
int ColoursDrawnFrom(const Picture& source);
