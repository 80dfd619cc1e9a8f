#pragma once
// One frame of the turn as a PNG: the canvas's indices with its palette,
// index 0 fully transparent on a made canvas, at 96 dpi whichever process
// writes it, so that the window's file and the command line's are the same.

#include <QString>

#include "picture.h"

class QIODevice;

// `colours` palette entries are written (every index in the canvas is
// below it); false with the reason.
bool WritePngFrame(const Picture& canvas, int colours, bool transparentBackground, QIODevice& device,
                   QString& reason);
