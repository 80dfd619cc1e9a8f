#pragma once
// An output name that numbers frames, as ffmpeg names image sequences: a
// frame number %d, or %0Nd for one of at least N digits (N from 1 to 9),
// numbered from 1; %% stands for a percent sign. "frames/turn-%03d.png"
// names frame 1 "frames/turn-001.png" and frame 1000
// "frames/turn-1000.png". The number goes in the file's own name, once;
// a name without it names one file, each %% in it a percent sign, and a
// name without % is that name as it is.

#include <QString>

#include "text.h"

class SequenceName {
 public:
  enum class Kind {
    kOneFile,   // no frame number: one file
    kSequence,  // one file a frame
    kInvalid,   // a % that is none of the above, two frame numbers, or one in a folder's name
  };

  static SequenceName Parse(const QString& name);

  Kind GetKind() const { return kind_; }
  // kOneFile: the file's name; kSequence: the name as given.
  const QString& Name() const { return name_; }
  // kSequence: the name of frame `number`, from 1.
  QString Frame(int number) const;
  // kInvalid: why, with the name, for a usage error.
  const Text& Reason() const { return reason_; }

 private:
  Kind kind_ = Kind::kOneFile;
  QString name_;
  QString before_;  // kSequence: what comes before the number, and after it
  QString after_;
  int digits_ = 0;  // at least; 0 for %d
  Text reason_;
};
