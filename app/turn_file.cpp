/*
 * Builds an export job from a pair of pictures and their origin, and runs a job behind two checks
 * that return before ExportTurn is called, so a refused job draws no frame.
 */
#include "turn_file.h"

#include <QFileInfo>

#include "message_box.h"
#include "output_file.h"
#include "picture.h"
#include "turn_pictures.h"

TurnExport ExportOf(Picture& canvas, const Picture& source, const TurnOrigin& origin) {
  TurnExport job;
  job.canvas = &canvas;
  job.source = &source;
  job.transparentBackground = origin.madeCanvas;
  job.colours = origin.colours;
  return job;
}

TurnFileOutcome WriteTurnFile(const TurnExport& job, const TurnOrigin& origin, const ExportProgress& progress) {
  TurnFileOutcome outcome;
  // The canvas is dereferenced before anything else, so the job must already hold one.
  if (job.canvas->BitsPerPixel() != 8) {
    // The remap's own message, with its leading space: "<canvas>: 8-bit bitmaps only".
    outcome.error = origin.canvasPath + QStringLiteral(":") +
                    QString::fromUtf8(kEightBitOnly.data(), static_cast<qsizetype>(kEightBitOnly.size()));
    return outcome;
  }
  const QString output = QFileInfo(job.output).absoluteFilePath();
  if (IsOneOf(job.output, origin.inputs)) {
    outcome.error = output + QStringLiteral(": is an input of this export; it is never written");
    return outcome;
  }
  const ExportOutcome exported = ExportTurn(job, progress);
  outcome.written = exported.written;
  outcome.cancelled = exported.cancelled;
  // A cancelled export leaves the error empty; callers tell it from a failure by the cancelled
  // flag.
  if (!exported.written && !exported.cancelled) outcome.error = output + QStringLiteral(": ") + exported.reason;
  return outcome;
}
