/*
 * Stores a folder path unchecked, and tests whether it exists only when reading it back.
 */
#include "remembered_folder.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kKey = QStringLiteral("dialogs/folder");

// QSettings cannot be copied, so returning one by value relies on guaranteed elision.
QSettings Settings() { return QSettings(QStringLiteral("ruota"), QStringLiteral("ruota")); }

}  // namespace

QString RememberedFolder() {
  QString kept = Settings().value(kKey).toString();
  // QDir takes an empty path for the working directory, which would pass exists().
  if (!kept.isEmpty() && QDir(kept).exists()) return kept;
  QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures;
  return QDir::homePath();
}

void RememberFolder(const QString& folder) { Settings().setValue(kKey, folder); }
