#include "declared_size_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include <zlib.h>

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

// The CRC of PNG's chunks (ISO 3309), over the type and the data.
uint32_t Crc32(Bytes bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (const uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Whether IHDR's bit depth suits its colour type, as the standard lists them.
bool DepthSuits(uint32_t type, uint32_t depth) {
  switch (type) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// The rows of the picture data as libpng reads them: seven passes where
// the picture is interlaced (a pass with no pixels has no rows), one where
// not; each row a filter byte, 0 to 4, then its pixels' bytes.
class PngRows {
 public:
  PngRows(uint64_t width, uint64_t height, uint64_t bitsPerPixel, bool interlaced) {
    // Each pass's first column and row, and the steps between them.
    using Steps = std::array<uint64_t, 4>;
    constexpr std::array<Steps, 7> kAdam7 = {
        {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4}, {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}}};
    constexpr std::array<Steps, 1> kWhole = {{{0, 1, 0, 1}}};
    for (const auto& [left, across, top, down] :
         interlaced ? std::span<const Steps>(kAdam7) : std::span<const Steps>(kWhole)) {
      if (width <= left || height <= top) continue;
      const uint64_t columns = CeilDiv(width - left, across), rows = CeilDiv(height - top, down);
      passes_.push_back({rows, Plus(1, CeilDiv(Times(columns, bitsPerPixel), 8))});
    }
    if (!passes_.empty()) rowsLeft_ = passes_.front().rows;
  }

  // Takes the next bytes of the inflated data; false at a filter byte
  // above 4. Bytes past the last row are no concern of the rows.
  bool Take(const uint8_t* bytes, uint64_t count) {
    while (count > 0 && !Whole()) {
      const Pass& pass = passes_[pass_];
      if (inRow_ == 0 && bytes[0] > 4) {
        filter_ = bytes[0];
        return false;
      }
      const uint64_t taken = std::min(count, pass.rowBytes - inRow_);
      bytes += taken;
      count -= taken;
      inRow_ += taken;
      if (inRow_ == pass.rowBytes) {
        inRow_ = 0;
        if (--rowsLeft_ == 0 && ++pass_ < passes_.size()) rowsLeft_ = passes_[pass_].rows;
      }
    }
    return true;
  }

  bool Whole() const { return pass_ == passes_.size(); }
  int Filter() const { return filter_; }

 private:
  struct Pass {
    uint64_t rows;
    uint64_t rowBytes;  // with the filter byte
  };
  std::vector<Pass> passes_;
  size_t pass_ = 0;
  uint64_t rowsLeft_ = 0;
  uint64_t inRow_ = 0;
  int filter_ = 0;
};

// Inflates the picture data, IDAT chunk after chunk, into a scratch buffer,
// until the stream ends or has given `enough` bytes, and walks its rows:
// zlib's words where it fails, a row of an unknown filter, data that end
// before the last row or a stream that does not end, each of which libpng
// meets with an error of its own.
Verdict InflatePng(Bytes file, const std::vector<std::pair<size_t, size_t>>& chunks, uint64_t enough, PngRows rows) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return {};
  std::array<uint8_t, 1 << 16> scratch;
  uint64_t out = 0;
  int result = Z_OK;
  bool filtered = true;
  for (const auto& [at, length] : chunks) {
    stream.next_in = const_cast<Bytef*>(file.data() + at);
    stream.avail_in = static_cast<uInt>(length);
    while (stream.avail_in > 0 && result == Z_OK && out < enough && filtered) {
      stream.next_out = scratch.data();
      stream.avail_out = static_cast<uInt>(scratch.size());
      result = inflate(&stream, Z_NO_FLUSH);
      const uint64_t given = scratch.size() - stream.avail_out;
      filtered = rows.Take(scratch.data(), given);
      out += given;
      if (result == Z_BUF_ERROR) result = Z_OK;  // no progress for want of input: the next chunk's
    }
    if (result != Z_OK || out >= enough || !filtered) break;
  }
  const std::string words = stream.msg != nullptr ? stream.msg : "";
  inflateEnd(&stream);
  if (!filtered) {
    return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "a row of its picture data has the unknown filter %1"))
                       .Arg(QString::number(rows.Filter())));
  }
  if (result != Z_OK && result != Z_STREAM_END) {
    return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "its picture data do not inflate: %1"))
                       .Arg(QString::fromStdString(words.empty() ? "zlib error " + std::to_string(result) : words)));
  }
  if (!rows.Whole()) return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "its picture data end before its last row")));
  // libpng reads the stream to its end after the last row, and a run of
  // IDAT chunks that ends first is an error to it, the rows whole or not.
  if (result != Z_STREAM_END && out < enough) {
    return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "its compressed picture data are cut short")));
  }
  return {};
}

