/*
 * Resolves a request to the two paths to read, falling back to the shipped names in the program's
 * directory.
 */
#include "turn_request.h"

#include <QDir>

TurnRequest TurnRequest::Shipped(const QString& directory) {
  TurnRequest request;
  request.programDirectory = directory;
  return request;
}

QString TurnRequest::CanvasFile() const {
  if (!canvas.isEmpty()) return canvas;
  return ShippedCanvas() ? PathInDirectory(programDirectory, QString::fromUtf8(kShippedCanvasFile)) : QString();
}

// asStored plays no part here: a given source is read from its own path either way.
QString TurnRequest::SourceFile() const {
  return ShippedSource() ? PathInDirectory(programDirectory, QString::fromUtf8(kShippedSourceFile)) : source;
}

QString PathInDirectory(const QString& directory, const QString& name) { return directory + QDir::separator() + name; }
