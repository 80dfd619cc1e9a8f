/*
 * The constructor puts a memory file in the place of descriptor 2 and the destructor puts the old
 * one back. The lock is held for the object's whole life, so it must be destroyed on the thread
 * that made it.
 */
#include "stderr_capture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include <QStringList>

namespace {

std::recursive_mutex capturing;
thread_local int depth = 0;

}  // namespace

StderrCapture::StderrCapture() {
  capturing.lock();
  // A nested capture keeps both descriptors at -1, so its destructor only counts down and unlocks.
  if (depth++ > 0) return;
  std::fflush(stderr);
  capture_ = ::memfd_create("ruota-stderr", MFD_CLOEXEC);
  if (capture_ < 0) return;
  saved_ = ::dup(STDERR_FILENO);
  if (saved_ < 0 || ::dup2(capture_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) ::close(saved_);
    saved_ = -1;
  }
}

StderrCapture::~StderrCapture() {
  if (saved_ >= 0) {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  if (capture_ >= 0) ::close(capture_);
  --depth;
  capturing.unlock();
}

QString StderrCapture::Words() const {
  if (saved_ < 0) return {};
  std::fflush(stderr);
  QByteArray written;
  char chunk[4096];
  for (off_t at = 0; written.size() < 4 * kLongestWords;) {
    // pread leaves alone the file offset that descriptor 2 shares, so later writes still land at
    // the end.
    const ssize_t got = ::pread(capture_, chunk, sizeof chunk, at);
    if (got <= 0) break;
    written.append(chunk, got);
    at += got;
  }
  QStringList lines;
  for (const QString& line : QString::fromUtf8(written).split(QLatin1Char('\n'))) {
    QString kept;
    for (const QChar c : line) {
      if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format) kept += c;
    }
    if (!kept.trimmed().isEmpty()) lines << kept.trimmed();
  }
  QString words = lines.join(QStringLiteral("; "));
  if (words.size() > kLongestWords) words = words.left(kLongestWords) + QStringLiteral("...");
  return words;
}
