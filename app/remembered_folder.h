#pragma once
// The folder the window's file dialogs start in: the one used last, kept
// with QSettings (organisation and application "ruota": on Linux
// $XDG_CONFIG_HOME/ruota/ruota.conf, ~/.config by default), so that it
// outlives the program. Until a dialog has been used, or when the folder
// kept is gone, the user's pictures folder, or the home folder without one.

#include <QString>

QString RememberedFolder();
void RememberFolder(const QString& folder);
