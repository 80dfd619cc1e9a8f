#pragma once
// Pictures in the formats read through libraries of their own (WebP, TIFF,
// HEIC, AVIF, SVG), made from a PNG of the project's own with Debian's
// tools, as a user's files are: cwebp (webp), tiffcp (libtiff-tools),
// heif-enc (libheif-examples), avifenc (libavif-bin).

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs `tool` with `arguments` in `dir` and returns the bytes of `output`
// there; empty when the tool failed or is missing.
QByteArray ToolMade(const QString& dir, const QString& tool, const QStringList& arguments, const QString& output);

// A photo of the project's own (photo.h), `width` x `height`, written as
// photo.png in `dir` and converted to `format`: "webp" (lossless),
// "tiff" (LZW), "heic", "avif"; empty when the tool failed.
QByteArray PhotoAs(const QString& dir, const QString& format, int width, int height);

// A small SVG drawing of a disc and a bar, `width` x `height` in its own units.
QByteArray Drawing(int width, int height);

// An SVG whose text nests entities, each eight of the last, past the
// XML reader's limit.
QByteArray DrawingOfNestedEntities();

// A TIFF of 40 x 30 grey whose one strip of LZW data is no LZW, so that
// libtiff itself fails on it.
QByteArray TiffOfBrokenLzw();
