#pragma once
// The languages the program speaks.
//
// The window speaks Italian, whatever the locale: its own texts are
// Italian, the program's messages come from its Italian catalogue, and
// Qt's own dialogs, buttons and boxes from Qt's (InstallQtLanguage).
//
// The command line, standard output and standard error alike, speaks the
// locale's language, as GNU tools do: of the languages the environment asks
// for, in its order, the first the program speaks (Italian, or English, the
// language its texts are written in), and English when it asks for none of
// them. The environment is read as QLocale::system() reads it (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG), whether or not the C library has the locale.
// In window mode one failure is said in both: the line on standard error in
// the locale's language, the box in Italian.
//
// The program's catalogues are built into it, as the resource
// :/i18n/ruota_<language>.qm (made from translations/), so that a copy of
// the program finds them wherever it stands.

#include <QString>

#include "text.h"

const Language& WindowLanguage();
const Language& TerminalLanguage();

// Has Qt speak `language` from now on, in the application, which must
// exist: its own texts from its catalogue, qtbase_<name>.qm in Qt's
// translations directory (QLibraryInfo::TranslationsPath), and its dates and
// numbers (a file dialog's) as the language writes them. English needs no
// catalogue and leaves the locale's. Returns the catalogue's path when it
// could not be loaded, empty otherwise.
QString InstallQtLanguage(const Language& language);
