#pragma once
// Where the program finds its pictures: the directory that holds the
// program file itself, never the working directory.

#include <QString>

// The directory's path as the toolkit gives it, without a separator at its
// end; needs the application object to exist.
QString ProgramDirectory();

// `directory`, the platform's separator and `name`, joined as they are: no
// separator is added or removed beyond that one.
QString PathInDirectory(const QString& directory, const QString& name);
