#include "png_sequence.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <QByteArray>

#include "frame_pipeline.h"
#include "png_file.h"
#include "sequence_output.h"

namespace {

// What the threads drawing frames may take: as for a GIF (gif_file.cpp).
constexpr int64_t kFramesInFlightBytes = int64_t{512} << 20;

FramesWritten Failed(Text reason) { return {FramesWritten::End::kFailed, std::move(reason)}; }

// A frame in a slot: what was drawn, and its file's bytes.
struct Slot {
  std::unique_ptr<Picture> frame;
  QByteArray bytes;
  bool drawn = false;
};

}  // namespace

FramesWritten WritePngSequence(SequenceOutput& output, const TurnFrames& frames, const PngSequenceOptions& options,
                               const ExportProgress& progress, QString& failedFile) {
  const auto total = static_cast<int>(options.angles.size());
  const bool colours = frames.InColours();
  // A thread draws a photo's frame in colours (4 bytes a pixel) with the
  // filtered turn's own room (about 8), or a frame of indices with the
  // tables' or the palette's, and its PNG writer's room besides (about as
  // much as the frame); two frames more than the threads wait to be
  // written.
  const int64_t canvasBytes = frames.Canvas().ByteCount();
  const int64_t perThread = canvasBytes * (frames.InColours() ? 20 : 4);
  const int most = static_cast<int>(std::clamp<int64_t>(kFramesInFlightBytes / std::max<int64_t>(perThread, 1), 1, 8));
  FramePipeline pipeline;
  pipeline.frames = total;
  pipeline.workers = total > 1 ? DrawingThreads(most) : 1;
  pipeline.frameSlots = pipeline.workers + 2;
  std::vector<Slot> held(static_cast<size_t>(pipeline.frameSlots));
  std::vector<TurnFrames::Room> rooms(static_cast<size_t>(pipeline.workers));
  const int turnThreads = total > 1 ? 1 : DrawingThreads(8);
  pipeline.draw = [&](int worker, int slotNumber, int frame) {
    Slot& slot = held[static_cast<size_t>(slotNumber)];
    if (slot.frame == nullptr) slot.frame = colours ? frames.NewColourFrame() : frames.NewFrame();
    const FrameAngle& angle = options.angles[static_cast<size_t>(frame)];
    slot.drawn = colours ? frames.DrawColours(angle, *slot.frame, turnThreads)
                         : frames.DrawIndexed(angle, *slot.frame, rooms[static_cast<size_t>(worker)]);
    slot.bytes =
        slot.drawn ? PngFrameBytes(*slot.frame, {angle, options.colours, options.transparentBackground}) : QByteArray();
  };
  std::optional<FramesWritten> stopped;
  int done = 0;
  pipeline.take = [&](int slotNumber, int) {
    Slot& slot = held[static_cast<size_t>(slotNumber)];
    if (!slot.drawn || slot.bytes.isEmpty()) {
      stopped =
          Failed(DrawRefusal(rooms, slot.drawn ? Text(QT_TRANSLATE_NOOP("ruota", "cannot write: the PNG writer failed"))
                                               : Text(QT_TRANSLATE_NOOP("ruota", "a frame could not be drawn"))));
      return false;
    }
    if (std::optional<TurnFailure> failure = output.WriteNext(slot.bytes)) {
      stopped = Failed(failure->reason);
      failedFile = failure->path;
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
  return {};
}
