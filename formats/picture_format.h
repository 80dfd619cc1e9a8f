#pragma once
// Which format a picture file is in, told by its own first bytes: the only
// formats the program takes, each one whose reader's sizes and lengths are
// held against the file first (declared_size_check.h) or bounded by the
// reader's own limits. A file of any other format (MNG, TGA, WBMP, ICNS, ...)
// is unknown, whatever Qt's plugins might make of it: the reader that takes
// a file is the one named here, never one that guessed.

#include <QByteArray>
#include <cstdint>
#include <span>
#include <string_view>

enum class PictureFormat {
  kUnknown,
  kGif,  // the program's own reader (gif_loader.h)
  kPng,
  kJpeg,
  kBmp,
  kIcon,  // ICO and CUR
  kPnm,   // PBM, PGM, PPM, as text or as bytes
  kXbm,
  kXpm,
  kWebp,
  kTiff,
  kHeif,  // HEIC, HEIF and AVIF, through libheif (heif_read.h)
  kSvg,   // through Qt SVG, drawn at the size it is turned at (svg_read.h)
};

PictureFormat FormatOf(std::span<const uint8_t> file);

// Whether an ISO base media file (HEIF, AVIF) starts with an "ftyp" box
// that names `brand` (four letters), as its major brand or a compatible one.
bool HasBrand(std::span<const uint8_t> file, std::string_view brand);

// The name of Qt's reader for `format`, as QImageReader takes it; empty for
// the formats that Qt's readers do not read here (GIF, HEIF, SVG, unknown).
QByteArray QtReaderOf(PictureFormat format, std::span<const uint8_t> file);
