#pragma once
// Why a picture could not be taken or a file could not be written: a kind
// that callers branch on, the file it is about and the reason in the
// program's words (text.h), said in the reader's language when it is
// shown. Callers never look into the words; they show them.
//
// Every message about a file has one form, made here: "<full path>:
// <reason>", which the command line writes after "ruota: " on standard
// error and the window shows as it is in a box; the path is printed as
// every name is (QuotedName, file_name.h).

#include <QString>

#include "text.h"

struct TurnFailure {
  enum class Kind {
    kNotFound,     // no file by that name ("file not found", with a near name when only letter case differs)
    kCannotRead,   // the system refused to read it (permission denied, an I/O error)
    kNotAFile,     // a directory, a FIFO, a device: nothing to read a picture from
    kEmpty,        // a file of no bytes
    kNotAPicture,  // no format the program reads
    kDamaged,      // a picture file whose data is broken or cut short
    kTooLarge,     // larger than the program takes (the file, the picture, a source taken as stored)
    kNoPalette,    // a source taken as stored that has no palette
    kNotEightBit,  // a canvas of another depth than 8 bits per pixel
    kOutOfMemory,  // memory ran out while the file was read or decoded
    kIsAnInput,    // an output that is one of the pictures read, by any name
    kWrongFormat,  // an output whose name asks for a format that is not written
    kCannotWrite,  // the system refused to write it, or it is not a regular file
  };

  Kind kind = Kind::kCannotRead;
  QString path;  // absolute; empty while the failure has not reached the file's name
  Text reason;   // without the path

  // "<path>: <reason>", or the reason alone without a path.
  Text Message() const;
};

// A failure of `kind` with `reason`, for its path to be added by the caller
// that knows the file (TurnFailure::path).
TurnFailure Refusal(TurnFailure::Kind kind, Text reason);

// The reason when memory ran out, in the same words wherever it did.
Text NotEnoughMemory();
