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

// What `path` names once its symbolic links are followed is a directory, a
// FIFO, a socket or a device: replacing it would take the node away (a
// device of the system, for a link into /dev), and writing into it is no
// file of ours. A path that names nothing yet is fine.
bool IsOtherThanRegularFile(const QString& path) {
  struct stat target {};
  return ::stat(QFile::encodeName(path).constData(), &target) == 0 && !S_ISREG(target.st_mode);
}

const QString kNotRegular = QStringLiteral("not a regular file");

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

bool OutputFile::Open(QString& reason) {
  if (IsOtherThanRegularFile(file_.fileName())) {
    reason = kNotRegular;
    return false;
  }
  if (file_.open(QIODevice::WriteOnly)) return true;
  reason = QStringLiteral("cannot write: %1").arg(Lowered(file_.errorString()));
  return false;
}

bool OutputFile::Write(const uint8_t* data, std::size_t size) {
  const auto length = static_cast<qint64>(size);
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
  // The target may have become another kind of node while the file was
  // written; it is left as it is then.
  if (IsOtherThanRegularFile(file_.fileName())) {
    file_.cancelWriting();
    reason = kNotRegular;
    return false;
  }
  // A write that failed keeps its reason in the file's error string, and
  // commit then refuses.
  if (file_.error() == QFileDevice::NoError && file_.commit()) return true;
  reason = WriteError();
  if (reason.isEmpty()) reason = QStringLiteral("cannot write: %1").arg(Lowered(file_.errorString()));
  file_.cancelWriting();
  return false;
}
