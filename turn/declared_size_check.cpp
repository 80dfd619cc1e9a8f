#include "declared_size_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

using Bytes = std::span<const uint8_t>;
using Verdict = DeclaredSizeVerdict;
using Kind = DeclaredSizeVerdict::Kind;

constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();

// Sizes and lengths read from a file may be anything; their products and
// sums stop at kMost instead of wrapping, which no file can hold.
uint64_t Times(uint64_t a, uint64_t b) { return a != 0 && b > kMost / a ? kMost : a * b; }
uint64_t Plus(uint64_t a, uint64_t b) { return b > kMost - a ? kMost : a + b; }
uint64_t CeilDiv(uint64_t a, uint64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

uint32_t Be16(Bytes b, size_t at) { return uint32_t{b[at]} << 8 | b[at + 1]; }
uint32_t Be32(Bytes b, size_t at) { return Be16(b, at) << 16 | Be16(b, at + 2); }
uint32_t Le16(Bytes b, size_t at) { return uint32_t{b[at + 1]} << 8 | b[at]; }
uint32_t Le32(Bytes b, size_t at) { return Le16(b, at + 2) << 16 | Le16(b, at); }

bool StartsWith(Bytes file, std::string_view prefix) {
  return file.size() >= prefix.size() && std::memcmp(file.data(), prefix.data(), prefix.size()) == 0;
}

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

QString SizeText(uint64_t width, uint64_t height) { return QStringLiteral("%1x%2").arg(width).arg(height); }

Verdict Damaged(const Text& what) {
  return {Kind::kDamaged, Text(QT_TRANSLATE_NOOP("ruota", "damaged picture data (%1)")).Arg(what)};
}

// `part` names the part with its owner, "its IDAT chunk".
Verdict ClaimsPastEnd(const Text& part, uint64_t claimed, uint64_t left) {
  return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "%1 claims %2 bytes, more than the %3 left in the file"))
                     .Arg(part)
                     .Arg(QString::number(claimed))
                     .Arg(QString::number(left)));
}

Verdict MoreThanDataHolds(uint64_t width, uint64_t height, uint64_t dataBytes) {
  const Text declares(
      QT_TRANSLATE_NOOP("ruota", "it declares %1 pixels, more than its %2 bytes of pixel data can hold"));
  return Damaged(declares.Arg(SizeText(width, height)).Arg(QString::number(dataBytes)));
}

// `as` names the coding, "a progressive JPEG".
Verdict TooLarge(uint64_t width, uint64_t height, const Text& as) {
  return {Kind::kTooLarge, Text(QT_TRANSLATE_NOOP("ruota", "the picture is %1 pixels, too large to read as %2"))
                               .Arg(SizeText(width, height))
                               .Arg(as)};
}

// ---- PNG: chunks of a 4-byte length, a 4-letter type, the data and a CRC.

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
// Deflate's highest ratio: a match of 258 bytes in two 1-bit codes.
constexpr uint64_t kDeflateRatio = 1032;

Text ChunkName(Bytes type) {
  QString name;
  for (const uint8_t c : type) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter) return Text(QT_TRANSLATE_NOOP("ruota", "its unnamed chunk"));
    name += QChar::fromLatin1(static_cast<char>(c));
  }
  return Text(QT_TRANSLATE_NOOP("ruota", "its %1 chunk")).Arg(name);
}

Verdict CheckPng(Bytes file) {
  size_t at = kPngSignature.size();
  uint64_t width = 0, height = 0, bitsPerPixel = 0, compressed = 0;
  while (file.size() - at >= 8) {
    const uint64_t length = Be32(file, at);
    const Bytes type = file.subspan(at + 4, 4);
    const uint64_t left = file.size() - at - 8;
    if (length > left) return ClaimsPastEnd(ChunkName(type), length, left);
    const Bytes data = file.subspan(at + 8, length);
    const std::string_view name(reinterpret_cast<const char*>(type.data()), 4);
    if (name == "IHDR" && data.size() >= 13) {
      // Samples a pixel, by colour type: grey, -, RGB, palette, grey and alpha, -, RGBA.
      constexpr std::array<uint64_t, 7> kChannels = {1, 0, 3, 1, 2, 0, 4};
      width = Be32(data, 0);
      height = Be32(data, 4);
      bitsPerPixel = data[9] < kChannels.size() ? kChannels[data[9]] * data[8] : 0;
    } else if (name == "IDAT") {
      compressed += length;
    } else if (name == "IEND") {
      break;
    }
    at += 8 + length;
    at += std::min<size_t>(4, file.size() - at);  // the CRC
  }
  // The pixels' bytes alone, less than any layout of the rows holds, each
  // row with its filter byte, interlaced or not.
  const uint64_t pixelBytes = Times(Times(width, height), bitsPerPixel) / 8;
  if (pixelBytes > Times(kDeflateRatio, compressed + 1)) return MoreThanDataHolds(width, height, compressed);
  return {};
}

