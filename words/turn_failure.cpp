/*
 * Makes failures that start without a path, and words them with the quoted path once a caller has
 * set it.
 */
#include "turn_failure.h"

#include "file_name.h"

Text TurnFailure::Message() const {
  // The reason stays a Text argument, so it is translated only when In is called; a "%2" in the
  // path is not filled.
  return path.isEmpty() ? reason : Text::Form("%1: %2").Arg(QuotedName(path)).Arg(reason);
}

TurnFailure Refusal(TurnFailure::Kind kind, Text reason) {
  TurnFailure failure;
  failure.kind = kind;
  failure.reason = std::move(reason);
  return failure;
}

Text NotEnoughMemory() { return Text(QT_TRANSLATE_NOOP("ruota", "not enough memory")); }
