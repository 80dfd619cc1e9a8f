/*
 * Writes an output file that takes effect only on commit, and tells whether an output path names
 * one of the inputs. Open comes first, then Write for each piece, then Commit, which refuses after
 * an error and cancels the writing. Write keeps its first failure in writeError_, and Commit
 * reports that reason ahead of the file's own.
 */
#include "output_file.h"

#include <sys/stat.h>

#include <cerrno>

#include <QFile>
#include <QFileInfo>

namespace {

QString Lowered(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toLower();
  return text;
}

}  // namespace

bool IsOneOf(const QString& output, const QStringList& inputs) {
  struct stat target {};
  const bool known = ::stat(QFile::encodeName(output).constData(), &target) == 0;
  const QString canonical = QFileInfo(output).canonicalFilePath();
  for (const QString& input : inputs) {
    if (input.isEmpty()) continue;
    struct stat other {};
    // Device and inode numbers match for hard and symbolic links too, which a comparison of paths
    // could miss. Where both files can be read this way the answer is final, hence the continue
    // below.
    if (known && ::stat(QFile::encodeName(input).constData(), &other) == 0) {
      if (target.st_dev == other.st_dev && target.st_ino == other.st_ino) return true;
      continue;
    }
    // A path that does not exist has an empty canonical form, so two missing files must not count
    // as equal.
    if (!canonical.isEmpty() && canonical == QFileInfo(input).canonicalFilePath()) return true;
  }
  return false;
}

OutputFile::OutputFile(const QString& path) : file_(path) {}

bool OutputFile::Open(QString& reason) {
  if (file_.open(QIODevice::WriteOnly)) return true;
  reason = QStringLiteral("cannot write: %1").arg(Lowered(file_.errorString()));
  return false;
}

bool OutputFile::Write(const uint8_t* data, std::size_t size) {
  const auto length = static_cast<qint64>(size);
  // Cleared so that a value left by an earlier call is not reported as this write's error.
  errno = 0;
  if (file_.write(reinterpret_cast<const char*>(data), length) == length) return true;
  const int error = errno;
  if (writeError_.isEmpty()) {
    writeError_ = QStringLiteral("cannot write: %1")
                      .arg(Lowered(error != 0 ? qt_error_string(error) : file_.errorString()));
  }
  return false;
}

QString OutputFile::WriteError() const {
  if (!writeError_.isEmpty()) return writeError_;
  if (file_.error() == QFileDevice::NoError) return {};
  return QStringLiteral("cannot write: %1").arg(Lowered(file_.errorString()));
}

bool OutputFile::Commit(QString& reason) {
  // A write that failed keeps its reason in the file's error string, and
  // commit then refuses.
  if (file_.error() == QFileDevice::NoError && file_.commit()) return true;
  reason = WriteError();
  if (reason.isEmpty()) reason = QStringLiteral("cannot write: %1").arg(Lowered(file_.errorString()));
  file_.cancelWriting();
  return false;
}
