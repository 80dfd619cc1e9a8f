#pragma once
// Writing a file of the program's own without ever touching an input and
// without leaving a partial file: the bytes go to a temporary file beside
// the target ("<target>.XXXXXX", as QSaveFile names one), which replaces
// the target only when everything was written and synced; on any failure
// the temporary file goes and an existing target stays as it was. Only a
// regular file is ever replaced: a target that is a directory, a FIFO, a
// socket or a device, itself or through its symbolic links, is refused
// ("not a regular file") before anything is opened; a link to a regular
// file is written through, and the file keeps its permissions.
//
// Every name reaches the system by its bytes (file_name.h), so a target
// whose name is not UTF-8 is written under that very name: the reason this
// is not QSaveFile, which would write it under another.

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QFile>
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
  // Leaves nothing behind unless committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Open(Text& reason);
  // False once a write has failed; WriteError() then says why.
  bool Write(const uint8_t* data, std::size_t size);
  // Empty while no write has failed.
  Text WriteError() const;
  QIODevice& Device() { return file_; }
  // Puts the file in place; false with the reason, and nothing left behind.
  bool Commit(Text& reason);
  // Leaves nothing behind and the target as it was.
  void Discard();

 private:
  QByteArray path_;       // as given
  QByteArray target_;     // the file replaced in the end: path_ with its symbolic links followed
  QByteArray temporary_;  // beside the target while it is being written; empty otherwise
  QFile file_;            // on the temporary file's descriptor
  // Why the first failed write failed, in the system's words ("no space
  // left on device"): Qt's own error string for a failed buffered write
  // only says "Unknown error".
  Text writeError_;
};
