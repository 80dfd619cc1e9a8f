#include "whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFileInfo>

#include "file_name.h"

namespace {

using Kind = TurnFailure::Kind;

TurnFailure FromErrno(int error, const QString& path) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Refusal(Kind::kNotFound, MissingFileReason(path));
    case EACCES:
    case EPERM:
      return Refusal(Kind::kCannotRead, Text(QT_TRANSLATE_NOOP("ruota", "permission denied")));
    case EISDIR:
      return Refusal(Kind::kNotAFile, Text(QT_TRANSLATE_NOOP("ruota", "is a directory, not a picture file")));
    default:
      // The system's own words.
      return Refusal(Kind::kCannotRead, Text::Verbatim(qt_error_string(error)));
  }
}

// Closes the file descriptor on every path.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The names in `directory`, by their bytes (file_name.h), but "." and "..";
// none where it cannot be read.
QStringList EntriesOf(const QString& directory) {
  QStringList entries;
  DIR* const listing = ::opendir(NameBytes(directory.isEmpty() ? QStringLiteral(".") : directory).constData());
  if (listing == nullptr) return entries;
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArray name(entry->d_name);
    if (name != "." && name != "..") entries << NameFromBytes(name);
  }
  ::closedir(listing);
  return entries;
}

}  // namespace

Text MissingFileReason(const QString& path) {
  // QFileInfo only takes the name apart here: it looks at nothing on the disk.
  const QFileInfo info(path);
  const QString name = info.fileName();
  QStringList entries = EntriesOf(info.path());
  entries.sort();
  for (const QString& entry : entries) {
    if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0) {
      return Text(QT_TRANSLATE_NOOP("ruota", "file not found; did you mean %1?")).Arg(QuotedName(entry));
    }
  }
  return Text(QT_TRANSLATE_NOOP("ruota", "file not found"));
}

std::optional<TurnFailure> ReadWholeFile(const QString& path, std::vector<uint8_t>& bytes) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer forever.
  FileDescriptor file{::open(NameBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return FromErrno(errno, path);
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return FromErrno(errno, path);
  if (S_ISDIR(info.st_mode)) return FromErrno(EISDIR, path);
  if (!S_ISREG(info.st_mode)) return Refusal(Kind::kNotAFile, Text(QT_TRANSLATE_NOOP("ruota", "not a regular file")));
  if (info.st_size > kMaxPictureFileBytes) {
    return Refusal(Kind::kTooLarge,
                   Text(QT_TRANSLATE_NOOP("ruota", "the file is too large to be a picture this program can take")));
  }
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(file.fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FromErrno(errno, path);
    if (got == 0) break;  // the file shrank while it was read
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return std::nullopt;
}