// ---- JPEG: marker segments of a 2-byte length; each scan's entropy-coded
// data runs from its SOS segment to the next marker but a restart.

struct JpegFrame {
  bool seen = false;
  bool arithmetic = false;
  bool progressive = false;
  uint64_t width = 0, height = 0;
  size_t components = 0;
  std::array<uint32_t, 256> across{}, down{};  // each component's sampling factors
};

bool IsStartOfFrame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

Text SegmentName(uint8_t marker) {
  std::string name;
  if (marker >= 0xE0 && marker <= 0xEF) {
    name = "APP" + std::to_string(marker - 0xE0);
  } else if (IsStartOfFrame(marker)) {
    name = "SOF" + std::to_string(marker - 0xC0);
  } else {
    switch (marker) {
      case 0xC4: name = "DHT"; break;
      case 0xCC: name = "DAC"; break;
      case 0xDA: name = "SOS"; break;
      case 0xDB: name = "DQT"; break;
      case 0xDC: name = "DNL"; break;
      case 0xDD: name = "DRI"; break;
      case 0xFE: name = "COM"; break;
      default: {
        constexpr char kHex[] = "0123456789ABCDEF";
        name = std::string("FF") + kHex[marker >> 4] + kHex[marker & 0xF];
      }
    }
  }
  return Text(QT_TRANSLATE_NOOP("ruota", "its %1 segment")).Arg(QString::fromStdString(name));
}

// Only the codings the decoder here reads: baseline, extended and
// progressive, with Huffman or arithmetic coding (no lossless, no hierarchy).
void ReadFrame(uint8_t marker, Bytes body, JpegFrame& frame) {
  if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2 && marker != 0xC9 && marker != 0xCA) return;
  if (body.size() < 6) return;
  frame.seen = true;
  frame.arithmetic = marker >= 0xC9;
  frame.progressive = marker == 0xC2 || marker == 0xCA;
  frame.height = Be16(body, 1);
  frame.width = Be16(body, 3);
  frame.components = std::min<size_t>(body[5], (body.size() - 6) / 3);
  for (size_t c = 0; c < frame.components; ++c) {
    const uint8_t factors = body[6 + 3 * c + 1];
    frame.across[c] = std::max(1, factors >> 4);
    frame.down[c] = std::max(1, factors & 0xF);
  }
}

// The entropy-coded data from `at` to the next marker but a restart; `at`
// ends on that marker.
uint64_t SkipEntropyData(Bytes file, size_t& at) {
  const size_t start = at;
  while (at < file.size()) {
    if (file[at] != 0xFF || at + 1 == file.size()) {
      ++at;
      continue;
    }
    const uint8_t next = file[at + 1];
    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
      at += 2;  // a stuffed 0xFF or a restart
    } else if (next == 0xFF) {
      ++at;  // a fill byte
    } else {
      break;
    }
  }
  return at - start;
}

