#include "gif_file.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "animation_writer.h"
#include "frame_pipeline.h"
#include "output_file.h"

namespace {

// Every index above 1 that `source` holds, ascending: all the canvas can
// show besides 0.
std::vector<uint8_t> IndicesDrawnFrom(const Picture& source) {
  std::array<bool, 256> seen{};
  for (int32_t y = 0; y < source.Height(); ++y) {
    const uint8_t* row = source.Row(y);
    // The scan covers the whole stride, so a value found only in a row's padding is listed too, as
    // ColoursDrawnFrom counts it.
    for (int32_t x = 0; x < source.Stride(); ++x) seen[row[x]] = true;
  }
  std::vector<uint8_t> indices;
  for (int n = 2; n < 256; ++n) {
    if (seen[static_cast<size_t>(n)]) indices.push_back(static_cast<uint8_t>(n));
  }
  return indices;
}

// Every index a frame can hold: all of them over a given canvas, which
// keeps its own picture; else index 0 and what the source can draw.
std::vector<uint8_t> IndicesDrawn(const TurnFrames& frames) {
  const TurnOrigin& origin = frames.Origin();
  if (origin.turn != TurnOrigin::Turn::kTables && origin.GivenCanvas()) return {};
  if (origin.turn == TurnOrigin::Turn::kFiltered) {
    std::vector<uint8_t> indices;
    for (int n = 2; n < origin.colours; ++n) indices.push_back(static_cast<uint8_t>(n));
    return indices;
  }
  return IndicesDrawnFrom(frames.Source());
}

// What the threads drawing frames may take, besides the writer's frames in
// hand: eight threads up to a canvas of about 1900 pixels a side (a photo
// of 1350), fewer beyond.
constexpr int64_t kFramesInFlightBytes = int64_t{512} << 20;

FramesWritten Failed(Text reason) { return {FramesWritten::End::kFailed, std::move(reason)}; }

// What the animation writer met, in the program's words, with giflib's
// error code where giflib gave one.
Text WriterFailure(const AnimationWriter& writer) {
  Text what;
  switch (writer.Failure()) {
    case GifWriteFailure::kNone:
    // WriteGifFile asks the file for its reason first, so this general wording serves only when
    // the file has none.
    case GifWriteFailure::kSinkRefused:
      return Text(QT_TRANSLATE_NOOP("ruota", "the file could not be written"));
    case GifWriteFailure::kInUse:
      return Text(QT_TRANSLATE_NOOP("ruota", "the encoder is already in use"));
    case GifWriteFailure::kScreenSize:
      return Text(QT_TRANSLATE_NOOP("ruota", "a GIF picture is 1 to 65535 pixels wide and high"));
    case GifWriteFailure::kFrameOutside:
      return Text(QT_TRANSLATE_NOOP("ruota", "a frame lies outside the picture"));
    case GifWriteFailure::kNotAFrame:
      return Text(QT_TRANSLATE_NOOP("ruota", "a frame is not an 8-bit picture of the animation's size"));
    case GifWriteFailure::kStart:
      what = Text(QT_TRANSLATE_NOOP("ruota", "the encoder could not start"));
      break;
    case GifWriteFailure::kPalette:
      what = Text(QT_TRANSLATE_NOOP("ruota", "no memory for the palette"));
      break;
    case GifWriteFailure::kScreen:
      what = Text(QT_TRANSLATE_NOOP("ruota", "the screen could not be written"));
      break;
    case GifWriteFailure::kLoop:
      what = Text(QT_TRANSLATE_NOOP("ruota", "the loop extension could not be written"));
      break;
    case GifWriteFailure::kControlBlock:
      what = Text(QT_TRANSLATE_NOOP("ruota", "a frame's control block could not be written"));
      break;
    case GifWriteFailure::kFrame:
      what = Text(QT_TRANSLATE_NOOP("ruota", "a frame could not be written"));
      break;
    case GifWriteFailure::kFinish:
      what = Text(QT_TRANSLATE_NOOP("ruota", "the file could not be finished"));
      break;
  }
  // Only the cases that break out of the switch get here; the others have returned without a
  // giflib code.
  return Text(QT_TRANSLATE_NOOP("ruota", "%1 (giflib error %2)")).Arg(what).Arg(writer.GiflibError());
}

}  // namespace

FramesWritten WriteGifFile(OutputFile& file, const TurnFrames& frames, const GifFileOptions& options,
                           const ExportProgress& progress) {
  const auto total = static_cast<int>(options.angles.size());
  AnimationWriter writer;
  AnimationOptions animation;
  animation.delayCentiseconds = options.delayCentiseconds;
  animation.loops = total > 1 ? 0 : -1;
  animation.transparentBackground = options.transparentBackground;
  animation.indices = IndicesDrawn(frames);
  const GifSink sink = [&file](const uint8_t* data, size_t size) { return file.Write(data, size); };
  // A write that failed keeps its reason with the file; otherwise the
  // encoder says what went wrong.
  const auto writeFailure = [&] {
    const Text reason = file.WriteError();
    return Failed(reason.IsEmpty() ? WriterFailure(writer) : reason);
  };
  if (!writer.Begin(sink, frames.Canvas(), animation)) return writeFailure();

  // A thread draws into a frame of indices and, for a photo, its frame in
  // colours (4 bytes a pixel), the palette's room (4 more) and the filtered
  // turn's own (about 8); two frames more than the threads wait to be
  // written.
  const int64_t canvasBytes = frames.Canvas().ByteCount();
  const int64_t perThread = canvasBytes * (frames.InColours() ? 18 : 2);
  const int most = static_cast<int>(std::clamp<int64_t>(kFramesInFlightBytes / std::max<int64_t>(perThread, 1), 1, 8));
  FramePipeline pipeline;
  pipeline.frames = total;
  pipeline.workers = total > 1 ? DrawingThreads(most) : 1;
  pipeline.frameSlots = pipeline.workers + 2;
  std::vector<std::unique_ptr<Picture>> into(static_cast<size_t>(pipeline.frameSlots));
  std::vector<bool> drawn(into.size(), false);
  std::vector<TurnFrames::Room> rooms(static_cast<size_t>(pipeline.workers));
  pipeline.draw = [&](int worker, int slot, int frame) {
    std::unique_ptr<Picture>& frameInto = into[static_cast<size_t>(slot)];
    if (frameInto == nullptr) frameInto = frames.NewFrame();
    drawn[static_cast<size_t>(slot)] =
        frames.DrawIndexed(options.angles[static_cast<size_t>(frame)], *frameInto, rooms[static_cast<size_t>(worker)]);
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
