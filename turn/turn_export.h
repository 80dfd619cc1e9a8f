#pragma once
// The turn written to the file a user named, for the command line and the
// window alike: one frame, as a GIF (gif_file.h) or a PNG (png_file.h), or
// many, the sweep or a spin, a looping GIF. Every frame is drawn exactly as
// the window draws it at rest, from copies of the pictures (turn_frames.h),
// and encoded as it is drawn. Before anything is opened, a canvas that is not 8 bits per pixel
// is refused, and so is an output that is one of the pictures read, by any
// name (output_file.h). The file appears only once complete: a failure or
// a cancel leaves no file and an older one as it was. Needs no display and
// builds no widget.

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "frame_angle.h"
#include "turn_failure.h"
#include "turn_frames.h"

class Picture;
struct TurnOrigin;

struct TurnExport {
  enum class Format { Gif, Png };

  QString output;
  Format format = Format::Gif;
  std::vector<FrameAngle> angles{FrameAngle()};  // one frame each; one for a PNG
  int delayCentiseconds = 2;                     // for more than one frame
};

struct ExportOutcome {
  bool written = false;
  bool cancelled = false;
  std::optional<TurnFailure> failure;  // unless it was written or cancelled
  int64_t bytes = 0;                   // the file's size, once written
};

// `source` turned on `canvas`, the pictures `origin` describes (load_turn.h).
ExportOutcome ExportTurn(const Picture& canvas, const Picture& source, const TurnOrigin& origin, const TurnExport& job,
                         const ExportProgress& progress = {});

// The format a file name asks for by its suffix, in any letter case: a
// .gif or a .png; nothing for any other.
std::optional<TurnExport::Format> ExportFormatOf(const QString& path);
