#pragma once
// The files of a frame sequence (sequence_name.h) written as one: either
// every frame is in place, or none is. Before anything is written, a
// sequence is refused when any of its names is one of the inputs, by any
// name (IsOneOf, output_file.h), or names something other than a regular
// file (a directory, a FIFO, a device). Each frame goes to a temporary file
// beside its name; only Commit, once all are written, puts them in place,
// each replacing the older file of its name as a whole. A failure on the
// way, a cancel (Discard, or the sequence dropped uncommitted) or a failure
// while they are put in place leaves nothing of the sequence, and every
// older file of one of its names as it was: the older ones are kept under
// a link of their own (or, where the folder's file system has no links,
// moved aside) until every frame is in place, and put back if one cannot
// be. A name that is a symbolic link to a file is written through.

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QStringList>

#include "sequence_name.h"
#include "turn_failure.h"

class SequenceOutput {
 public:
  // The frames of `name`, a Kind::kSequence.
  explicit SequenceOutput(SequenceName name);
  // Discards what was not committed.
  ~SequenceOutput();
  SequenceOutput(const SequenceOutput&) = delete;
  SequenceOutput& operator=(const SequenceOutput&) = delete;

  // Checks the names of the first `frames` frames against `inputs`, before
  // anything is written: a failure of kind kIsAnInput or kCannotWrite with
  // the frame's full path, or nothing.
  std::optional<TurnFailure> Open(const QStringList& inputs, int frames);
  // The next frame, from 1, into its temporary file; its name is checked as
  // Open checks them. On a failure nothing is left of the sequence.
  std::optional<TurnFailure> WriteNext(const QByteArray& bytes);
  // Every frame written in place, or none, each older file as it was.
  std::optional<TurnFailure> Commit();
  // Leaves nothing of the sequence.
  void Discard();

  // The frames written, and their bytes: those in place once committed.
  int Frames() const { return frames_; }
  int64_t Bytes() const { return bytes_; }

 private:
  struct Written {
    QString target;  // the file it goes to, a link's target followed
    QString temporary;
  };

  // A failure for `path` with `reason`; nothing of the sequence is left.
  TurnFailure Failed(TurnFailure::Kind kind, const QString& path, Text reason);
  std::optional<TurnFailure> Check(const QString& name) const;

  SequenceName name_;
  QStringList inputs_;
  std::vector<Written> written_;  // those not yet in place
  int frames_ = 0;
  int64_t bytes_ = 0;
};
