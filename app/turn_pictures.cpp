/*
 * Chooses the files from what the command line names, then reads the canvas before the source, so
 * when both are unreadable the canvas is the one reported. A source taken as stored returns early;
 * any other is converted, using the palette of an 8-bit canvas already read or bringing a new
 * canvas with it. The origin is filled in along the way, so after a failure it and the pictures
 * may be partly set.
 */
#include "turn_pictures.h"

#include <QFileInfo>
#include <QImage>

#include "command_line.h"
#include "form1.h"
#include "picture_import.h"
#include "program_dir.h"
#include "turn_export.h"

namespace {

QString Absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

}  // namespace

bool LoadTurnPictures(const CommandLine& line, const QString& programDirectory, TurnPictures& pictures,
                      QString& error, QStringList& notes) {
  const bool shipped = line.source.isEmpty();
  const QString sourceFile = shipped ? PathInDirectory(programDirectory, QString::fromUtf8(Form1::kSourceFile)) : line.source;
  QString canvasFile = line.canvas;
  // The name stays empty only when a source is to be converted and no canvas was named; the canvas
  // then comes out of the conversion.
  if (canvasFile.isEmpty() && (shipped || line.asStored)) {
    canvasFile = PathInDirectory(programDirectory, QString::fromUtf8(Form1::kCanvasFile));
  }
  TurnOrigin& origin = pictures.origin;
  origin.sourcePath = Absolute(sourceFile);

  // The canvas first, as at start-up.
  if (!canvasFile.isEmpty()) {
    origin.canvasPath = Absolute(canvasFile);
    origin.inputs << canvasFile;
    ImportResult canvas = ReadCanvas(canvasFile);
    if (!canvas.picture) {
      error = origin.canvasPath + QStringLiteral(": ") + canvas.reason;
      return false;
    }
    pictures.canvas = std::move(canvas.picture);
  }

  origin.inputs << sourceFile;
  if (shipped || line.asStored) {
    ImportResult source = ReadStoredIndices(sourceFile);
    if (!source.picture) {
      error = origin.sourcePath + QStringLiteral(": ") + source.reason;
      return false;
    }
    pictures.source = std::move(source.picture);
    // Counted from the stored indices: a source whose largest index is 40 needs 41 entries.
    origin.colours = ColoursDrawnFrom(*pictures.source);
    return true;
  }

  QImage image;
  QSize given;
  QString reason;
  if (!ReadShownImage(sourceFile, image, given, reason)) {
    error = origin.sourcePath + QStringLiteral(": ") + reason;
    return false;
  }
  // A canvas that is not 8-bit lends no palette; the remap refuses it later.
  const Picture* lender = pictures.canvas && pictures.canvas->BitsPerPixel() == 8 ? pictures.canvas.get() : nullptr;
  ConvertedPicture converted = ConvertForTurn(image, lender);
  if (converted.drawn != given) {
    notes << QStringLiteral("%1: scaled from %2x%3 to %4x%5 to fit the turn")
                 .arg(line.source)
                 .arg(given.width())
                 .arg(given.height())
                 .arg(converted.drawn.width())
                 .arg(converted.drawn.height());
  }
  pictures.source = std::move(converted.source);
  // Without a canvas file the conversion's own canvas and colour count are taken together.
  // Otherwise its canvas is dropped, and the count comes from the indices the source holds.
  if (!pictures.canvas) {
    pictures.canvas = std::move(converted.canvas);
    origin.madeCanvas = true;
    origin.colours = converted.colours;
  } else {
    origin.colours = ColoursDrawnFrom(*pictures.source);
  }
  return true;
}
