/*
 * Runs a stack-owned box in a nested event loop, so other events are still handled while the
 * caller waits.
 */
#include "toolkit_message_box.h"

#include <QCoreApplication>
#include <QMessageBox>

void ShowMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon, const QString& title) {
  QMessageBox box(icon, title.isEmpty() ? QCoreApplication::applicationName() : title, text, QMessageBox::Ok, parent);
  box.exec();
}
