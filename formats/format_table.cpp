/*
 * Holds the one table of picture formats and derives every list from it, so a format added as a
 * row shows up in the patterns, the media types and the refusal text alike. Rows only view the
 * constant arrays above them, and the functions walk the rows in table order, building fresh lists
 * on each call. Nothing here changes after compilation, so calls need no order.
 */
#include "format_table.h"

#include <array>

namespace {

using Names = std::string_view;

// The rows keep spans into these arrays, so they must live as long as the program. Each count is
// written by hand: one larger than its list still compiles and leaves an empty string as an extra
// entry.
constexpr std::array<Names, 1> kPngPatterns = {"*.png"};
constexpr std::array<Names, 2> kJpegPatterns = {"*.jpg", "*.jpeg"};
constexpr std::array<Names, 1> kGifPatterns = {"*.gif"};
constexpr std::array<Names, 1> kWebpPatterns = {"*.webp"};
constexpr std::array<Names, 2> kHeicPatterns = {"*.heic", "*.heif"};
constexpr std::array<Names, 1> kAvifPatterns = {"*.avif"};
constexpr std::array<Names, 2> kTiffPatterns = {"*.tif", "*.tiff"};
constexpr std::array<Names, 1> kSvgPatterns = {"*.svg"};
constexpr std::array<Names, 1> kBmpPatterns = {"*.bmp"};
constexpr std::array<Names, 2> kIcoPatterns = {"*.ico", "*.cur"};
constexpr std::array<Names, 1> kPbmPatterns = {"*.pbm"};
constexpr std::array<Names, 1> kPgmPatterns = {"*.pgm"};
constexpr std::array<Names, 1> kPpmPatterns = {"*.ppm"};
constexpr std::array<Names, 1> kXbmPatterns = {"*.xbm"};
constexpr std::array<Names, 1> kXpmPatterns = {"*.xpm"};

constexpr std::array<Names, 1> kPngTypes = {"image/png"};
constexpr std::array<Names, 1> kJpegTypes = {"image/jpeg"};
constexpr std::array<Names, 1> kGifTypes = {"image/gif"};
constexpr std::array<Names, 1> kWebpTypes = {"image/webp"};
constexpr std::array<Names, 2> kHeicTypes = {"image/heic", "image/heif"};
constexpr std::array<Names, 1> kAvifTypes = {"image/avif"};
constexpr std::array<Names, 1> kTiffTypes = {"image/tiff"};
constexpr std::array<Names, 1> kSvgTypes = {"image/svg+xml"};
constexpr std::array<Names, 1> kBmpTypes = {"image/bmp"};
constexpr std::array<Names, 1> kIcoTypes = {"image/vnd.microsoft.icon"};
constexpr std::array<Names, 1> kPbmTypes = {"image/x-portable-bitmap"};
constexpr std::array<Names, 1> kPgmTypes = {"image/x-portable-graymap"};
constexpr std::array<Names, 1> kPpmTypes = {"image/x-portable-pixmap"};
constexpr std::array<Names, 1> kXbmTypes = {"image/x-xbitmap"};
constexpr std::array<Names, 1> kXpmTypes = {"image/x-xpixmap"};

// Row order is the order users see. The length is deduced, so a new row needs no count changed,
// but FormatOf must also recognise the format, or its files are refused by a message that names it
// as readable.
constexpr std::array kTable = {
    FormatRow{"PNG", PictureFormat::kPng, kPngPatterns, kPngTypes},
    FormatRow{"JPEG", PictureFormat::kJpeg, kJpegPatterns, kJpegTypes},
    FormatRow{"GIF", PictureFormat::kGif, kGifPatterns, kGifTypes},
    FormatRow{"WebP", PictureFormat::kWebp, kWebpPatterns, kWebpTypes},
    FormatRow{"HEIC", PictureFormat::kHeif, kHeicPatterns, kHeicTypes},
    FormatRow{"AVIF", PictureFormat::kHeif, kAvifPatterns, kAvifTypes},
    FormatRow{"TIFF", PictureFormat::kTiff, kTiffPatterns, kTiffTypes},
    FormatRow{"SVG", PictureFormat::kSvg, kSvgPatterns, kSvgTypes},
    FormatRow{"BMP", PictureFormat::kBmp, kBmpPatterns, kBmpTypes},
    FormatRow{"ICO", PictureFormat::kIcon, kIcoPatterns, kIcoTypes},
    FormatRow{"PBM", PictureFormat::kPnm, kPbmPatterns, kPbmTypes},
    FormatRow{"PGM", PictureFormat::kPnm, kPgmPatterns, kPgmTypes},
    FormatRow{"PPM", PictureFormat::kPnm, kPpmPatterns, kPpmTypes},
    FormatRow{"XBM", PictureFormat::kXbm, kXbmPatterns, kXbmTypes},
    FormatRow{"XPM", PictureFormat::kXpm, kXpmPatterns, kXpmTypes},
};

// The length is passed because a string_view need not end in a null. Each byte becomes one
// character, so table text must stay within Latin-1.
QString Said(std::string_view words) { return QString::fromLatin1(words.data(), static_cast<qsizetype>(words.size())); }

}  // namespace

std::span<const FormatRow> FormatTable() { return kTable; }

QStringList ReadablePatterns() {
  QStringList patterns;
  for (const FormatRow& row : kTable) {
    // A row may add several entries: the list starts *.png, *.jpg, *.jpeg, *.gif.
    for (std::string_view pattern : row.patterns) patterns << Said(pattern);
  }
  return patterns;
}

QStringList ReadableMediaTypes() {
  QStringList types;
  for (const FormatRow& row : kTable) {
    for (std::string_view type : row.mediaTypes) types << Said(type);
  }
  return types;
}

Text ReadableNames(Joined joined) {
  // The names are the same in every language; only the last joining word is not.
  QString firsts;
  // Stops one short of the end, since the last name takes the joining word: PNG to XBM here, XPM
  // below. With fewer than two rows the first part would be empty.
  for (size_t i = 0; i + 1 < kTable.size(); ++i) {
    if (i > 0) firsts += QStringLiteral(", ");
    firsts += Said(kTable[i].name);
  }
  // Both sentences are whole literals so that translators can find and reorder them.
  const Text last = joined == Joined::kAnd ? Text(QT_TRANSLATE_NOOP("ruota", "%1 and %2"))
                                           : Text(QT_TRANSLATE_NOOP("ruota", "%1 or %2"));
  return last.Arg(firsts).Arg(Said(kTable.back().name));
}

Text UnknownFormatReason() {
  return Text(QT_TRANSLATE_NOOP("ruota", "not a picture file that can be read (its format is unknown; ruota reads %1)"))
      .Arg(ReadableNames(Joined::kAnd));
}
