#include "program_dir.h"

#include <QCoreApplication>
#include <QDir>

QString ProgramDirectory() { return QCoreApplication::applicationDirPath(); }

QString PathInDirectory(const QString& directory, const QString& name) {
  return directory + QDir::separator() + name;
}
