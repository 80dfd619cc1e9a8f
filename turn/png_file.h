#pragma once
// One frame of the turn written as a PNG file: the canvas's indices with its
// palette, index 0 fully transparent on a made canvas, at 96 dpi whichever
// process writes it, so that the window's file and the command line's are
// the same. A photo's frame is written in its own colours, RGBA, its alpha
// as the turn draws it: transparent around the picture on a made canvas,
// partly so along its outline and wherever the photo itself is.

#include <cstdint>

#include "turn_frames.h"

class OutputFile;

struct PngFileOptions {
  FrameAngle angle;
  int colours = 256;  // palette entries written: above every index in the canvas
  bool transparentBackground = false;
};

// Into `file`, open for writing; the caller commits it or discards it.
FramesWritten WritePngFile(OutputFile& file, const TurnFrames& frames, const PngFileOptions& options,
                           const ExportProgress& progress);
