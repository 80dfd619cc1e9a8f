#pragma once
// The command line's export said as it goes, while standard error is a
// terminal: one line, written over at each frame, "ruota: writing
// turn.gif: 120 of 306 frames", ended with the export so that whatever
// follows starts a line of its own. On anything but a terminal (a file, a
// pipe) nothing is written. A single frame has no progress to show.

#include <QElapsedTimer>
#include <QString>

#include "turn_frames.h"

class TerminalProgress {
 public:
  // For writing `output`, the name as the user gave it.
  explicit TerminalProgress(QString output);
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  // The export's progress callback; it never cancels.
  ExportProgress Callback();

 private:
  void Show(int done, int total);

  const bool terminal_;
  const QString output_;
  QElapsedTimer sinceShown_;  // invalid until the line is first written
};
