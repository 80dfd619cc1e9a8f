#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <QRandomGenerator>

#include "file_name.h"

namespace {

// "cannot write: " and the system's words, first letter lower case.
Text CannotWrite(QString words) {
  if (!words.isEmpty()) words[0] = words[0].toLower();
  return Text(QT_TRANSLATE_NOOP("ruota", "cannot write: %1")).Arg(words);
}

Text CannotWriteErrno(int error) { return CannotWrite(qt_error_string(error)); }

Text NotRegular() { return Text(QT_TRANSLATE_NOOP("ruota", "not a regular file")); }

// What `path` names once its symbolic links are followed is a directory, a
// FIFO, a socket or a device: replacing it would take the node away (a
// device of the system, for a link into /dev), and writing into it is no
// file of ours. A path that names nothing yet is fine.
bool IsOtherThanRegularFile(const QByteArray& path) {
  struct stat target {};
  return ::stat(path.constData(), &target) == 0 && !S_ISREG(target.st_mode);
}

// `path` with its symbolic links followed, as far as they lead: to the file
// they name, or to the name a file would take where a link leads nowhere
// yet. A link's target is taken from the link's own directory. Links that
// lead round in a circle leave `path` as it is, for the open to refuse.
QByteArray FollowLinks(const QByteArray& path) {
  QByteArray at = path;
  for (int depth = 0; depth < 128; ++depth) {
    struct stat info {};
    if (::lstat(at.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    std::vector<char> link(PATH_MAX);
    const ssize_t length = ::readlink(at.constData(), link.data(), link.size());
    if (length <= 0) return at;
    const QByteArray target(link.data(), length);
    if (target.startsWith('/')) {
      at = target;
    } else {
      const qsizetype slash = at.lastIndexOf('/');
      at = (slash < 0 ? QByteArray() : at.left(slash + 1)) + target;
    }
  }
  return path;
}

// `path` with every link and "." or ".." resolved; empty when it names nothing.
QByteArray CanonicalPath(const QString& path) {
  char* const resolved = ::realpath(NameBytes(path).constData(), nullptr);
  if (resolved == nullptr) return {};
  QByteArray canonical(resolved);
  std::free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own allocation
  return canonical;
}

// Six letters or digits for a temporary file's name, as QTemporaryFile takes.
QByteArray RandomLetters() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray letters;
  for (int n = 0; n < 6; ++n) letters += kLetters[QRandomGenerator::global()->bounded(int{sizeof kLetters} - 1)];
  return letters;
}

}  // namespace

bool IsOneOf(const QString& output, const QStringList& inputs) {
  struct stat target {};
  const bool known = ::stat(NameBytes(output).constData(), &target) == 0;
  const QByteArray canonical = CanonicalPath(output);
  for (const QString& input : inputs) {
    if (input.isEmpty()) continue;
    struct stat other {};
    if (known && ::stat(NameBytes(input).constData(), &other) == 0) {
      if (target.st_dev == other.st_dev && target.st_ino == other.st_ino) return true;
      continue;
    }
    if (!canonical.isEmpty() && canonical == CanonicalPath(input)) return true;
  }
  return false;
}

OutputFile::OutputFile(const QString& path) : path_(NameBytes(path)) {}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(Text& reason) {
  if (IsOtherThanRegularFile(path_)) {
    reason = NotRegular();
    return false;
  }
  target_ = FollowLinks(path_);
  // A file replaced keeps its permissions; a new one takes the umask's.
  struct stat existing {};
  const bool exists = ::stat(target_.constData(), &existing) == 0;
  // One that may not be written is not replaced either.
  if (exists && ::access(target_.constData(), W_OK) != 0) {
    reason = CannotWriteErrno(errno);
    return false;
  }
  int fd = -1;
  QByteArray temporary;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = target_ + '.' + RandomLetters();
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    reason = CannotWriteErrno(errno);
    return false;
  }
  temporary_ = temporary;
  if (exists) ::fchmod(fd, existing.st_mode & 07777);
  if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    reason = CannotWrite(file_.errorString());
    Discard();
    return false;
  }
  return true;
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
  if (IsOtherThanRegularFile(path_)) {
    Discard();
    reason = NotRegular();
    return false;
  }
  // A write that failed keeps its reason, and nothing is put in place.
  errno = 0;
  if (temporary_.isEmpty() || file_.error() != QFileDevice::NoError || !file_.flush()) {
    const int error = errno;
    reason = WriteError();
    if (reason.IsEmpty()) reason = error != 0 ? CannotWriteErrno(error) : CannotWrite(file_.errorString());
    Discard();
    return false;
  }
  // On the disk before it takes the target's name, so that a crash leaves
  // the old file or the new one, never an empty one; a file system that
  // cannot sync (EINVAL) keeps it as it can, as QSaveFile lets it.
  if (::fsync(file_.handle()) != 0 && errno != EINVAL) {
    reason = CannotWriteErrno(errno);
    Discard();
    return false;
  }
  file_.close();
  if (::rename(temporary_.constData(), target_.constData()) != 0) {
    reason = CannotWriteErrno(errno);
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void OutputFile::Discard() {
  if (file_.isOpen()) file_.close();
  if (temporary_.isEmpty()) return;
  ::unlink(temporary_.constData());
  temporary_.clear();
}
