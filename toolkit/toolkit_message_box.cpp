#include "toolkit_message_box.h"

#include <cstdio>

#include <QCoreApplication>
#include <QMessageBox>

namespace {

bool BoxesCloseThemselves() {
  const QByteArray value = qgetenv("RUOTA_TEST_CLOSE_MESSAGE_BOXES");
  return !value.isEmpty() && value != "0";
}

}  // namespace

void ShowMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon, const QString& title) {
  if (BoxesCloseThemselves()) {
    std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    return;
  }
  QMessageBox box(icon, title.isEmpty() ? QCoreApplication::applicationName() : title, text, QMessageBox::Ok, parent);
  box.exec();
}
