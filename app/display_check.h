#pragma once
// Whether the window can open, asked before the toolkit starts, since Qt
// ends the program with an abort when it finds no display. A display is
// there when QT_QPA_PLATFORM names a platform (offscreen and vnc count: the
// user asked for them), when DISPLAY names an X server that takes a
// connection, or when WAYLAND_DISPLAY is set.
bool DisplayAvailable();
