/*
 * Builds small PNG and BMP files in memory and patches finished PNG, JPEG and BMP ones, so that a
 * header can declare a size or length that the data behind it need not match. The patching
 * functions take fixed offsets or search for a marker, and hand back a changed copy. PngHeader and
 * Deflated give chunk data that PngOfChunks can frame.
 */
#include "declared_files.h"

#include <zlib.h>

namespace {

// Overwrites four bytes in place, so they must already exist from `at` on. 300 becomes 00 00 01 2C
// big-endian, as PNG wants, and 2C 01 00 00 little-endian, as BMP wants.
void Put32(QByteArray& bytes, qsizetype at, uint32_t value, bool bigEndian) {
  for (int n = 0; n < 4; ++n) bytes[at + n] = static_cast<char>(value >> (bigEndian ? 24 - 8 * n : 8 * n) & 0xFF);
}

QByteArray Le32(uint32_t value) {
  QByteArray bytes(4, '\0');
  Put32(bytes, 0, value, false);
  return bytes;
}

// The signature's 8 bytes, then the IHDR: length, type, 13 bytes, CRC.
constexpr qsizetype kPngHeaderEnd = 8 + 4 + 4 + 13 + 4;

}  // namespace

QByteArray PngOfChunks(const std::vector<std::pair<QByteArray, QByteArray>>& chunks) {
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  for (const auto& [type, data] : chunks) {
    QByteArray length(4, '\0'), crc(4, '\0');
    Put32(length, 0, static_cast<uint32_t>(data.size()), true);
    // A PNG chunk's CRC covers its type and data but not its length.
    const QByteArray covered = type + data;
    Put32(crc, 0,
          static_cast<uint32_t>(
              crc32(0, reinterpret_cast<const Bytef*>(covered.constData()), static_cast<uInt>(covered.size()))),
          true);
    png += length + covered + crc;
  }
  return png;
}

QByteArray PngHeader(uint32_t width, uint32_t height, int colourType, bool interlaced) {
  QByteArray header(13, '\0');
  Put32(header, 0, width, true);
  Put32(header, 4, height, true);
  header[8] = 8;
  header[9] = static_cast<char>(colourType);
  header[12] = interlaced ? 1 : 0;
  return header;
}

QByteArray Deflated(const QByteArray& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  QByteArray out(static_cast<qsizetype>(size), '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
           static_cast<uLong>(bytes.size()));
  // compressBound gave the worst case; compress has since set `size` to the bytes really written,
  // and the zeros after them must go.
  out.resize(static_cast<qsizetype>(size));
  return out;
}

// `claimed` is written as given, whatever the size of `start`, and no CRC follows, so a reader
// that believes a larger length runs on into the chunks behind.
QByteArray WithPngChunk(const QByteArray& png, const char* type, uint32_t claimed, const QByteArray& start) {
  QByteArray length(4, '\0');
  Put32(length, 0, claimed, true);
  return png.left(kPngHeaderEnd) + length + type + start + png.mid(kPngHeaderEnd);
}

// Changes the first IDAT's length only, in the four bytes before its type; the picture must hold
// one.
QByteArray WithIdatClaiming(QByteArray png, uint32_t claimed) {
  Put32(png, png.indexOf("IDAT") - 4, claimed, true);
  return png;
}

QByteArray WithPngSize(QByteArray png, uint32_t width, uint32_t height) {
  Put32(png, 16, width, true);
  Put32(png, 20, height, true);
  // The header's CRC matches it again, as a file made to declare that size would.
  const auto* header = reinterpret_cast<const Bytef*>(png.constData() + 12);
  Put32(png, 29, static_cast<uint32_t>(crc32(0, header, 17)), true);
  return png;
}

QByteArray WithJpegSize(QByteArray jpeg, int width, int height) {
  // The segments walked from the start, so that no table's bytes are taken
  // for a marker.
  qsizetype at = 2;
  while (at + 9 <= jpeg.size() && static_cast<uint8_t>(jpeg[at]) == 0xFF) {
    const auto marker = static_cast<uint8_t>(jpeg[at + 1]);
    if (marker == 0xC0 || marker == 0xC2) {
      const char size[4] = {static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                            static_cast<char>(width >> 8), static_cast<char>(width & 0xFF)};
      // The size follows the marker, the length and one precision byte, height first.
      return jpeg.replace(at + 5, 4, size, 4);
    }
    // A segment's length counts its own two bytes but not the marker's: a length of 16 moves on by
    // 18.
    at += 2 + (static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3]));
  }
  // Empty when the walk meets no baseline or progressive frame header.
  return {};
}

QByteArray WithBmpSize(QByteArray bmp, int width, int height) {
  Put32(bmp, 18, static_cast<uint32_t>(width), false);
  Put32(bmp, 22, static_cast<uint32_t>(height), false);
  return bmp;
}

QByteArray RunLengthBmp(int width, int height, const QByteArray& runs) {
  QByteArray palette;
  for (int n = 0; n < 256; ++n) palette += QByteArray(3, static_cast<char>(n)) + '\0';
  // 14 + 40 + 256 * 4 puts the pixel data at 1078.
  const auto offset = static_cast<uint32_t>(14 + 40 + palette.size());
  const auto length = static_cast<uint32_t>(runs.size());
  QByteArray bmp = "BM" + Le32(offset + length) + Le32(0) + Le32(offset);
  // The header: its length, the size, 1 plane of 8 bits, RLE8, the data's
  // length, 72 dpi, 256 colours.
  bmp += Le32(40) + Le32(static_cast<uint32_t>(width)) + Le32(static_cast<uint32_t>(height)) +
         QByteArray("\x01\0\x08\0", 4) + Le32(1) + Le32(length) + Le32(2835) + Le32(2835) + Le32(256) + Le32(0);
  return bmp + palette + runs;
}
