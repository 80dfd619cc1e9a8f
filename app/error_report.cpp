#include "error_report.h"

#include <cstdio>
#include <cstdlib>

#include "toolkit_message_box.h"

void Complain(const QString& text) {
  std::fprintf(stderr, "ruota: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

void ShowErrorReport(const QString& text) {
  Complain(text);
  ShowMessageBox(nullptr, text, QMessageBox::Critical);
}

void EndWithErrorReport(const QString& text) {
  ShowErrorReport(text);
  // Straight out: the handler that failed may sit inside a sweep, inside
  // the event loop, with its window half-way through a frame; nothing of it
  // is unwound or destroyed.
  std::fflush(nullptr);
  std::_Exit(1);
}
