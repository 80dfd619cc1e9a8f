#pragma once
// The program's message boxes on Qt: modal, titled with the application's
// name, icon and buttons given by a classic style number (16: critical
// stop, OK only; the buttons part of the number is always taken as OK only).
//
// With the environment variable RUOTA_TEST_CLOSE_MESSAGE_BOXES set (and not
// "0"), a box closes itself at once as if OK had been pressed, after writing
// "message: <text>" on standard error, so that tests never wait on a modal
// box. Without it nothing is written and the user closes the box.

#include <QString>

class QWidget;

// Style number of a critical-stop box with a single OK button.
inline constexpr int kCriticalStop = 16;

// Shows the box over `parent` (or centred on the screen without one) and
// returns once it is closed.
void ShowMessageBox(QWidget* parent, const QString& text, int style);
