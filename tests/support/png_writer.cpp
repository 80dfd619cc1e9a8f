/*
 * Builds a whole PNG in memory from raw samples: header, optional palette and its alpha, one IDAT
 * with all the rows, and the end chunk. The rows are first packed into one buffer, pass by pass
 * when interlaced, then compressed together. The picture is not checked: its samples must number
 * width x height x channels and fit the bit depth, for they are indexed and shifted in as they
 * stand.
 */
#include "png_writer.h"

#include <array>

namespace {

// CRC-32 taken a byte at a time from a table built on the first call; the register starts as all
// ones and is inverted at the end, as PNG requires.
uint32_t Crc(const QByteArray& bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = table[(c ^ static_cast<uint8_t>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Most significant byte first, which is PNG's order.
void Put32(QByteArray& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>(v >> shift & 0xFF));
}

// The length counts the data alone, while the checksum covers the type as well.
void Chunk(QByteArray& out, const char* type, const QByteArray& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const QByteArray body = QByteArray(type) + data;
  out.append(body);
  Put32(out, Crc(body));
}

// One row of the given pixels (x from `first`, every `step`-th), packed.
void PackRow(QByteArray& out, const PngPicture& p, int y, int first, int step) {
  const int channels = ChannelsOf(p.colourType);
  out.append('\0');  // filter: none
  uint32_t bits = 0;
  int filled = 0;
  for (int x = first; x < p.width; x += step) {
    for (int c = 0; c < channels; ++c) {
      const uint16_t v = p.samples[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) *
                                       static_cast<size_t>(channels) +
                                   static_cast<size_t>(c)];
      if (p.bitDepth == 16) {
        out.append(static_cast<char>(v >> 8));
        out.append(static_cast<char>(v & 0xFF));
      } else if (p.bitDepth == 8) {
        out.append(static_cast<char>(v));
      } else {
        // Shallow samples fill a byte from its top bits: at 2 bits, 1, 2, 3, 0 make 0x6C. Depths
        // 1, 2 and 4 divide 8, so `filled` meets 8 exactly.
        bits = bits << p.bitDepth | v;
        filled += p.bitDepth;
        if (filled == 8) {
          out.append(static_cast<char>(bits));
          bits = 0;
          filled = 0;
        }
      }
    }
  }
  // Each row ends on a whole byte, its spare low bits zero: the 1-bit samples 1, 0, 1 become 0xA0.
  if (filled > 0) out.append(static_cast<char>(bits << (8 - filled)));
}

}  // namespace

int ChannelsOf(int colourType) {
  switch (colourType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

QByteArray EncodePng(const PngPicture& p) {
  QByteArray out("\x89PNG\r\n\x1a\n", 8);
  QByteArray header;
  Put32(header, static_cast<uint32_t>(p.width));
  Put32(header, static_cast<uint32_t>(p.height));
  header.append(static_cast<char>(p.bitDepth));
  header.append(static_cast<char>(p.colourType));
  header.append('\0');
  header.append('\0');
  header.append(static_cast<char>(p.interlaced ? 1 : 0));
  Chunk(out, "IHDR", header);
  if (!p.palette.empty()) {
    QByteArray plte;
    for (const uint32_t c : p.palette) {
      plte.append(static_cast<char>(c >> 16));
      plte.append(static_cast<char>(c >> 8 & 0xFF));
      plte.append(static_cast<char>(c & 0xFF));
    }
    Chunk(out, "PLTE", plte);
  }
  if (!p.paletteAlpha.empty()) {
    Chunk(out, "tRNS",
          QByteArray(reinterpret_cast<const char*>(p.paletteAlpha.data()),
                     static_cast<qsizetype>(p.paletteAlpha.size())));
  }
  QByteArray raw;
  if (p.interlaced) {
    const int xs[7] = {0, 4, 0, 2, 0, 1, 0}, ys[7] = {0, 0, 4, 0, 2, 0, 1};
    const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < 7; ++pass) {
      // A pass without columns must add no rows, not even their filter bytes: a picture 4 wide
      // skips the second pass, which starts at x = 4.
      if (xs[pass] >= p.width) continue;
      for (int y = ys[pass]; y < p.height; y += dy[pass]) PackRow(raw, p, y, xs[pass], dx[pass]);
    }
  } else {
    for (int y = 0; y < p.height; ++y) PackRow(raw, p, y, 0, 1);
  }
  Chunk(out, "IDAT", qCompress(raw).mid(4));  // qCompress puts the length first
  Chunk(out, "IEND", {});
  return out;
}