Verdict CheckJpeg(Bytes file) {
  JpegFrame frame;
  uint64_t entropy = 0;
  bool firstScan = true;
  bool severalScans = false;
  size_t at = 2;
  while (at < file.size()) {
    if (file[at] != 0xFF) {
      ++at;  // stray bytes before a marker, which the decoder skips too
      continue;
    }
    while (at < file.size() && file[at] == 0xFF) ++at;
    if (at == file.size()) break;
    const uint8_t marker = file[at++];
    if (marker == 0xD9) break;  // the end of the picture
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (file.size() - at < 2) break;
    const uint64_t length = Be16(file, at);
    const uint64_t left = file.size() - at;
    if (length > left) return ClaimsPastEnd(SegmentName(marker), length, left);
    // A length below its own two bytes: libjpeg skips an APPn or COM of
    // it as if it held nothing and reads on (it refuses the others), so
    // the markers after it are read on here too.
    if (length < 2) {
      at += 2;
      continue;
    }
    const Bytes body = file.subspan(at + 2, length - 2);
    at += length;
    if (IsStartOfFrame(marker) && !frame.seen) ReadFrame(marker, body, frame);
    if (marker == 0xDA) {
      // A first scan that leaves out a component makes the decoder keep
      // the whole picture's coefficients, as a progressive one does.
      if (firstScan && frame.seen && !body.empty() && body[0] < frame.components) severalScans = true;
      firstScan = false;
      entropy += SkipEntropyData(file, at);
    }
  }
  if (!frame.seen || frame.width == 0 || frame.height == 0 || frame.components == 0) return {};

  // Blocks of 8 x 8 samples in each component, as the decoder lays them.
  const uint32_t mostAcross = *std::max_element(frame.across.begin(), frame.across.begin() + frame.components);
  const uint32_t mostDown = *std::max_element(frame.down.begin(), frame.down.begin() + frame.components);
  uint64_t mostBlocks = 0, coefficientBytes = 0;
  for (size_t c = 0; c < frame.components; ++c) {
    const uint64_t wide = CeilDiv(CeilDiv(frame.width * frame.across[c], mostAcross), 8);
    const uint64_t tall = CeilDiv(CeilDiv(frame.height * frame.down[c], mostDown), 8);
    mostBlocks = std::max(mostBlocks, wide * tall);
    const uint64_t kept = CeilDiv(wide, frame.across[c]) * frame.across[c] * CeilDiv(tall, frame.down[c]) * frame.down[c];
    coefficientBytes += kept * 64 * 2;
  }
  // A Huffman code is at least one bit: every block's DC coefficient takes
  // one, in a progressive file's first scan as in a sequential file's.
  if (!frame.arithmetic && mostBlocks > Times(entropy + 1, 8)) return MoreThanDataHolds(frame.width, frame.height, entropy);
  if (frame.arithmetic && frame.width * frame.height > kMaxUnboundedPixels) {
    return TooLarge(frame.width, frame.height, Text(QT_TRANSLATE_NOOP("ruota", "an arithmetic-coded JPEG")));
  }
  if ((frame.progressive || severalScans) && coefficientBytes > kMaxCoefficientBytes) {
    return TooLarge(frame.width, frame.height,
                    frame.progressive ? Text(QT_TRANSLATE_NOOP("ruota", "a progressive JPEG"))
                                      : Text(QT_TRANSLATE_NOOP("ruota", "a JPEG of several scans")));
  }
  return {};
}

// ---- BMP: a 14-byte file header, then the picture's header, which gives
// its own length first.

Verdict CheckBmp(Bytes file) {
  constexpr size_t kFileHeader = 14;
  if (file.size() < kFileHeader + 4) return {};
  const uint64_t headerBytes = Le32(file, kFileHeader);
  const uint64_t left = file.size() - kFileHeader;
  if (headerBytes > left) return ClaimsPastEnd(Text(QT_TRANSLATE_NOOP("ruota", "its header")), headerBytes, left);
  uint64_t width = 0, height = 0;
  uint32_t bits = 0, compression = 0;
  if (headerBytes == 12) {  // OS/2's, of 16-bit sizes
    width = Le16(file, 18);
    height = Le16(file, 20);
    bits = Le16(file, 24);
  } else if (headerBytes >= 40) {
    const auto across = static_cast<int32_t>(Le32(file, 18));
    const auto down = static_cast<int32_t>(Le32(file, 22));  // negative: rows top-down
    if (across <= 0 || down == 0) return {};
    width = static_cast<uint64_t>(across);
    height = static_cast<uint64_t>(down < 0 ? -int64_t{down} : int64_t{down});
    bits = Le16(file, 28);
    compression = Le32(file, 30);
  } else {
    return {};
  }
  if (width == 0 || height == 0 || bits == 0) return {};
  const uint64_t data = left - headerBytes;  // the palette and the pixels, at most
  switch (compression) {
    case 0:    // uncompressed rows, each padded to 4 bytes
    case 3:    // the same with colour masks
    case 6: {  // and with an alpha mask
      const uint64_t rowBits = Times(width, bits);
      const uint64_t stride = Times(CeilDiv(rowBits, 32), 4);
      // The last row may come without its padding.
      const uint64_t needed = Plus(Times(stride, height - 1), CeilDiv(rowBits, 8));
      if (needed > data) return MoreThanDataHolds(width, height, data);
      break;
    }
    case 1:  // RLE8
    case 2:  // RLE4: two bytes may end the picture, whatever its size
      if (Times(width, height) > kMaxUnboundedPixels) {
        return TooLarge(width, height, Text(QT_TRANSLATE_NOOP("ruota", "a run-length coded BMP")));
      }
      break;
    default:
      break;
  }
  return {};
}

