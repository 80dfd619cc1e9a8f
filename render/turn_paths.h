#pragma once
// Each path's own entry to the true turns (instruction_set.h): what
// ExactTurn and FilteredTurn do on the fastest path, on the one asked for.
// The tests hold every path this machine can run to the same bytes through
// these. False, and nothing drawn, for a path that CanTake refuses, and
// where the turn itself would refuse.

#include "exact_turn.h"
#include "filtered_turn.h"
#include "instruction_set.h"

bool ExactTurnOn(TurnPath path, const Picture& source, const TurnBackground& background, Picture& canvas,
                 const TurnAngle& angle, const TurnPlacement& placement);
bool ExactTurnOn(TurnPath path, const Picture& source, Picture& canvas, const TurnAngle& angle,
                 const TurnPlacement& placement);
bool FilteredTurnOn(TurnPath path, const Picture& source, Picture& canvas, const TurnAngle& angle,
                    const TurnPlacement& placement, TurnQuality quality, int threads = 1);
