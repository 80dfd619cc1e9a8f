#pragma once
// The turn written as an animated WebP file: one frame for each angle,
// drawn a few at once on threads of their own (frame_pipeline.h) and handed
// in order to the WebP animation writer (webp_animation_writer.h), which
// encodes a few at once on threads of its own. A photo's frames are its
// frames in colours with their alpha, encoded lossy at the quality asked
// for; every other turn's are the GIF's frames of indices, encoded
// lossless, so that each shows exactly what the GIF's frame shows, index 0
// transparent on a made canvas. More than one frame loop forever; one
// frame is a still picture.
//
// The writer chosen is libwebp's encoder frame by frame and its muxer, not
// its animation encoder (WebPAnimEncoder), which takes about four times as
// long for a file of the same size: it encodes one frame at a time.

#include <vector>

#include "turn_frames.h"

class OutputFile;

struct WebpFileOptions {
  std::vector<FrameAngle> angles;  // one frame each
  int delayCentiseconds = 2;       // for more than one frame
  int quality = 90;                // a photo's, 0 to 100
  bool transparentBackground = false;
};

// Into `file`, open for writing; the caller commits it or discards it.
FramesWritten WriteWebpFile(OutputFile& file, const TurnFrames& frames, const WebpFileOptions& options,
                            const ExportProgress& progress);
