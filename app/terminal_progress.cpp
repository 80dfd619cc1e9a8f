#include "terminal_progress.h"

#include <unistd.h>

#include <cstdio>

#include "file_name.h"
#include "languages.h"
#include "text.h"

namespace {

// Often enough to be seen moving, seldom enough to cost nothing.
constexpr qint64 kEveryMs = 50;

}  // namespace

TerminalProgress::TerminalProgress(const QString& output)
    : terminal_(::isatty(STDERR_FILENO) == 1), output_(QuotedName(output)) {}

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
  total_ = total;
  // The counts only grow, so each line covers the one before it whole.
  Put(Text(QT_TRANSLATE_NOOP("ruota", "writing %1: %2 of %3 frames"))
          .Arg(output_)
          .Arg(done)
          .Arg(total)
          .In(TerminalLanguage()));
}

void TerminalProgress::Wrote(qint64 bytes) {
  if (!sinceShown_.isValid()) return;
  Put(Text(QT_TRANSLATE_NOOP("ruota", "wrote %1: %2 frames, %3"))
          .Arg(output_)
          .Arg(total_)
          .Arg(FileSizeText(bytes))
          .In(TerminalLanguage()));
}

void TerminalProgress::Put(const QString& line) {
  QString shown = QStringLiteral("ruota: ") + line;
  const qsizetype length = shown.size();
  if (length < shownLength_) shown += QString(shownLength_ - length, QLatin1Char(' '));
  shownLength_ = length;
  std::fprintf(stderr, "\r%s", shown.toLocal8Bit().constData());
  std::fflush(stderr);
}

Text FileSizeText(qint64 bytes) {
  if (bytes < 1000) return Text(QT_TRANSLATE_NOOP("ruota", "%1 bytes")).Arg(bytes);
  // Tenths of the unit, rounded half up; a size that rounds to 1000.0 of
  // one unit is said as 1.0 of the next.
  const auto tenths = [bytes](qint64 unit) { return (bytes + unit / 20) / (unit / 10); };
  const char* pattern = QT_TRANSLATE_NOOP("ruota", "%1.%2 GB");
  qint64 count = tenths(1000000000);
  if (tenths(1000) < 10000) {
    pattern = QT_TRANSLATE_NOOP("ruota", "%1.%2 kB");
    count = tenths(1000);
  } else if (tenths(1000000) < 10000) {
    pattern = QT_TRANSLATE_NOOP("ruota", "%1.%2 MB");
    count = tenths(1000000);
  }
  return Text(pattern).Arg(count / 10).Arg(count % 10);
}
