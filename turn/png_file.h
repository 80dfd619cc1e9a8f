#pragma once
// One frame of the turn written as a PNG file: the canvas's indices with its
// palette, index 0 fully transparent on a made canvas, at 96 dpi whichever
// process writes it, so that the window's file and the command line's are
// the same. A frame of the true-colour turn is written in true colour, RGBA.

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

// The frame at `position` of the true-colour turn (WideRemapTrueColour,
// remap.h) of `source` into a copy of `canvas`, both 32 bits per pixel (a
// true-colour source and the canvas made for it, true_colour_source.h),
// into `file` as an RGBA PNG at 96 dpi: every colour as the turn draws it,
// transparent where it draws nothing. The caller's pictures stay as they
// are. Pictures of another depth write nothing and fail.
FramesWritten WriteTrueColourPngFile(OutputFile& file, const Picture& canvas, const Picture& source, int16_t position,
                                     const ExportProgress& progress);
