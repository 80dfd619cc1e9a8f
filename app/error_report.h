#pragma once
// What the program says when something fails, in one place: a line on
// standard error, "ruota: <text>", in the locale's language, and where the
// window can show it, a modal critical box with the same text in Italian
// without "ruota: ", titled with the application's name (languages.h). A
// failure about a file reads "<full path>: <reason>" in both
// (TurnFailure::Message).

#include <exception>

#include "text.h"

// The line on standard error alone: what a user on a terminal should know.
void Complain(const Text& text);

// The platform's standard error report: the line on standard error, then
// the box.
void ShowErrorReport(const Text& text);

// The report for an error that leaves an event handler, after which the
// program ends at once with exit status 1.
[[noreturn]] void EndWithErrorReport(const Text& text);

// What an exception says in the program's words: memory that ran out and
// the turning core's overflow by their kind, any other in its own words.
Text ReasonOf(const std::exception& error);

// Runs an event handler. Qt lets no exception pass through its event loop,
// so an error that leaves the handler ends the program here, through the
// report.
template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    EndWithErrorReport(ReasonOf(error));
  } catch (...) {
    EndWithErrorReport(Text(QT_TRANSLATE_NOOP("ruota", "unexpected error")));
  }
}
