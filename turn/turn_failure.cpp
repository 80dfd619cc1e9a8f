/*
 * Makes a failure from a kind and a reason, and words it with its path when set.
 */
#include "turn_failure.h"

Text TurnFailure::Message() const { return path.isEmpty() ? reason : Text::Form("%1: %2").Arg(path).Arg(reason); }

TurnFailure Refusal(TurnFailure::Kind kind, Text reason) {
  TurnFailure failure;
  failure.kind = kind;
  failure.reason = std::move(reason);
  return failure;
}
