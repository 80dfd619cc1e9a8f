#include "webp_file.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "frame_pipeline.h"
#include "output_file.h"
#include "webp_animation_writer.h"
#include "webp_failure.h"

namespace {

// What the threads drawing frames may take, besides the writer's own: as
// for a GIF (gif_file.cpp).
constexpr int64_t kFramesInFlightBytes = int64_t{512} << 20;

FramesWritten Failed(Text reason) { return {FramesWritten::End::kFailed, std::move(reason)}; }

}  // namespace

FramesWritten WriteWebpFile(OutputFile& file, const TurnFrames& frames, const WebpFileOptions& options,
                            const ExportProgress& progress) {
  const auto total = static_cast<int>(options.angles.size());
  const bool colours = frames.InColours();
  WebpAnimationWriter writer;
  WebpAnimationOptions animation;
  animation.delayCentiseconds = options.delayCentiseconds;
  animation.lossless = !colours;
  animation.quality = options.quality;
  animation.transparentIndex = !colours && options.transparentBackground ? 0 : -1;
  const WebpSink sink = [&file](const uint8_t* data, size_t size) { return file.Write(data, size); };
  // A write that failed keeps its reason with the file; otherwise the
  // encoder says what went wrong.
  const auto writeFailure = [&] {
    const Text reason = file.WriteError();
    return Failed(reason.IsEmpty() ? WebpFailureText(writer.Failure(), writer.EncodingError(), writer.MuxError())
                                   : reason);
  };
  const Picture& canvas = frames.Canvas();
  if (!writer.Begin(sink, canvas.Width(), canvas.Height(), animation)) return writeFailure();

  // A thread draws a photo's frame in colours (4 bytes a pixel) with the
  // filtered turn's own room (about 8), or a frame of indices (1) with the
  // tables' (1); two frames more than the threads wait for the writer.
  const int64_t pixels = int64_t{canvas.Width()} * canvas.Height();
  const int64_t perThread = pixels * (colours ? 12 : 2);
  const int most = static_cast<int>(std::clamp<int64_t>(kFramesInFlightBytes / std::max<int64_t>(perThread, 1), 1, 8));
  FramePipeline pipeline;
  pipeline.frames = total;
  pipeline.workers = total > 1 ? DrawingThreads(most) : 1;
  pipeline.frameSlots = pipeline.workers + 2;
  std::vector<std::unique_ptr<Picture>> into(static_cast<size_t>(pipeline.frameSlots));
  std::vector<bool> drawn(into.size(), false);
  std::vector<TurnFrames::Room> rooms(static_cast<size_t>(pipeline.workers));
  // A single frame's turn is spread over the threads the pipeline leaves.
  const int turnThreads = total > 1 ? 1 : DrawingThreads(8);
  pipeline.draw = [&](int worker, int slot, int frame) {
    std::unique_ptr<Picture>& frameInto = into[static_cast<size_t>(slot)];
    if (frameInto == nullptr) frameInto = colours ? frames.NewColourFrame() : frames.NewFrame();
    const FrameAngle& angle = options.angles[static_cast<size_t>(frame)];
    drawn[static_cast<size_t>(slot)] = colours
                                           ? frames.DrawColours(angle, *frameInto, turnThreads)
                                           : frames.DrawIndexed(angle, *frameInto, rooms[static_cast<size_t>(worker)]);
  };
  std::optional<FramesWritten> stopped;
  int done = 0;
  pipeline.take = [&](int slot, int) {
    if (!drawn[static_cast<size_t>(slot)]) {
      stopped = Failed(DrawRefusal(rooms, Text(QT_TRANSLATE_NOOP("ruota", "a frame could not be drawn"))));
      return false;
    }
    if (!writer.AddFrame(*into[static_cast<size_t>(slot)])) {
      stopped = writeFailure();
      return false;
    }
    ++done;
    if (CancelledAfter(progress, done, total)) {
      stopped = FramesWritten{FramesWritten::End::kCancelled, {}};
      return false;
    }
    return true;
  };
  RunFramePipeline(pipeline);
  if (stopped) return *stopped;
  if (done < total || !writer.Finish()) return writeFailure();
  return {};
}
