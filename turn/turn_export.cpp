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
#include "png_sequence.h"
#include "sequence_output.h"
#include "turn_frames.h"
#include "webp_file.h"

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
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QStringLiteral("gif")) return TurnExport::Format::Gif;
  if (suffix == QStringLiteral("png")) return TurnExport::Format::Png;
  if (suffix == QStringLiteral("webp")) return TurnExport::Format::Webp;
  return std::nullopt;
}

namespace {

// The outcome of an export whose frames ended as `written`, a failure
// naming `output`; what was not written the caller has discarded.
ExportOutcome Ended(const FramesWritten& written, const QString& output) {
  ExportOutcome outcome;
  switch (written.end) {
    case FramesWritten::End::kCancelled:
      outcome.cancelled = true;
      return outcome;
    case FramesWritten::End::kFailed:
      return Failed(Kind::kCannotWrite, output, written.reason);
    case FramesWritten::End::kWritten:
      break;
  }
  outcome.written = true;
  return outcome;
}

// A sequence of PNG files, every one of them or none.
ExportOutcome ExportSequence(const Picture& canvas, const Picture& source, const TurnOrigin& origin,
                             const TurnExport& job, const ExportProgress& progress) {
  SequenceName name = SequenceName::Parse(job.output);
  if (name.GetKind() != SequenceName::Kind::kSequence) {
    return Failed(Kind::kWrongFormat, AbsoluteName(job.output),
                  name.GetKind() == SequenceName::Kind::kInvalid
                      ? name.Reason()
                      : Text(QT_TRANSLATE_NOOP("ruota", "a sequence's name holds its frame number, %d or %0Nd")));
  }
  SequenceOutput output(std::move(name));
  if (std::optional<TurnFailure> failure = output.Open(origin.inputs, static_cast<int>(job.angles.size()))) {
    ExportOutcome outcome;
    outcome.failure = std::move(failure);
    return outcome;
  }
  FramesWritten written;
  QString failedFile;
  try {
    const TurnFrames frames(canvas, source, origin);
    written = WritePngSequence(output, frames, {job.angles, origin.colours, origin.MadeCanvas()}, progress, failedFile);
  } catch (const std::bad_alloc&) {
    output.Discard();
    return Failed(Kind::kOutOfMemory, AbsoluteName(job.output), OutOfMemoryReason());
  }
  if (written.end != FramesWritten::End::kWritten) {
    output.Discard();
    return Ended(written, failedFile.isEmpty() ? AbsoluteName(job.output) : failedFile);
  }
  if (std::optional<TurnFailure> failure = output.Commit()) {
    ExportOutcome outcome;
    outcome.failure = std::move(failure);
    return outcome;
  }
  ExportOutcome outcome = Ended(written, AbsoluteName(job.output));
  outcome.bytes = output.Bytes();
  return outcome;
}

}  // namespace

ExportOutcome ExportTurn(const Picture& canvas, const Picture& source, const TurnOrigin& origin, const TurnExport& job,
                         const ExportProgress& progress) {
  if (canvas.BitsPerPixel() != 8) {
    // The remap's own words, as they are: "<canvas>: 8-bit bitmaps only".
    return Failed(Kind::kNotEightBit, origin.canvasPath, Text::Verbatim(EightBitOnlyWords()));
  }
  if (job.format == TurnExport::Format::PngSequence) return ExportSequence(canvas, source, origin, job, progress);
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
    const TurnFrames frames(canvas, source, origin);
    if (job.format == TurnExport::Format::Png) {
      written = WritePngFile(file, frames, {job.angles.front(), origin.colours, origin.MadeCanvas()}, progress);
    } else if (job.format == TurnExport::Format::Webp) {
      written =
          WriteWebpFile(file, frames, {job.angles, job.delayCentiseconds, job.quality, origin.MadeCanvas()}, progress);
    } else {
      written = WriteGifFile(file, frames, {job.angles, job.delayCentiseconds, origin.MadeCanvas()}, progress);
    }
  } catch (const std::bad_alloc&) {
    file.Discard();
    return Failed(Kind::kOutOfMemory, output, OutOfMemoryReason());
  }
  if (written.end != FramesWritten::End::kWritten) {
    file.Discard();
    return Ended(written, output);
  }
  // All of it is written, but not yet in place: the size of the file that
  // will be.
  const int64_t bytes = file.Device().size();
  if (!file.Commit(reason)) return Failed(Kind::kCannotWrite, output, reason);
  ExportOutcome outcome = Ended(written, output);
  outcome.bytes = bytes;
  return outcome;
}
