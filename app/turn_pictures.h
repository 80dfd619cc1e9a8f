#pragma once
// The canvas and the source a command line asks for, read and made ready,
// for the window or an export:
//
//   no SOURCE            the shipped pair from the program's directory, as stored
//   SOURCE --as-stored   SOURCE's indices as stored, on the shipped canvas
//   SOURCE               SOURCE converted (picture_import.h), on a canvas made for it
//   --canvas FILE        that canvas instead of the shipped or the made one

#include <memory>

#include <QString>
#include <QStringList>

#include "picture.h"

struct CommandLine;

// Where a canvas and a source came from, and what a file of their turn
// needs besides their pixels.
struct TurnOrigin {
  bool madeCanvas = false;  // index 0 is transparent in files
  int colours = 256;        // palette entries a file needs
  QString canvasPath;       // absolute, for messages; empty for a made canvas
  QString sourcePath;       // absolute
  QStringList inputs;       // every file read, for the check that none is written
};

struct TurnPictures {
  std::unique_ptr<Picture> canvas;
  std::unique_ptr<Picture> source;
  TurnOrigin origin;
};

// False with `error` ("<absolute path>: <reason>"). `notes` receives what the
// user should know that is no error, e.g. "big.png: scaled from 1000x600
// to 256x154 to fit the turn".
bool LoadTurnPictures(const CommandLine& line, const QString& programDirectory, TurnPictures& pictures,
                      QString& error, QStringList& notes);
