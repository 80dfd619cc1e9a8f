#pragma once
// The command line's export said as it goes, while standard error is a
// terminal: one line, written over at each frame, "ruota: writing
// turn.gif: 120 of 306 frames", and once the file is in place over again
// with its size, "ruota: wrote turn.gif: 306 frames, 39.2 MB"; ended with
// the export so that whatever follows starts a line of its own. On anything
// but a terminal (a file, a pipe) nothing is written. A single frame has no
// progress to show, and says nothing of its size either.
//
// Sizes are decimal, with one decimal place, rounded half up: "812 bytes"
// below 1000 bytes, then kB (1000 bytes) to 999.9 kB, MB (10^6 bytes) to
// 999.9 MB, and GB (10^9 bytes) beyond.

#include <QElapsedTimer>
#include <QString>

#include "text.h"
#include "turn_frames.h"

class TerminalProgress {
 public:
  // For writing `output`, the name as the user gave it, printed as every
  // name is (file_name.h).
  explicit TerminalProgress(const QString& output);
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  // The export's progress callback; it never cancels.
  ExportProgress Callback();
  // The file is in place, `bytes` long: the line says so, where it was shown.
  void Wrote(qint64 bytes);

 private:
  void Show(int done, int total);
  // Writes `line` over the one shown, blanking what is left of a longer one.
  void Put(const QString& line);

  const bool terminal_;
  const QString output_;
  QElapsedTimer sinceShown_;   // invalid until the line is first written
  int total_ = 0;              // frames in all, once the line is shown
  qsizetype shownLength_ = 0;  // characters of the line last written
};

// A file's size as the progress line says it: "39.2 MB", "306.4 kB",
// "812 bytes" (the rule above).
Text FileSizeText(qint64 bytes);