// libpng's own limit on a side, which it meets with an error of its own
// (PNG_USER_WIDTH_MAX and PNG_USER_HEIGHT_MAX, where Qt sets no other).
constexpr uint64_t kPngLargestSide = 1000000;

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Besides what the file declares, the structure whose faults libpng meets
// with an error of its own, which it prints on standard error itself
// (reader_damage.h): a first chunk other than a whole IHDR, a chunk type
// other than four letters, a critical chunk whose CRC does not match or of
// a kind no reader knows, a header or a palette twice, a palette picture
// without a palette of whole entries, a side past libpng's limit, no
// picture data, data that do not inflate or whose rows are not whole, or
// no end. The picture data are the first run of IDAT chunks; libpng reads
// no further.
Verdict CheckPng(Bytes file) {
  size_t at = kPngSignature.size();
  std::vector<std::pair<size_t, size_t>> idat;
  uint64_t width = 0, height = 0, bitsPerPixel = 0, compressed = 0;
  bool first = true, palette = false, ended = false, interlaced = false, dataEnded = false;
  uint32_t colourType = 0;
  while (file.size() - at >= 8) {
    const uint64_t length = Be32(file, at);
    const Bytes type = file.subspan(at + 4, 4);
    const uint64_t left = file.size() - at - 8;
    if (length > left) return ClaimsPastEnd(ChunkName(type), length, left);
    const Bytes data = file.subspan(at + 8, length);
    const std::string_view name(reinterpret_cast<const char*>(type.data()), 4);
    if (!std::all_of(type.begin(), type.end(), IsLetter)) {
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "the type of one of its chunks is not four letters")));
    }
    if (!first && (name == "IHDR" || (name == "PLTE" && palette))) {
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "%1 comes more than once")).Arg(ChunkName(type)));
    }
    if (first && (name != "IHDR" || data.size() != 13)) {
      return Damaged(
          Text(QT_TRANSLATE_NOOP("ruota", "%1 comes first, not a header of 13 bytes"))
              .Arg(length == 13 || name != "IHDR"
                       ? ChunkName(type)
                       : Text(QT_TRANSLATE_NOOP("ruota", "a header of %1 bytes")).Arg(QString::number(length))));
    }
    first = false;
    const bool critical = type[0] >= 'A' && type[0] <= 'Z';
    if (critical && (left - length < 4 || Be32(file, at + 8 + length) != Crc32(file.subspan(at + 4, length + 4)))) {
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "%1 does not match its CRC")).Arg(ChunkName(type)));
    }
    if (critical && name != "IHDR" && name != "PLTE" && name != "IDAT" && name != "IEND") {
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "%1 is critical and of no known kind")).Arg(ChunkName(type)));
    }
    if (name != "IDAT" && !idat.empty()) dataEnded = true;
    if (name == "IHDR") {
      // Samples a pixel, by colour type: grey, -, RGB, palette, grey and alpha, -, RGBA.
      constexpr std::array<uint64_t, 7> kChannels = {1, 0, 3, 1, 2, 0, 4};
      width = Be32(data, 0);
      height = Be32(data, 4);
      colourType = data[9];
      if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || !DepthSuits(data[9], data[8]) ||
          data[10] != 0 || data[11] != 0 || data[12] > 1) {
        return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "its header is not one of a PNG picture")));
      }
      if (width > kPngLargestSide || height > kPngLargestSide) {
        return TooLarge(width, height,
                        Text(QT_TRANSLATE_NOOP("ruota", "a PNG of more than %1 pixels on a side"))
                            .Arg(QString::number(kPngLargestSide)));
      }
      bitsPerPixel = kChannels[data[9]] * data[8];
      interlaced = data[12] == 1;
    } else if (name == "PLTE") {
      palette = true;
      if (colourType == 3 && (length == 0 || length % 3 != 0 || length > 3 * 256)) {
        return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "its palette of %1 bytes is not of 1 to 256 whole colours"))
                           .Arg(QString::number(length)));
      }
    } else if (name == "IDAT") {
      if (colourType == 3 && !palette) {
        return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "its palette picture has no palette before its data")));
      }
      if (!dataEnded) {
        compressed += length;
        idat.emplace_back(at + 8, length);
      }
    } else if (name == "IEND") {
      ended = true;
      break;
    }
    at += 8 + length;
    at += std::min<size_t>(4, file.size() - at);  // the CRC
  }
  if (first || compressed == 0) return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "the file holds no picture data")));
  // The pixels' bytes alone, less than any layout of the rows holds, each
  // row with its filter byte, interlaced or not.
  const uint64_t pixelBytes = Times(Times(width, height), bitsPerPixel) / 8;
  if (pixelBytes > Times(kDeflateRatio, compressed + 1)) return MoreThanDataHolds(width, height, compressed);
  if (!ended) return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "the file ends before the picture does")));
  // Enough for every row and its filter byte, in seven passes or one.
  return InflatePng(file, idat, Plus(Times(2, Plus(pixelBytes, Times(height, 8))), 1 << 20),
                    PngRows(width, height, bitsPerPixel, interlaced));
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
  std::array<uint8_t, 256> ids{};              // and its id, which a scan names it by
};

