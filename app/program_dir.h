#pragma once
// Where the program finds its pictures: the directory that holds the
// program file itself, never the working directory.

#include <QString>

// The directory's path as the toolkit gives it, without a separator at its
// end; needs the application object to exist.
QString ProgramDirectory();
