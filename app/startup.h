#pragma once
#include <QString>

struct TurnPictures;

// Creates the window, runs its load event with the pictures of
// `pictureDirectory`, shows it and runs the event loop until it is closed.
// Returns the exit status: 0 after the window was closed, 1 when start-up
// failed (after the error report; the window was never shown).
int RunProgram(const QString& pictureDirectory);

// The same with pictures given from outside: the window titled `title`, its
// slider starting at `position`, its icon from `pictureDirectory`.
int RunProgramWith(const QString& pictureDirectory, TurnPictures pictures, const QString& title, int position);
