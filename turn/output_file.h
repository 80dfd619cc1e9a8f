#pragma once
// Writing a file of the program's own without ever touching an input and
// without leaving a partial file: the bytes go to a temporary file beside
// the target (QSaveFile), which replaces the target only when everything
// was written; on any failure the temporary file goes and an existing
// target stays as it was. Only a regular file is ever replaced: a target
// that is a directory, a FIFO, a socket or a device, itself or through its
// symbolic links, is refused ("not a regular file") before anything is
// opened; a link to a regular file is written through.

#include <cstddef>
#include <cstdint>

#include <QSaveFile>
#include <QString>
#include <QStringList>

#include "text.h"

// True when `output` is the very file of one of `inputs`: the same device
// and inode (a hard link, a symbolic link, another spelling), or, where that
// cannot be told, the same canonical path.
bool IsOneOf(const QString& output, const QStringList& inputs);

class OutputFile {
 public:
  explicit OutputFile(const QString& path);

  bool Open(Text& reason);
  // False once a write has failed; WriteError() then says why.
  bool Write(const uint8_t* data, std::size_t size);
  // Empty while no write has failed.
  Text WriteError() const;
  QIODevice& Device() { return file_; }
  // Puts the file in place; false with the reason, and nothing left behind.
  bool Commit(Text& reason);
  // Leaves nothing behind and the target as it was.
  void Discard() { file_.cancelWriting(); }

 private:
  QSaveFile file_;
  // Why the first failed write failed, in the system's words ("no space
  // left on device"): Qt's own error string for a failed buffered write
  // only says "Unknown error".
  Text writeError_;
};
