#pragma once
// Picture files read for the turn, each in the way the turn takes it.
//
// A file's format is told by its first bytes (picture_format.h), and only
// the formats named there are read: a GIF through the program's giflib
// reader, HEIC, HEIF and AVIF through libheif (heif_read.h), an SVG drawn
// by Qt SVG at the size asked for (svg_read.h), every other format through
// the one Qt reader that reads it. A picture a reader returns with no
// pixels, or of another size than it declared, is refused as damaged.
// Each file is first read whole (whole_file.h) and held against the
// lengths and sizes it declares (declared_size_check.h) before any reader
// allocates for it; a PNG reaches Qt's reader without the chunks nothing
// here uses (png_chunks.h), and a picture that would take more than
// 128 MiB read whole is read only from a file of at least 1/256 of that. A
// damaged or truncated file is refused ("damaged picture data (...)"),
// also where Qt's reader would return a picture and no error
// (reader_damage.h); nothing the readers say reaches standard error. Every
// refusal comes as a TurnFailure without the file's path, which the caller
// adds.
//
//   ReadShownImage     the picture as a viewer shows it, in its colours, for
//                      the conversion: upright by its EXIF orientation
//                      (Qt's readers' for JPEG and TIFF, exif_orientation.h
//                      for PNG, WebP and HEIF), a very large one read
//                      already scaled down where the format allows it (a
//                      GIF always)
//   ReadStoredIndices  a palette picture's indices as they are stored
//   ReadCanvas         a canvas: a palette picture as 8 bits per pixel,
//                      anything else as 32 (which the remap refuses)

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSize>
#include <QString>

#include "picture.h"
#include "turn_failure.h"

class QImage;

struct PictureRead {
  std::unique_ptr<Picture> picture;    // null when the file could not be taken
  std::optional<TurnFailure> failure;  // why not, when it could not
};

// A drawing is drawn at most this many pixels on a side, whatever size is
// asked: the largest side a picture is turned at.
inline constexpr int kLargestDrawnSide = 4096;

// What a read of a picture as shown may be asked besides its file.
struct ShownOptions {
  // A picture read scaled down keeps at least this many pixels on its
  // longer side (the size it is turned at), or 2048 when that is more.
  int leastSide = 0;
  // For a drawing (an SVG), the size to draw it at, given its own size
  // (at most kLargestDrawnSide on a side); unset: its own, at most 2048
  // pixels on its longer side.
  std::function<QSize(QSize)> drawnSize;
};

// What a read of a picture as shown tells of the file besides its picture.
struct ShownFile {
  int frames = 1;        // the frames or pages it holds; the first is read
  bool pages = false;    // they are pages (a TIFF's), not frames
  bool drawing = false;  // a drawing, drawn at the size ShownOptions asked
  // What the user should know of how it was read, without the file's path:
  // what a drawing leaves out (svg_read.h), a picture turned upright.
  std::vector<Text> notes;
};

// The picture in Format_ARGB32, or why not. `givenSize` receives the size
// as stored (upright), before any scaling. A picture read scaled down keeps
// at least `leastSide` pixels on its longer side (the size it is turned
// at), or 2048 when that is more.
std::optional<TurnFailure> ReadShownImage(const QString& path, QImage& image, QSize& givenSize, int leastSide = 0);
// The same for a file's bytes already in memory.
std::optional<TurnFailure> DecodeShownImage(const std::vector<uint8_t>& bytes, QImage& image, QSize& givenSize,
                                            int leastSide = 0);

std::optional<TurnFailure> ReadShownImage(const QString& path, QImage& image, QSize& givenSize,
                                          const ShownOptions& options, ShownFile& about);
std::optional<TurnFailure> DecodeShownImage(const std::vector<uint8_t>& bytes, QImage& image, QSize& givenSize,
                                            const ShownOptions& options, ShownFile& about);

// Refused when the picture has no palette.
PictureRead ReadStoredIndices(const QString& path);

PictureRead ReadCanvas(const QString& path);

// Why a picture could not be taken when memory ran out while it was read.
Text OutOfMemoryReason();
