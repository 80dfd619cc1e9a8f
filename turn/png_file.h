#pragma once
// One frame of the turn written as a PNG file: the canvas's indices with its
// palette, index 0 fully transparent on a made canvas, at 96 dpi whichever
// process writes it, so that the window's file and the command line's are
// the same.

#include <cstdint>

#include "turn_frames.h"

class OutputFile;

struct PngFileOptions {
  int16_t position = 1;
  int colours = 256;  // palette entries written: above every index in the canvas
  bool transparentBackground = false;
};

// Into `file`, open for writing; the caller commits it or discards it.
FramesWritten WritePngFile(OutputFile& file, TurnFrames& frames, const PngFileOptions& options,
                           const ExportProgress& progress);