// Blocks of 8 x 8 samples of component `c`, as the decoder lays them out:
// `wide` x `tall` of the picture, `kept` with the padding to whole units
// of its sampling factors, which a decoder that keeps the whole picture's
// coefficients keeps too.
struct ComponentBlocks {
  uint64_t wide = 0, tall = 0, kept = 0;
};

ComponentBlocks BlocksOf(const JpegFrame& frame, size_t c) {
  const uint32_t mostAcross = *std::max_element(frame.across.begin(), frame.across.begin() + frame.components);
  const uint32_t mostDown = *std::max_element(frame.down.begin(), frame.down.begin() + frame.components);
  ComponentBlocks blocks;
  blocks.wide = CeilDiv(CeilDiv(frame.width * frame.across[c], mostAcross), 8);
  blocks.tall = CeilDiv(CeilDiv(frame.height * frame.down[c], mostDown), 8);
  blocks.kept =
      CeilDiv(blocks.wide, frame.across[c]) * frame.across[c] * CeilDiv(blocks.tall, frame.down[c]) * frame.down[c];
  return blocks;
}

// The scans of a frame, held to what its coefficients need. Each scan codes
// a band of coefficients (Ss to Se) of its components, a first scan the
// bits from Al up, a refinement the one bit Al below the Ah that the scan
// before it stopped at (a sequential scan codes every coefficient whole).
// The standard codes each bit of each coefficient once; libjpeg, which
// walks every block of a scan's components for each scan, lets a first
// scan code whole coefficients again without a word, so that a file of
// ten thousand scans of a few bytes each takes it minutes. A scan that
// codes bits coded before is damage; and a decoder must walk the blocks
// at most kMostBlockWalks times over, counting every scan's walk, as far
// more than any encoder's scans take.
class JpegScans {
 public:
  static constexpr uint64_t kMostBlockWalks = 64;

  explicit JpegScans(const JpegFrame& frame) : frame_(frame), coded_(frame.components) {
    for (auto& bits : coded_) bits.fill(kUncoded);
    for (size_t c = 0; c < frame.components; ++c) {
      blocks_.push_back(BlocksOf(frame, c));
      allBlocks_ = Plus(allBlocks_, blocks_.back().kept);
    }
  }

