/*
 * Answers from Qt's application object, keeping no state here.
 */
#include "program_dir.h"

#include <QCoreApplication>

QString ProgramDirectory() { return QCoreApplication::applicationDirPath(); }
