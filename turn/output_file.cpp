#include "output_file.h"

#include <sys/stat.h>

#include <cerrno>

#include <QFile>
#include <QFileInfo>

namespace {

// "cannot write: " and the system's words, first letter lower case.
Text CannotWrite(QString words) {
  if (!words.isEmpty()) words[0] = words[0].toLower();
  return Text(QT_TRANSLATE_NOOP("ruota", "cannot write: %1")).Arg(words);
}

Text NotRegular() { return Text(QT_TRANSLATE_NOOP("ruota", "not a regular file")); }

// What `path` names once its symbolic links are followed is a directory, a
// FIFO, a socket or a device: replacing it would take the node away (a
// device of the system, for a link into /dev), and writing into it is no
// file of ours. A path that names nothing yet is fine.
bool IsOtherThanRegularFile(const QString& path) {
  struct stat target {};
  return ::stat(QFile::encodeName(path).constData(), &target) == 0 && !S_ISREG(target.st_mode);
}

}  // namespace

bool IsOneOf(const QString& output, const QStringList& inputs) {
  struct stat target {};
  const bool known = ::stat(QFile::encodeName(output).constData(), &target) == 0;
  const QString canonical = QFileInfo(output).canonicalFilePath();
  for (const QString& input : inputs) {
    if (input.isEmpty()) continue;
    struct stat other {};
    if (known && ::stat(QFile::encodeName(input).constData(), &other) == 0) {
      if (target.st_dev == other.st_dev && target.st_ino == other.st_ino) return true;
      continue;
    }
    if (!canonical.isEmpty() && canonical == QFileInfo(input).canonicalFilePath()) return true;
  }
  return false;
}

OutputFile::OutputFile(const QString& path) : file_(path) {}

bool OutputFile::Open(Text& reason) {
  if (IsOtherThanRegularFile(file_.fileName())) {
    reason = NotRegular();
    return false;
  }
  if (file_.open(QIODevice::WriteOnly)) return true;
  reason = CannotWrite(file_.errorString());
  return false;
}

bool OutputFile::Write(const uint8_t* data, std::size_t size) {
  const auto length = static_cast<qint64>(size);
  errno = 0;
  if (file_.write(reinterpret_cast<const char*>(data), length) == length) return true;
  const int error = errno;
  if (writeError_.IsEmpty()) writeError_ = CannotWrite(error != 0 ? qt_error_string(error) : file_.errorString());
  return false;
}

Text OutputFile::WriteError() const {
  if (!writeError_.IsEmpty()) return writeError_;
  if (file_.error() == QFileDevice::NoError) return {};
  return CannotWrite(file_.errorString());
}

bool OutputFile::Commit(Text& reason) {
  // The target may have become another kind of node while the file was
  // written; it is left as it is then.
  if (IsOtherThanRegularFile(file_.fileName())) {
    file_.cancelWriting();
    reason = NotRegular();
    return false;
  }
  // A write that failed keeps its reason in the file's error string, and
  // commit then refuses.
  if (file_.error() == QFileDevice::NoError && file_.commit()) return true;
  reason = WriteError();
  if (reason.IsEmpty()) reason = CannotWrite(file_.errorString());
  file_.cancelWriting();
  return false;
}