  // The next scan's SOS segment body; a refusal where it takes more than
  // its coefficients need.
  Verdict Take(Bytes sos) {
    ++scans_;
    if (sos.empty() || sos.size() < 1 + 2 * size_t{sos[0]} + 3) return {};  // libjpeg refuses it itself
    const size_t count = sos[0];
    const Bytes band = sos.subspan(1 + 2 * count, 3);
    int first = 0, last = 63, high = 0, low = 0;  // Ss, Se, Ah, Al
    if (frame_.progressive) {
      first = band[0];
      last = std::min(63, int{band[1]});
      high = band[2] >> 4;
      low = band[2] & 0xF;
    }
    bool again = false;
    uint64_t walked = 0;
    for (size_t n = 0; n < count; ++n) {
      const auto id = std::find(frame_.ids.begin(), frame_.ids.begin() + frame_.components, sos[1 + 2 * n]);
      if (id == frame_.ids.begin() + frame_.components) return {};  // no component of the frame: libjpeg's error
      const auto c = static_cast<size_t>(id - frame_.ids.begin());
      walked = Plus(walked, count == 1 ? blocks_[c].wide * blocks_[c].tall : blocks_[c].kept);
      for (int k = first; k <= last; ++k) {
        int8_t& bits = coded_[c][static_cast<size_t>(k)];
        const bool firstCoding = high == 0 && bits == kUncoded;
        const bool refinement = high != 0 && bits == high && low == high - 1;
        if (!firstCoding && !refinement) again = true;
        bits = static_cast<int8_t>(low);
      }
    }
    if (again) {
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "its scan %1 codes bits of its coefficients coded before"))
                         .Arg(QString::number(scans_)));
    }
    walks_ = Plus(walks_, walked);
    if (allBlocks_ > 0 && walks_ > Times(allBlocks_, kMostBlockWalks)) {  // none: its height comes later (DNL)
      return {Kind::kTooLarge, Text(QT_TRANSLATE_NOOP("ruota", "its %1 scans walk its blocks more than %2 times over"))
                                   .Arg(QString::number(scans_))
                                   .Arg(QString::number(kMostBlockWalks))};
    }
    return {};
  }

 private:
  static constexpr int8_t kUncoded = -1;
  const JpegFrame& frame_;
  std::vector<std::array<int8_t, 64>> coded_;  // each component's coefficients: the lowest bit coded
  std::vector<ComponentBlocks> blocks_;
  uint64_t allBlocks_ = 0, walks_ = 0;
  uint64_t scans_ = 0;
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
      case 0xC4:
        name = "DHT";
        break;
      case 0xCC:
        name = "DAC";
        break;
      case 0xDA:
        name = "SOS";
        break;
      case 0xDB:
        name = "DQT";
        break;
      case 0xDC:
        name = "DNL";
        break;
      case 0xDD:
        name = "DRI";
        break;
      case 0xFE:
        name = "COM";
        break;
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
    frame.ids[c] = body[6 + 3 * c];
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
  std::optional<JpegScans> scans;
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
    if (marker == 0xD9) break;                                                             // the end of the picture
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
    if (IsStartOfFrame(marker) && !frame.seen) {
      ReadFrame(marker, body, frame);
      if (frame.seen && frame.components > 0) scans.emplace(frame);
    }
    if (marker == 0xDA) {
      if (scans) {
        Verdict verdict = scans->Take(body);
        if (verdict.kind != Kind::kHolds) return verdict;
      }
      // A first scan that leaves out a component makes the decoder keep
      // the whole picture's coefficients, as a progressive one does.
      if (firstScan && frame.seen && !body.empty() && body[0] < frame.components) severalScans = true;
      firstScan = false;
      entropy += SkipEntropyData(file, at);
    }
  }
  if (!frame.seen || frame.width == 0 || frame.height == 0 || frame.components == 0) return {};

  uint64_t mostBlocks = 0, coefficientBytes = 0;
  for (size_t c = 0; c < frame.components; ++c) {
    const ComponentBlocks blocks = BlocksOf(frame, c);
    mostBlocks = std::max(mostBlocks, blocks.wide * blocks.tall);
    coefficientBytes += blocks.kept * 64 * 2;
  }
  // A Huffman code is at least one bit: every block's DC coefficient takes
  // one, in a progressive file's first scan as in a sequential file's.
  if (!frame.arithmetic && mostBlocks > Times(entropy + 1, 8))
    return MoreThanDataHolds(frame.width, frame.height, entropy);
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
// the directory's size, at most 256 x 256. A PNG in an icon reaches libpng
// whole, text and all (a PNG file's text never does: png_chunks.h), and
// libpng inflates each compressed text chunk up to 8 MB: an icon's PNG may
// hold at most kMostIconText bytes of compressed text, far more than any
// icon's.

