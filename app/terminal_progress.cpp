#include "terminal_progress.h"

#include <unistd.h>

#include <cstdio>

#include "languages.h"
#include "text.h"

namespace {

// Often enough to be seen moving, seldom enough to cost nothing.
constexpr qint64 kEveryMs = 50;

}  // namespace

TerminalProgress::TerminalProgress(QString output)
    : terminal_(::isatty(STDERR_FILENO) == 1), output_(std::move(output)) {}

TerminalProgress::~TerminalProgress() {
  if (!sinceShown_.isValid()) return;
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

ExportProgress TerminalProgress::Callback() {
  if (!terminal_) return {};
  return [this](int done, int total) {
    Show(done, total);
    return true;
  };
}

void TerminalProgress::Show(int done, int total) {
  if (total <= 1) return;
  if (sinceShown_.isValid() && done < total && sinceShown_.elapsed() < kEveryMs) return;
  sinceShown_.start();
  // The counts only grow, so each line covers the one before it whole.
  const Text line = Text(QT_TRANSLATE_NOOP("ruota", "writing %1: %2 of %3 frames")).Arg(output_).Arg(done).Arg(total);
  std::fprintf(stderr, "\rruota: %s", line.In(TerminalLanguage()).toLocal8Bit().constData());
  std::fflush(stderr);
}
