/*
 * Draws the slider positions one after another on the single canvas that TurnFrames holds and
 * hands it to the animation writer after each drawing, so a frame must be added before the next is
 * drawn. The writer's bytes reach the output file through a sink. Begin comes before the first
 * frame and Finish after the last; a refusal, a cancel or a failed write ends the run without
 * Finish, and the caller decides the file's fate.
 */
#include "gif_file.h"

#include <array>

#include "animation_writer.h"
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

FramesWritten WriteGifFile(OutputFile& file, TurnFrames& frames, const GifFileOptions& options,
                           const ExportProgress& progress) {
  const auto total = static_cast<int>(options.positions.size());
  AnimationWriter writer;
  AnimationOptions animation;
  animation.delayCentiseconds = options.delayCentiseconds;
  // 0 loops forever and -1 leaves a still picture: 36 positions give 0, one gives -1.
  animation.loops = total > 1 ? 0 : -1;
  animation.transparentBackground = options.transparentBackground;
  animation.indices = IndicesDrawnFrom(frames.Source());
  const GifSink sink = [&file](const uint8_t* data, size_t size) { return file.Write(data, size); };
  // A write that failed keeps its reason with the file; otherwise the
  // encoder says what went wrong.
  const auto writeFailure = [&] {
    const Text reason = file.WriteError();
    return Failed(reason.IsEmpty() ? WriterFailure(writer) : reason);
  };
  if (!writer.Begin(sink, frames.Canvas(), animation)) return writeFailure();
  int done = 0;
  for (const int16_t position : options.positions) {
    if (!frames.Draw(position)) return Failed(frames.Refused());
    // Leaving the loop keeps done below total: if the third of five frames fails, done is 2, and
    // the test after the loop reports the failure without calling Finish.
    if (!writer.AddFrame(frames.Canvas())) break;
    ++done;
    // Asked after the last frame too, so a cancel at done == total still stops the file before
    // Finish.
    if (progress && !progress(done, total)) return {FramesWritten::End::kCancelled, {}};
  }
  if (done < total || !writer.Finish()) return writeFailure();
  return {};
}