// ---- ICO and CUR: a directory of pictures, each a BMP without its file
// header or a PNG, at an offset with a length. A BMP in an icon is read at
// the directory's size, at most 256 x 256.

Verdict CheckIcon(Bytes file) {
  constexpr size_t kHeader = 6, kEntry = 16;
  if (file.size() < kHeader + kEntry) return {};
  const uint32_t type = Le16(file, 2);
  const uint64_t count = Le16(file, 4);
  const Bytes first = file.subspan(kHeader, kEntry);
  // The reader's own test of an icon file, which has no signature.
  const bool icon = type == 1, cursor = type == 2;
  if (Le16(file, 0) != 0 || !(icon || cursor) || first[3] != 0 || (icon && (Le16(first, 4) > 1 || Le16(first, 6) > 32)) ||
      Le32(first, 8) < 40) {
    return {};
  }
  if (count * kEntry > file.size() - kHeader) {
    return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "its directory lists %1 pictures, more than the file holds"))
                       .Arg(QString::number(count)));
  }
  for (uint64_t n = 0; n < count; ++n) {
    const Bytes entry = file.subspan(kHeader + n * kEntry, kEntry);
    const uint64_t length = Le32(entry, 8);
    const uint64_t offset = Le32(entry, 12);
    const Text picture = Text(QT_TRANSLATE_NOOP("ruota", "its picture %1")).Arg(QString::number(n + 1));
    if (offset >= file.size()) {
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "%1 starts at byte %2, past the end of the file"))
                         .Arg(picture)
                         .Arg(QString::number(offset)));
    }
    if (length > file.size() - offset) return ClaimsPastEnd(picture, length, file.size() - offset);
    const Bytes bytes = file.subspan(offset, length);
    if (StartsWith(bytes, kPngSignature)) {
      Verdict verdict = CheckPng(bytes);
      if (verdict.kind != Kind::kHolds) return verdict;
    }
  }
  return {};
}

// ---- Text headers: PBM, PGM and PPM; XPM; XBM.

// The next number in a text header, past white space and, where `comments`,
// '#' comments; false when something else comes first. Values stop growing
// at 2^40, far past any size a file can hold.
bool ReadNumber(Bytes file, size_t& at, uint64_t& value, bool comments) {
  for (;;) {
    while (at < file.size() && IsSpace(file[at])) ++at;
    if (!comments || at == file.size() || file[at] != '#') break;
    while (at < file.size() && file[at] != '\n' && file[at] != '\r') ++at;
  }
  if (at == file.size() || !IsDigit(file[at])) return false;
  value = 0;
  for (; at < file.size() && IsDigit(file[at]); ++at) value = std::min<uint64_t>(value * 10 + (file[at] - '0'), uint64_t{1} << 40);
  return true;
}

