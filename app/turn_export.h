#pragma once
// The turn written to a file: one frame (GIF or PNG) or the whole sweep (a
// looping GIF), each frame drawn exactly as the window draws it (tables,
// remap into the canvas's own memory). Frames are encoded as they are drawn,
// and the file appears only once complete (output_file.h). Needs no display
// and builds no widget; the window can call it as well as the command line.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

class Picture;

struct TurnExport {
  enum class Format { Gif, Png };

  Picture* canvas = nullptr;        // drawn into, frame after frame; must be 8-bit
  const Picture* source = nullptr;  // at most 256 x 256
  bool transparentBackground = false;  // a made canvas: index 0 transparent in the file
  int colours = 256;                   // palette entries a PNG holds: above every index drawn
  QString output;
  Format format = Format::Gif;
  std::vector<int16_t> positions{1};  // slider positions, one frame each; one for a PNG
  int delayCentiseconds = 2;          // for more than one frame
};

// Called after each frame with the frames done and the frames in all;
// returning false cancels the export, which then leaves no file.
using ExportProgress = std::function<bool(int done, int total)>;

struct ExportOutcome {
  bool written = false;
  bool cancelled = false;
  QString reason;  // why not, for the output file's name to head
};

ExportOutcome ExportTurn(const TurnExport& job, const ExportProgress& progress = {});

// The format a file name asks for by its suffix, in any letter case: a
// .gif or a .png; nothing for any other.
std::optional<TurnExport::Format> ExportFormatOf(const QString& path);

// Palette entries a canvas drawn from `source` needs in a file: one more
// than the largest index the source can write, and 2 at least.
int ColoursDrawnFrom(const Picture& source);
