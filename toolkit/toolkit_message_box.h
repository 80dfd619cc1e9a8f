#pragma once
// The program's message boxes on Qt: modal, titled with the application's
// name unless given a title of their own, with the given icon and a single
// OK button.

#include <QMessageBox>
#include <QString>

class QWidget;

// Shows the box over `parent` (or centred on the screen without one) and
// returns once it is closed.
void ShowMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon, const QString& title = {});
