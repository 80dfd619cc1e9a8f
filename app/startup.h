#pragma once
// The window from start to end: created for the turn a request asks for,
// its load event run, shown, and the event loop run until it is closed.
// Every way the program opens its window comes here: without arguments,
// with options only, with a SOURCE.

#include "frame_angle.h"
#include "turn_request.h"

// The window with its first frame at `first`. Returns the exit
// status: 0 after the window was closed, 1 when a picture could not be
// taken (after the error report, "<full path>: <reason>" on standard error
// and in a box; the window was never shown).
int RunWindow(const TurnRequest& request, const FrameAngle& first = FrameAngle());
