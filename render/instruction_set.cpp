/*
 * Joins build flags with one cached processor check to tell which turn paths can run.
 */
#include "instruction_set.h"

namespace {

bool HasAvx2() {
#if RUOTA_AVX2
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
#else
  return false;
#endif
}

}  // namespace

bool CanTake(TurnPath path) {
  switch (path) {
    case TurnPath::kPlain:
      return true;
    case TurnPath::kSse2:
      return RUOTA_SSE2 != 0;
    case TurnPath::kAvx2:
      return HasAvx2();
  }
  // Reached only by a value that is no enumerator, such as a cast integer.
  return false;
}

TurnPath FastestTurnPath() {
  static const TurnPath fastest = HasAvx2() ? TurnPath::kAvx2 : RUOTA_SSE2 ? TurnPath::kSse2 : TurnPath::kPlain;
  return fastest;
}
