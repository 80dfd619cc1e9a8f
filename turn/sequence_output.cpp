#include "sequence_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "output_file.h"

namespace {

using Kind = TurnFailure::Kind;

// "cannot write: " and the system's words for `error`, first letter lower case.
Text CannotWrite(int error) {
  QString words = qt_error_string(error);
  if (!words.isEmpty()) words[0] = words[0].toLower();
  return Text(QT_TRANSLATE_NOOP("ruota", "cannot write: %1")).Arg(words);
}

Text NotRegular() { return Text(QT_TRANSLATE_NOOP("ruota", "not a regular file")); }

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// What `path` names once its symbolic links are followed is a directory, a
// FIFO, a socket or a device; a path that names nothing yet is fine.
bool IsOtherThanRegularFile(const QString& path) {
  struct stat target {};
  return ::stat(Native(path).constData(), &target) == 0 && !S_ISREG(target.st_mode);
}

// `path`.XXXXXX, six random letters or digits: a name beside it, for a
// frame's temporary file or an older file kept aside.
QString Beside(const QString& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString name = path + u'.';
  for (int n = 0; n < 6; ++n) name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
  return name;
}

// Tries so many names beside a file before it gives up.
constexpr int kTries = 100;

// A new file beside `path`, empty, open for writing, or -1 with errno set.
int CreateBeside(const QString& path, mode_t mode, QString& name) {
  for (int n = 0; n < kTries; ++n) {
    name = Beside(path);
    const int file = ::open(Native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (file >= 0 || errno != EEXIST) return file;
  }
  return -1;
}

bool WriteAll(int file, const char* data, qsizetype size) {
  while (size > 0) {
    const ssize_t done = ::write(file, data, static_cast<size_t>(size));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = EIO;
      return false;
    }
    data += done;
    size -= done;
  }
  return true;
}

// How an older file of a frame's name is kept until every frame is in
// place.
enum class Aside {
  kNone,    // there was none
  kLinked,  // a second link to it beside; the name itself is replaced at once
  kMoved,   // moved aside, where the file system has no links
};

// Keeps the older file at `target` aside under a new name; false with
// errno set.
bool KeepAside(const QString& target, Aside& how, QString& aside) {
  for (int n = 0; n < kTries; ++n) {
    aside = Beside(target);
    if (::link(Native(target).constData(), Native(aside).constData()) == 0) {
      how = Aside::kLinked;
      return true;
    }
    if (errno != EEXIST) break;
  }
  // No links here (a FAT file system): the older file moved over a new
  // empty file of its own beside it.
  const int placeholder = CreateBeside(target, 0600, aside);
  if (placeholder < 0) return false;
  ::close(placeholder);
  if (::rename(Native(target).constData(), Native(aside).constData()) != 0) {
    const int error = errno;
    ::unlink(Native(aside).constData());
    errno = error;
    return false;
  }
  how = Aside::kMoved;
  return true;
}

}  // namespace

SequenceOutput::SequenceOutput(SequenceName name) : name_(std::move(name)) {}

SequenceOutput::~SequenceOutput() { Discard(); }

TurnFailure SequenceOutput::Failed(TurnFailure::Kind kind, const QString& path, Text reason) {
  Discard();
  TurnFailure failure = Refusal(kind, std::move(reason));
  failure.path = QFileInfo(path).absoluteFilePath();
  return failure;
}

std::optional<TurnFailure> SequenceOutput::Check(const QString& name) const {
  TurnFailure failure;
  failure.path = QFileInfo(name).absoluteFilePath();
  if (IsOneOf(name, inputs_)) {
    failure.kind = Kind::kIsAnInput;
    failure.reason = Text(QT_TRANSLATE_NOOP("ruota", "is an input of this export; it is never written"));
    return failure;
  }
  if (IsOtherThanRegularFile(name)) {
    failure.kind = Kind::kCannotWrite;
    failure.reason = NotRegular();
    return failure;
  }
  return std::nullopt;
}

std::optional<TurnFailure> SequenceOutput::Open(const QStringList& inputs, int frames) {
  inputs_ = inputs;
  for (int number = 1; number <= frames; ++number) {
    if (std::optional<TurnFailure> failure = Check(name_.Frame(number))) return failure;
  }
  return std::nullopt;
}

std::optional<TurnFailure> SequenceOutput::WriteNext(const QByteArray& bytes) {
  const QString name = name_.Frame(frames_ + 1);
  if (std::optional<TurnFailure> failure = Check(name)) {
    Discard();
    return failure;
  }
  const QFileInfo info(name);
  const QString target = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
  // An older file's permissions go to the new one; a new file has the
  // usual ones, 0666 less the umask.
  struct stat older {};
  const bool replaces = ::stat(Native(target).constData(), &older) == 0;
  QString temporary;
  const int file = CreateBeside(target, replaces ? older.st_mode & 07777 : 0666, temporary);
  if (file < 0) return Failed(Kind::kCannotWrite, name, CannotWrite(errno));
  bool ok =
      (!replaces || ::fchmod(file, older.st_mode & 07777) == 0) && WriteAll(file, bytes.constData(), bytes.size());
  // On the disk before it replaces anything, as QSaveFile has it.
  ok = ok && ::fdatasync(file) == 0;
  int error = errno;
  if (::close(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(Native(temporary).constData());
    return Failed(Kind::kCannotWrite, name, CannotWrite(error));
  }
  written_.push_back({target, temporary});
  ++frames_;
  bytes_ += bytes.size();
  return std::nullopt;
}

std::optional<TurnFailure> SequenceOutput::Commit() {
  // A name may have become another kind of node while the frames were
  // written; the sequence is left then.
  for (size_t n = 0; n < written_.size(); ++n) {
    if (IsOtherThanRegularFile(written_[n].target)) {
      return Failed(Kind::kCannotWrite, name_.Frame(static_cast<int>(n) + 1), NotRegular());
    }
  }
  struct Step {
    Aside how = Aside::kNone;
    QString aside;
    bool placed = false;
  };
  std::vector<Step> steps(written_.size());
  // Puts back every older file and takes away every frame placed so far.
  const auto undo = [this, &steps] {
    for (size_t n = steps.size(); n-- > 0;) {
      const Step& step = steps[n];
      const QByteArray target = Native(written_[n].target);
      if (step.how != Aside::kNone && (step.placed || step.how == Aside::kMoved)) {
        ::rename(Native(step.aside).constData(), target.constData());
      } else if (step.how == Aside::kLinked) {
        ::unlink(Native(step.aside).constData());
      } else if (step.placed) {
        ::unlink(target.constData());
      }
    }
  };
  for (size_t n = 0; n < written_.size(); ++n) {
    const QByteArray target = Native(written_[n].target);
    struct stat older {};
    Step& step = steps[n];
    const bool kept = ::lstat(target.constData(), &older) != 0 || KeepAside(written_[n].target, step.how, step.aside);
    if (!kept || ::rename(Native(written_[n].temporary).constData(), target.constData()) != 0) {
      const int error = errno;
      undo();
      return Failed(Kind::kCannotWrite, name_.Frame(static_cast<int>(n) + 1), CannotWrite(error));
    }
    step.placed = true;
  }
  for (const Step& step : steps) {
    if (step.how != Aside::kNone) ::unlink(Native(step.aside).constData());
  }
  written_.clear();
  return std::nullopt;
}

void SequenceOutput::Discard() {
  for (const Written& frame : written_) ::unlink(Native(frame.temporary).constData());
  written_.clear();
  frames_ = 0;
  bytes_ = 0;
}
