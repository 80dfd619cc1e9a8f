#pragma once
// The program's message boxes on Qt: modal, titled with the application's
// name unless given a title of their own, with the given icon and a single
// OK button.
//
// With the environment variable RUOTA_TEST_CLOSE_MESSAGE_BOXES set (and not
// "0"), a box closes itself at once as if OK had been pressed, after writing
// "message: <text>" on standard error, so that tests never wait on a modal
// box. Without it nothing is written and the user closes the box.

#include <QMessageBox>
#include <QString>

class QWidget;

// Shows the box over `parent` (or centred on the screen without one) and
// returns once it is closed.
void ShowMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon, const QString& title = {});
