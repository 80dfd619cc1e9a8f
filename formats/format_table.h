#pragma once
// The formats the program reads, as a user knows them: one table, from which
// every list of them is made (the open dialog's patterns, the unknown
// format's reason, --help's SOURCE), and which the desktop entry's and the
// AppStream file's media types are held to (tests/format_table_test.cpp).
// A row is a name a user knows a file by; one format read may have several
// (HEIC and AVIF are both read through libheif, PBM, PGM and PPM as PNM).

#include <QStringList>
#include <span>
#include <string_view>

#include "picture_format.h"
#include "text.h"

struct FormatRow {
  std::string_view name;                         // "PNG", as a user writes it
  PictureFormat format;                          // what FormatOf tells its files as
  std::span<const std::string_view> patterns;    // "*.png", for an open dialog
  std::span<const std::string_view> mediaTypes;  // "image/png", for a desktop
};

// Every row, in the order the formats are named to a user.
std::span<const FormatRow> FormatTable();

// The file name patterns of every format read, for an open dialog's filter.
QStringList ReadablePatterns();

// The media types of every format read, in the table's order.
QStringList ReadableMediaTypes();

// The names of every format read: "PNG, JPEG, ... XBM and XPM", or with "or".
enum class Joined { kAnd, kOr };
Text ReadableNames(Joined joined);

// The reason a file of an unknown format is refused, naming the formats read.
Text UnknownFormatReason();