constexpr uint64_t kMostIconText = 64 << 10;

// The bytes of a PNG's compressed text chunks, zTXt and iTXt of a compressed
// text, whose lengths CheckPng has held to the file.
uint64_t CompressedText(Bytes png) {
  uint64_t text = 0;
  for (size_t at = kPngSignature.size(); png.size() - at >= 12;) {
    const uint64_t length = Be32(png, at);
    if (length > png.size() - at - 12) break;
    const std::string_view name(reinterpret_cast<const char*>(png.data() + at + 4), 4);
    const Bytes data = png.subspan(at + 8, length);
    if (name == "zTXt") text += length;
    if (name == "iTXt") {
      const auto end = std::find(data.begin(), data.end(), uint8_t{0});  // after the keyword, its compression flag
      if (end != data.end() && end + 1 != data.end() && end[1] != 0) text += length;
    }
    at += 12 + length;
  }
  return text;
}

Verdict CheckIcon(Bytes file) {
  constexpr size_t kHeader = 6, kEntry = 16;
  if (file.size() < kHeader + kEntry) return {};
  const uint32_t type = Le16(file, 2);
  const uint64_t count = Le16(file, 4);
  const Bytes first = file.subspan(kHeader, kEntry);
  // The reader's own test of an icon file, which has no signature.
  const bool icon = type == 1, cursor = type == 2;
  if (Le16(file, 0) != 0 || !(icon || cursor) || first[3] != 0 ||
      (icon && (Le16(first, 4) > 1 || Le16(first, 6) > 32)) || Le32(first, 8) < 40) {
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
      if (CompressedText(bytes) > kMostIconText) {
        return {Kind::kTooLarge, Text(QT_TRANSLATE_NOOP("ruota", "%1 holds more than %2 bytes of compressed text"))
                                     .Arg(picture)
                                     .Arg(QString::number(kMostIconText))};
      }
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
  for (; at < file.size() && IsDigit(file[at]); ++at)
    value = std::min<uint64_t>(value * 10 + (file[at] - '0'), uint64_t{1} << 40);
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
    case '1':
      needed = samples;
      break;
    case '2':
    case '3':
      needed = samples == 0 ? 0 : Times(samples, 2) - 1;
      break;
    case '4':
      needed = Times(CeilDiv(width, 8), height);
      break;
    default:
      needed = Times(samples, largest > 255 ? 2 : 1);
      break;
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
  if (Times(Times(width, height), std::max<uint64_t>(characters, 1)) > data)
    return MoreThanDataHolds(width, height, data);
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

// ---- WebP: a RIFF file of chunks, each a 4-letter type, a 4-byte length
// and the data, padded to an even length. The picture's size is the
// canvas's of a VP8X chunk, or else the size in the first VP8 or VP8L
// chunk's own header. Both codings let a few bytes stand for any number of
// pixels (a lossless picture's one colour costs no bits a pixel at all).

// "VP8 " is the chunk "VP8".
Text RiffChunkName(Bytes type) {
  QString name;
  for (const uint8_t c : type) {
    if (c < 0x20 || c > 0x7E) return Text(QT_TRANSLATE_NOOP("ruota", "its unnamed chunk"));
    name += QChar::fromLatin1(static_cast<char>(c));
  }
  return Text(QT_TRANSLATE_NOOP("ruota", "its %1 chunk")).Arg(name.trimmed());
}

Verdict CheckWebp(Bytes file) {
  constexpr size_t kHeader = 12, kChunkHeader = 8;
  if (file.size() < kHeader) return {};
  const uint64_t riff = Le32(file, 4);
  if (riff > file.size() - 8) {
    return ClaimsPastEnd(Text(QT_TRANSLATE_NOOP("ruota", "its RIFF header")), riff, file.size() - 8);
  }
  uint64_t width = 0, height = 0;
  size_t at = kHeader;
  while (file.size() - at >= kChunkHeader) {
    const Bytes type = file.subspan(at, 4);
    const uint64_t length = Le32(file, at + 4);
    const uint64_t left = file.size() - at - kChunkHeader;
    if (length > left) return ClaimsPastEnd(RiffChunkName(type), length, left);
    const Bytes data = file.subspan(at + kChunkHeader, length);
    const std::string_view name(reinterpret_cast<const char*>(type.data()), 4);
    if (width == 0 && name == "VP8X" && data.size() >= 10) {
      width = (Le32(data, 4) & 0xFFFFFF) + 1;
      height = (Le32(data, 7) & 0xFFFFFF) + 1;
    } else if (width == 0 && name == "VP8 " && data.size() >= 10) {
      width = Le16(data, 6) & 0x3FFF;
      height = Le16(data, 8) & 0x3FFF;
    } else if (width == 0 && name == "VP8L" && data.size() >= 5 && data[0] == 0x2F) {
      const uint32_t bits = Le32(data, 1);
      width = (bits & 0x3FFF) + 1;
      height = (bits >> 14 & 0x3FFF) + 1;
    }
    at += kChunkHeader + length;
    at += std::min<size_t>(length & 1, file.size() - at);
  }
  if (Times(width, height) > kMaxUnboundedPixels) {
    return TooLarge(width, height, Text(QT_TRANSLATE_NOOP("ruota", "a WebP")));
  }
  return {};
}

// ---- TIFF: a header naming the byte order and the first directory; each
// directory a count of 12-byte entries (a tag, a type, a count of values
// and the values, or where they take more than 4 bytes, their offset),
// then the next directory's offset. The picture's data lie in strips or
// tiles, at offsets with lengths that two of the tags list. Only the first
// directory's picture is read; every directory is held to the file.

struct Tiff {
  Bytes file;
  bool big = false;  // "MM": most significant byte first
  uint32_t U16(size_t at) const { return big ? Be16(file, at) : Le16(file, at); }
  uint32_t U32(size_t at) const { return big ? Be32(file, at) : Le32(file, at); }
};

struct TiffEntry {
  uint32_t tag = 0, type = 0;
  uint64_t count = 0;
  size_t at = 0;  // where its values lie
};

uint64_t TiffTypeBytes(uint32_t type) {
  switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
      return 1;
    case 3:
    case 8:
      return 2;
    case 4:
    case 9:
    case 11:
    case 13:
      return 4;
    case 5:
    case 10:
    case 12:
    case 16:  // BigTIFF's 64-bit integers and directory offsets, which libtiff takes here too
    case 17:
    case 18:
      return 8;
    default:
      return 0;  // no type of TIFF's
  }
}

// The entry's n-th value, of a SHORT or a LONG.
uint64_t TiffValue(const Tiff& tiff, const TiffEntry& entry, uint64_t n) {
  if (n >= entry.count) return 0;
  if (entry.type == 3) return tiff.U16(entry.at + 2 * n);
  if (entry.type == 4) return tiff.U32(entry.at + 4 * n);
  return 0;
}

Text TiffDirectoryName(uint64_t n) {
  return Text(QT_TRANSLATE_NOOP("ruota", "its directory %1")).Arg(QString::number(n + 1));
}

Verdict CheckTiff(Bytes file) {
  if (file.size() < 8) return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "the file ends before the picture does")));
  const Tiff tiff{file, file[0] == 'M'};
  // Walked in the order the file chains them, at most this many, and never
  // one twice (a chain that comes back on itself).
  constexpr uint64_t kMostDirectories = 4096;
  std::vector<uint64_t> seen;
  uint64_t offset = tiff.U32(4);
  uint64_t width = 0, height = 0, bits = 1, samples = 1, compression = 1, data = 0;
  for (uint64_t n = 0; offset != 0 && n < kMostDirectories; ++n) {
    if (std::find(seen.begin(), seen.end(), offset) != seen.end()) break;
    seen.push_back(offset);
    const Text directory = TiffDirectoryName(n);
    if (offset > file.size() - 2) {
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "%1 starts at byte %2, past the end of the file"))
                         .Arg(directory)
                         .Arg(QString::number(offset)));
    }
    const uint64_t entries = tiff.U16(offset);
    const uint64_t length = 2 + 12 * entries + 4, left = file.size() - offset;
    if (length > left) return ClaimsPastEnd(directory, length, left);
    TiffEntry offsets, counts;
    for (uint64_t e = 0; e < entries; ++e) {
      const size_t at = offset + 2 + 12 * e;
      TiffEntry entry{tiff.U16(at), tiff.U16(at + 2), tiff.U32(at + 4), at + 8};
      const Text tag = Text(QT_TRANSLATE_NOOP("ruota", "its tag %1")).Arg(QString::number(entry.tag));
      // Of no size it could be held to: the count of its values, however
      // large, would cost nothing in the file.
      if (TiffTypeBytes(entry.type) == 0) {
        return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "%1 is of the unknown type %2")).Arg(tag).Arg(entry.type));
      }
      const uint64_t bytes = Times(entry.count, TiffTypeBytes(entry.type));
      if (bytes > 4) {
        entry.at = tiff.U32(at + 8);
        if (entry.at > file.size() || bytes > file.size() - entry.at) {
          return ClaimsPastEnd(tag, bytes, entry.at > file.size() ? 0 : file.size() - entry.at);
        }
      }
      if (n != 0) continue;
      switch (entry.tag) {
        case 256:
          width = TiffValue(tiff, entry, 0);
          break;
        case 257:
          height = TiffValue(tiff, entry, 0);
          break;
        case 258:
          bits = entry.count == 0 ? 1 : TiffValue(tiff, entry, 0);
          break;
        case 259:
          compression = TiffValue(tiff, entry, 0);
          break;
        case 277:
          samples = TiffValue(tiff, entry, 0);
          break;
        case 273:
        case 324:
          offsets = entry;
          break;
        case 279:
        case 325:
          counts = entry;
          break;
        default:
          break;
      }
    }
    if (n == 0) {
      // Without their lengths, libtiff reckons the strips' lengths from
      // the picture's size; the file holds no more than itself.
      if (counts.count == 0) data = file.size();
      for (uint64_t s = 0; s < counts.count; ++s) {
        const uint64_t start = TiffValue(tiff, offsets, s), count = TiffValue(tiff, counts, s);
        if (start > file.size() || count > file.size() - start) {
          const Text strip = Text(QT_TRANSLATE_NOOP("ruota", "its strip %1")).Arg(QString::number(s + 1));
          return ClaimsPastEnd(strip, count, start > file.size() ? 0 : file.size() - start);
        }
        data = Plus(data, count);
      }
    }
    offset = tiff.U32(offset + 2 + 12 * entries);
  }
  if (width == 0 || height == 0) return {};
  // Every coding's most bytes of pixels for a byte of data: none, PackBits
  // (a run of 128 in two bytes), LZW (codes of 9 bits at least, each for at
  // most 4096 bytes) and deflate.
  uint64_t ratio = 0;
  switch (compression) {
    case 1:
      ratio = 1;
      break;
    case 32773:
      ratio = 64;
      break;
    case 5:
      ratio = 4096 * 8 / 9;
      break;
    case 8:
    case 32946:
      ratio = kDeflateRatio;
      break;
    default:
      break;
  }
  if (ratio == 0) {
    if (Times(width, height) > kMaxUnboundedPixels) {
      return TooLarge(width, height, Text(QT_TRANSLATE_NOOP("ruota", "a TIFF of its compression")));
    }
    return {};
  }
  const uint64_t pixelBytes = Times(Times(width, height), Times(bits, samples)) / 8;
  if (pixelBytes > Times(ratio, data)) return MoreThanDataHolds(width, height, data);
  return {};
}

}  // namespace

DeclaredSizeVerdict CheckDeclaredSizes(PictureFormat format, std::span<const uint8_t> file) {
  switch (format) {
    case PictureFormat::kPng:
      return CheckPng(file);
    case PictureFormat::kJpeg:
      return CheckJpeg(file);
    case PictureFormat::kBmp:
      return CheckBmp(file);
    case PictureFormat::kIcon:
      return CheckIcon(file);
    case PictureFormat::kPnm:
      return CheckPnm(file);
    case PictureFormat::kXbm:
      return CheckXbm(file);
    case PictureFormat::kXpm:
      return CheckXpm(file);
    case PictureFormat::kWebp:
      return CheckWebp(file);
    case PictureFormat::kTiff:
      return CheckTiff(file);
    case PictureFormat::kUnknown:
    case PictureFormat::kGif:
    case PictureFormat::kHeif:
    case PictureFormat::kSvg:
      break;
  }
  return {};
}
