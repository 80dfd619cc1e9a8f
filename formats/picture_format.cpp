#include "picture_format.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

using Bytes = std::span<const uint8_t>;

bool StartsWith(Bytes file, std::string_view prefix, size_t at = 0) {
  return file.size() >= at + prefix.size() && std::memcmp(file.data() + at, prefix.data(), prefix.size()) == 0;
}

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An ISO base media file naming a brand of HEIF's (HEVC, the image file
// format itself) or of AVIF's.
bool IsHeif(Bytes file) {
  constexpr std::string_view kBrands[] = {"heic", "heix", "heim", "heis", "hevc",
                                          "hevx", "mif1", "msf1", "avif", "avis"};
  return std::any_of(std::begin(kBrands), std::end(kBrands),
                     [file](std::string_view brand) { return HasBrand(file, brand); });
}

// Text that starts as XML does (after a byte order mark and white space)
// and opens an <svg> element within its first 4 KiB.
bool IsSvg(Bytes file) {
  size_t at = StartsWith(file, "\xEF\xBB\xBF") ? 3 : 0;
  while (at < file.size() && IsSpace(file[at])) ++at;
  if (at == file.size() || file[at] != '<') return false;
  const std::string_view head(reinterpret_cast<const char*>(file.data()) + at,
                              std::min<size_t>(file.size() - at, 4096));
  for (size_t open = head.find("<svg"); open != std::string_view::npos; open = head.find("<svg", open + 1)) {
    const char next = open + 4 < head.size() ? head[open + 4] : ' ';
    if (next == ' ' || next == '>' || next == '\n' || next == '\r' || next == '\t' || next == '/') return true;
  }
  return false;
}

// Qt's own test of an XBM file: the first line that starts with '#' is a
// #define.
bool IsXbm(Bytes file) {
  size_t at = 0;
  while (at < file.size()) {
    if (file[at] == '#') return StartsWith(file, "#define", at);
    const auto end = std::find(file.begin() + static_cast<std::ptrdiff_t>(at), file.end(), uint8_t{'\n'});
    at = static_cast<size_t>(end - file.begin()) + 1;
  }
  return false;
}

}  // namespace

bool HasBrand(std::span<const uint8_t> file, std::string_view brand) {
  if (!StartsWith(file, "ftyp", 4)) return false;
  const uint64_t box = uint64_t{file[0]} << 24 | uint64_t{file[1]} << 16 | uint64_t{file[2]} << 8 | file[3];
  if (box < 16 || box > file.size()) return false;
  // The major brand, the minor version, then the compatible brands.
  for (size_t at = 8; at + 4 <= box; at += 4) {
    if (at != 12 && std::string_view(reinterpret_cast<const char*>(file.data()) + at, 4) == brand) return true;
  }
  return false;
}

PictureFormat FormatOf(std::span<const uint8_t> file) {
  if (StartsWith(file, "GIF")) return PictureFormat::kGif;
  if (StartsWith(file, "\x89PNG\r\n\x1a\n")) return PictureFormat::kPng;
  if (StartsWith(file, "\xFF\xD8")) return PictureFormat::kJpeg;
  if (StartsWith(file, "BM")) return PictureFormat::kBmp;
  // An icon's directory lists one picture at least. A TGA of true colour
  // starts with the same four bytes as a cursor, then a palette of none.
  if ((StartsWith(file, std::string_view("\0\0\1\0", 4)) || StartsWith(file, std::string_view("\0\0\2\0", 4))) &&
      file.size() >= 6 && (file[4] != 0 || file[5] != 0)) {
    return PictureFormat::kIcon;
  }
  if (file.size() >= 3 && file[0] == 'P' && file[1] >= '1' && file[1] <= '6' && (IsSpace(file[2]) || file[2] == '#')) {
    return PictureFormat::kPnm;
  }
  if (StartsWith(file, "/* XPM")) return PictureFormat::kXpm;
  if (StartsWith(file, "RIFF") && StartsWith(file, "WEBP", 8)) return PictureFormat::kWebp;
  if (StartsWith(file, std::string_view("II*\0", 4)) || StartsWith(file, std::string_view("MM\0*", 4))) {
    return PictureFormat::kTiff;
  }
  if (IsHeif(file)) return PictureFormat::kHeif;
  if (IsSvg(file)) return PictureFormat::kSvg;
  if (IsXbm(file)) return PictureFormat::kXbm;
  return PictureFormat::kUnknown;
}

QByteArray QtReaderOf(PictureFormat format, std::span<const uint8_t> file) {
  switch (format) {
    case PictureFormat::kPng:
      return "png";
    case PictureFormat::kJpeg:
      return "jpeg";
    case PictureFormat::kBmp:
      return "bmp";
    case PictureFormat::kIcon:
      return file[2] == 2 ? "cur" : "ico";
    case PictureFormat::kPnm:
      return file[1] == '1' || file[1] == '4' ? "pbm" : file[1] == '2' || file[1] == '5' ? "pgm" : "ppm";
    case PictureFormat::kXbm:
      return "xbm";
    case PictureFormat::kXpm:
      return "xpm";
    case PictureFormat::kWebp:
      return "webp";
    case PictureFormat::kTiff:
      return "tiff";
    case PictureFormat::kUnknown:
    case PictureFormat::kGif:
    case PictureFormat::kHeif:
    case PictureFormat::kSvg:
      break;
  }
  return {};
}
