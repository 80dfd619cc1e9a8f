#include "terminal_progress.h"

#include <unistd.h>

#include <cstdio>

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
  const QString line = QStringLiteral("\rruota: writing %1: %2 of %3 frames").arg(output_).arg(done).arg(total);
  std::fputs(line.toLocal8Bit().constData(), stderr);
  std::fflush(stderr);
}
