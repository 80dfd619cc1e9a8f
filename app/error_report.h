#pragma once
// What the program says when something fails, in one place: a line on
// standard error, "ruota: <text>", and where the window can show it, a
// modal critical box with the same text without "ruota: ", titled with the
// application's name. A failure about a file reads "<full path>: <reason>"
// in both (TurnFailure::Message).

#include <exception>

#include <QString>

// The line on standard error alone: what a user on a terminal should know.
void Complain(const QString& text);

// The platform's standard error report: the line on standard error, then
// the box.
void ShowErrorReport(const QString& text);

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
