#include "turn_failure.h"

QString TurnFailure::Message() const { return path.isEmpty() ? reason : path + QStringLiteral(": ") + reason; }

TurnFailure Refusal(TurnFailure::Kind kind, const QString& reason) {
  TurnFailure failure;
  failure.kind = kind;
  failure.reason = reason;
  return failure;
}