// "P1" to "P6": the width, the height and (but for bitmaps) the largest
// sample, then one white space character and the samples: as text for P1
// to P3 (a digit a pixel for P1, a number and a space a sample for P2 and
// P3), as bytes for P4 to P6 (a bit a pixel for P4, one or two bytes a
// sample for P5 and P6).
Verdict CheckPnm(Bytes file) {
  const uint8_t kind = file[1];
  size_t at = 2;
  uint64_t width = 0, height = 0, largest = 1;
  if (!ReadNumber(file, at, width, true) || !ReadNumber(file, at, height, true)) return {};
  if (kind != '1' && kind != '4' && !ReadNumber(file, at, largest, true)) return {};
  if (at < file.size()) ++at;
  const uint64_t data = file.size() - at;
  const uint64_t samples = Times(Times(width, height), kind == '3' || kind == '6' ? 3 : 1);
  uint64_t needed = 0;
  switch (kind) {
    case '1': needed = samples; break;
    case '2':
    case '3': needed = samples == 0 ? 0 : Times(samples, 2) - 1; break;
    case '4': needed = Times(CeilDiv(width, 8), height); break;
    default: needed = Times(samples, largest > 255 ? 2 : 1); break;
  }
  if (needed > data) return MoreThanDataHolds(width, height, data);
  return {};
}

// "/* XPM */", then strings: the first holds the width, the height, the
// number of colours and the characters a pixel; a row is a string of
// width x characters.
Verdict CheckXpm(Bytes file) {
  const auto quote = std::find(file.begin(), file.end(), uint8_t{'"'});
  if (quote == file.end()) return {};
  size_t at = static_cast<size_t>(quote - file.begin()) + 1;
  uint64_t width = 0, height = 0, colours = 0, characters = 0;
  if (!ReadNumber(file, at, width, false) || !ReadNumber(file, at, height, false) ||
      !ReadNumber(file, at, colours, false) || !ReadNumber(file, at, characters, false)) {
    return {};
  }
  const uint64_t data = file.size() - at;
  if (Times(Times(width, height), std::max<uint64_t>(characters, 1)) > data) return MoreThanDataHolds(width, height, data);
  return {};
}

// The number `line` defines for a name that ends in `suffix`
// ("#define name_width 16"), or false.
bool ReadDefine(Bytes line, std::string_view suffix, uint64_t& value) {
  constexpr std::string_view kDefine = "#define";
  if (!StartsWith(line, kDefine)) return false;
  size_t at = kDefine.size();
  while (at < line.size() && IsSpace(line[at])) ++at;
  const size_t name = at;
  while (at < line.size() && !IsSpace(line[at])) ++at;
  const std::string_view word(reinterpret_cast<const char*>(line.data()) + name, at - name);
  if (word.size() < suffix.size() || word.substr(word.size() - suffix.size()) != suffix) return false;
  return ReadNumber(line, at, value, false);
}

// The first line that starts with '#' defines the width, the next the
// height; then a byte of eight pixels is "0x" and at least one digit.
Verdict CheckXbm(Bytes file) {
  size_t at = 0;
  auto nextLine = [&]() {
    const auto end = std::find(file.begin() + static_cast<std::ptrdiff_t>(at), file.end(), uint8_t{'\n'});
    const size_t stop = static_cast<size_t>(end - file.begin());
    const Bytes line = file.subspan(at, stop - at);
    at = std::min(stop + 1, file.size());
    return line;
  };
  Bytes line;
  do {
    if (at == file.size()) return {};
    line = nextLine();
  } while (line.empty() || line[0] != '#');
  uint64_t width = 0, height = 0;
  if (!ReadDefine(line, "_width", width) || !ReadDefine(nextLine(), "_height", height)) return {};
  const uint64_t data = file.size() - at;
  if (Times(Times(CeilDiv(width, 8), height), 3) > data) return MoreThanDataHolds(width, height, data);
  return {};
}

}  // namespace

DeclaredSizeVerdict CheckDeclaredSizes(std::span<const uint8_t> file) {
  if (StartsWith(file, kPngSignature)) return CheckPng(file);
  if (StartsWith(file, "\xFF\xD8")) return CheckJpeg(file);
  if (StartsWith(file, "BM")) return CheckBmp(file);
  if (file.size() >= 2 && file[0] == 'P' && file[1] >= '1' && file[1] <= '6') return CheckPnm(file);
  if (StartsWith(file, "/* XPM")) return CheckXpm(file);
  if (StartsWith(file, std::string_view("\0\0", 2))) return CheckIcon(file);
  return CheckXbm(file);
}
