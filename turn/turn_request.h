#pragma once
// The turn a user asks for: which pictures, and how they are taken.
//
//   no source            the shipped pair from the program's directory, as stored
//   source, asStored     the source's indices as stored, on the shipped canvas
//   source               the source converted (picture_conversion.h), on a canvas made for it,
//                        at its own size or the size asked for, dithered if asked
//   canvas               that canvas instead of the shipped or the made one
//
// The command line fills one from its options, the window's open from the
// file chosen; a request with nothing set but the directory is the program
// started without arguments. LoadTurn (load_turn.h) takes it.

#include <QString>

#include "picture_conversion.h"

struct TurnRequest {
  QString programDirectory;  // where the shipped pair lies: the directory that holds the program
  QString source;            // empty: the shipped source
  QString canvas;            // empty: the shipped canvas, or one made for a converted source
  bool asStored = false;     // the source's palette indices as they are, unconverted
  TurnSize size;             // how large a converted source is turned
  bool dither = false;       // a converted source of more than 254 colours dithered onto its palette

  // The shipped pair alone, from `directory`.
  static TurnRequest Shipped(const QString& directory);

  bool ShippedSource() const { return source.isEmpty(); }
  // The source's indices are taken as stored: the shipped one, or asStored.
  bool StoredSource() const { return ShippedSource() || asStored; }
  // No canvas given, and none made: the shipped one.
  bool ShippedCanvas() const { return canvas.isEmpty() && StoredSource(); }

  // The files read, as given: the canvas's path (empty for a made one) and
  // the source's.
  QString CanvasFile() const;
  QString SourceFile() const;
};

// The shipped canvas, shown in the picture box, and the shipped source,
// the picture that turns. Exact names, letter case included.
inline constexpr const char* kShippedCanvasFile = "rotate2.gif";
inline constexpr const char* kShippedSourceFile = "rotate1.Gif";

// `directory`, the platform's separator and `name`, joined as they are: no
// separator is added or removed beyond that one.
QString PathInDirectory(const QString& directory, const QString& name);
