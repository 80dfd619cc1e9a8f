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

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSize>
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
  // How its frames are drawn.
  enum class Turn {
    kTables,    // the shipped source or one as stored: the tables of 256 entries (remap.h)
    kExact,     // converted, of 254 colours or fewer: the exact turn of its indices (picture_turn.h)
    kFiltered,  // a photo: the filtered turn in its own colours, put onto the palette for a GIF
  };
  Turn turn = Turn::kTables;
  bool dither = false;  // a photo's GIF frames dithered onto the palette
  int colours = 256;    // palette entries a file needs
  QString canvasPath;   // absolute; empty for a made canvas
  QString sourcePath;   // absolute
  QStringList inputs;   // every file read, for the check that none is written

  bool MadeCanvas() const { return canvas == Canvas::kMade; }
  bool GivenCanvas() const { return canvas == Canvas::kGiven; }
};

struct TurnPictures {
  // 8 bits per pixel (the shipped one at any depth): the canvas every frame
  // starts from, whose palette the files take.
  std::unique_ptr<Picture> canvas;
  // 8-bit indices, or for a photo (origin.turn kFiltered) 32-bit
  // premultiplied ARGB, the picture upright (picture_conversion.h).
  std::unique_ptr<Picture> source;
  // Where the photo is on a made canvas and the load was asked for a shown
  // scale above 1: the photo at that many times its size on the turn (1.5
  // times, say, rounded to whole pixels), resampled smoothly from the
  // file's own pixels, for a box that paints one canvas pixel to one device
  // pixel; its canvas is the one the turn makes for that size, shownCanvas.
  // Null otherwise.
  std::unique_ptr<Picture> shownSource;
  QSize shownCanvas;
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
  // canvas's edges. A dither asked for that cannot act (a picture of 254
  // colours or fewer) is said too, and so is what a reader says of how it
  // read the file (ShownFile::notes: a drawing's images left out, a picture
  // turned upright by its EXIF orientation).
  std::vector<Text> notes;
};

// `shownScale`, for a window: the device pixels to a canvas pixel at which
// it would show a photo on a made canvas of the given size; the photo is
// then also turned at that many device pixels a picture pixel (shownSource).
LoadedTurn LoadTurn(const TurnRequest& request, const std::function<double(QSize canvas)>& shownScale = {});

// Palette entries a canvas drawn from `source` needs in a file: one more
// than the largest index the source can write, and 2 at least.
int ColoursDrawnFrom(const Picture& source);
