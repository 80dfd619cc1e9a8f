#pragma once
// The turn written as a GIF file: one frame for each slider position, drawn
// and encoded one after the other (animation_writer.h), so that only the
// frame before is kept whatever their number. More than one frame loop
// forever; one frame is a still picture. Index 0 is transparent in the file
// for a made canvas.

#include <cstdint>
#include <vector>

#include "turn_frames.h"

class OutputFile;

struct GifFileOptions {
  std::vector<int16_t> positions;  // one frame each
  int delayCentiseconds = 2;       // for more than one frame
  bool transparentBackground = false;
};

// Into `file`, open for writing; the caller commits it or discards it.
FramesWritten WriteGifFile(OutputFile& file, TurnFrames& frames, const GifFileOptions& options,
                           const ExportProgress& progress);
