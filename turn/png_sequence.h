#pragma once
// The turn written as a sequence of PNG files, one a frame (sequence_name.h,
// sequence_output.h): each frame the PNG file `--export x.png` writes for
// its angle (png_file.h), drawn and encoded a few at once on threads of
// their own (frame_pipeline.h) and written in order, so that only the few
// in hand are kept whatever their number.

#include <vector>

#include <QString>

#include "turn_frames.h"

class SequenceOutput;

struct PngSequenceOptions {
  std::vector<FrameAngle> angles;  // one file each
  int colours = 256;               // as PngFileOptions
  bool transparentBackground = false;
};

// Into `output`, opened; the caller commits it or discards it. A frame's
// file that could not be written is named in `failedFile`, its full path.
FramesWritten WritePngSequence(SequenceOutput& output, const TurnFrames& frames, const PngSequenceOptions& options,
                               const ExportProgress& progress, QString& failedFile);
