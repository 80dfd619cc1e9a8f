#pragma once
// The true turns done the plain way, one pixel at a time, each step as
// render/shear_plan.h and render/filtered_turn.cpp write it down: the
// measure the turns of render/ are held to, byte for byte, whatever their
// paths (SSE2 or plain C++) and however many threads they take.

#include "exact_turn.h"
#include "filtered_turn.h"

class Picture;
class TurnAngle;
class TurnPlacement;

// As ExactTurn (exact_turn.h): each pixel of the picture through the three
// shears by itself.
bool ReferenceExactTurn(const Picture& source, const TurnBackground& background, Picture& canvas,
                        const TurnAngle& angle, const TurnPlacement& placement);
bool ReferenceExactTurn(const Picture& source, Picture& canvas, const TurnAngle& angle, const TurnPlacement& placement);

// As FilteredTurn (filtered_turn.h), on the calling thread: each moved
// pixel of each pass summed by itself.
bool ReferenceFilteredTurn(const Picture& source, Picture& canvas, const TurnAngle& angle,
                           const TurnPlacement& placement, TurnQuality quality);
