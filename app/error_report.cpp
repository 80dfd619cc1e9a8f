#include "error_report.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "languages.h"
#include "rounding.h"
#include "toolkit_message_box.h"
#include "turn_failure.h"

void Complain(const Text& text) {
  std::fprintf(stderr, "ruota: %s\n", text.In(TerminalLanguage()).toLocal8Bit().constData());
  std::fflush(stderr);
}

void ShowErrorReport(const Text& text) {
  Complain(text);
  ShowMessageBox(nullptr, text.In(WindowLanguage()), QMessageBox::Critical);
}

void EndWithErrorReport(const Text& text) {
  ShowErrorReport(text);
  // Straight out: the handler that failed may sit inside a sweep, inside
  // the event loop, with its window half-way through a frame; nothing of it
  // is unwound or destroyed.
  std::fflush(nullptr);
  std::_Exit(1);
}

Text ReasonOf(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return NotEnoughMemory();
  if (dynamic_cast<const Overflow*>(&error) != nullptr) return Text(QT_TRANSLATE_NOOP("ruota", "overflow"));
  return Text::Verbatim(QString::fromUtf8(error.what()));
}
