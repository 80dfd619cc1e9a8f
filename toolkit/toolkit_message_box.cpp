#include "toolkit_message_box.h"

#include <cstdio>

#include <QCoreApplication>
#include <QMessageBox>

namespace {

bool BoxesCloseThemselves() {
  const QByteArray value = qgetenv("RUOTA_TEST_CLOSE_MESSAGE_BOXES");
  return !value.isEmpty() && value != "0";
}

// The icon part of a classic style number: 16 stop, 32 question, 48
// exclamation, 64 information.
QMessageBox::Icon IconOf(int style) {
  switch (style & 0x70) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

void ShowMessageBox(QWidget* parent, const QString& text, int style) {
  if (BoxesCloseThemselves()) {
    std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    return;
  }
  QMessageBox box(IconOf(style), QCoreApplication::applicationName(), text, QMessageBox::Ok, parent);
  box.exec();
}
