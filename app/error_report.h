#pragma once
// The standard error report: the text on standard error, then a modal
// critical message box titled with the application's name.

#include <exception>

#include <QString>

void ShowErrorReport(const QString& text);

// One line on standard error, "ruota: <text>": what a user on a terminal
// should know.
void Complain(const QString& text);

// The report for an error that leaves an event handler, after which the
// program ends at once with exit status 1.
[[noreturn]] void EndWithErrorReport(const QString& text);

// Runs an event handler. Qt lets no exception pass through its event loop,
// so an error that leaves the handler ends the program here, through the
// report.
template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    EndWithErrorReport(QString::fromUtf8(error.what()));
  } catch (...) {
    EndWithErrorReport(QStringLiteral("unexpected error"));
  }
}
