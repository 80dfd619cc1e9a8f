#pragma once
// The turn written as a GIF file: one frame for each angle, drawn a few at
// once on threads of their own (frame_pipeline.h) and handed in order to
// the animation writer (animation_writer.h), which compresses a few at
// once on threads of its own and writes them in order, so that only the
// frame before and the few in hand are kept whatever their number. More
// than one frame loop forever; one frame is a still picture. Index 0 is
// transparent in the file for a made canvas.

#include <cstdint>
#include <vector>

#include "turn_frames.h"

class OutputFile;

struct GifFileOptions {
  std::vector<FrameAngle> angles;  // one frame each
  int delayCentiseconds = 2;       // for more than one frame
  bool transparentBackground = false;
};

// Into `file`, open for writing; the caller commits it or discards it.
FramesWritten WriteGifFile(OutputFile& file, const TurnFrames& frames, const GifFileOptions& options,
                           const ExportProgress& progress);
