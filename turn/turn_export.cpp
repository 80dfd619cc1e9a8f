/*
 * Turns one export job into a file or a reason why there is none. The canvas depth and the
 * output's name are checked before the output is opened; then the frames are written into it by
 * the PNG or the GIF writer, and how that ended decides between discarding and committing. The
 * outcome says written only after the commit has succeeded.
 */
#include "turn_export.h"

#include <memory>
#include <new>

#include <QFileInfo>

#include "file_name.h"
#include "gif_file.h"
#include "load_turn.h"
#include "output_file.h"
#include "picture.h"
#include "picture_read.h"
#include "png_file.h"
#include "turn_frames.h"

namespace {

using Kind = TurnFailure::Kind;

ExportOutcome Failed(Kind kind, const QString& path, Text reason) {
  ExportOutcome outcome;
  outcome.failure = Refusal(kind, std::move(reason));
  outcome.failure->path = path;
  return outcome;
}

}  // namespace

std::optional<TurnExport::Format> ExportFormatOf(const QString& path) {
  // Only what follows the last dot counts, so "turn.png.GIF" is a GIF.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QStringLiteral("gif")) return TurnExport::Format::Gif;
  if (suffix == QStringLiteral("png")) return TurnExport::Format::Png;
  return std::nullopt;
}

ExportOutcome ExportTurn(const Picture& canvas, const Picture& source, const TurnOrigin& origin, const TurnExport& job,
                         const ExportProgress& progress) {
  if (canvas.BitsPerPixel() != 8) {
    // The remap's own words, as they are: "<canvas>: 8-bit bitmaps only".
    return Failed(Kind::kNotEightBit, origin.canvasPath, Text::Verbatim(EightBitOnlyWords()));
  }
  const QString output = AbsoluteName(job.output);
  if (IsOneOf(job.output, origin.inputs)) {
    return Failed(Kind::kIsAnInput, output,
                  Text(QT_TRANSLATE_NOOP("ruota", "is an input of this export; it is never written")));
  }
  OutputFile file(job.output);
  Text reason;
  if (!file.Open(reason)) return Failed(Kind::kCannotWrite, output, reason);

  FramesWritten written;
  try {
    // Inside the try, so that running out of memory while the frames are set up is reported like
    // running out while they are written.
    const TurnFrames frames(canvas, source, origin);
    if (job.format == TurnExport::Format::Png) {
      // A PNG takes the first angle alone, so the list must not be empty; the GIF takes them all.
      written = WritePngFile(file, frames, {job.angles.front(), origin.colours, origin.MadeCanvas()}, progress);
    } else {
      written = WriteGifFile(file, frames, {job.angles, job.delayCentiseconds, origin.MadeCanvas()}, progress);
    }
  } catch (const std::bad_alloc&) {
    // An exception skips the switch below, so the unfinished output is dropped here.
    file.Discard();
    return Failed(Kind::kOutOfMemory, output, OutOfMemoryReason());
  }
  ExportOutcome outcome;
  switch (written.end) {
    case FramesWritten::End::kCancelled:
      file.Discard();
      outcome.cancelled = true;
      return outcome;
    case FramesWritten::End::kFailed:
      file.Discard();
      return Failed(Kind::kCannotWrite, output, written.reason);
    case FramesWritten::End::kWritten:
      break;
  }
  // All of it is written, but not yet in place: the size of the file that
  // will be.
  const int64_t bytes = file.Device().size();
  if (!file.Commit(reason)) return Failed(Kind::kCannotWrite, output, reason);
  outcome.written = true;
  outcome.bytes = bytes;
  return outcome;
}
