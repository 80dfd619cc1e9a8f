/*
 * Builds TIFF, PNG, JPEG, SVG, AVIF, HEIC and icon files in memory, many of them small files that
 * unpack to far more data or work than their length suggests, others with entries a reader cannot
 * use. Most are written from nothing; the AVIF, HEIC and icon makers and WithTiffEntry start from
 * a file handed in. TIFF and icon fields go through the little-endian helpers, HEIF boxes through
 * the big-endian ones. Offsets stored in a file are worked out before the bytes they point to are
 * appended, so a change of layout must change both.
 */
#include "hostile_files.h"

#include <algorithm>
#include <tuple>

#include "declared_files.h"

namespace {

void PutLe(QByteArray& bytes, uint32_t value, int count) {
  for (int n = 0; n < count; ++n) bytes += static_cast<char>(value >> (8 * n) & 0xFF);
}

// Reads from the highest byte down, so the byte at `at` ends up lowest. All `count` bytes must lie
// inside `bytes`.
uint32_t Le(const QByteArray& bytes, qsizetype at, int count) {
  uint32_t value = 0;
  for (int n = count - 1; n >= 0; --n) value = value << 8 | static_cast<uint8_t>(bytes[at + n]);
  return value;
}

// Overwrites in place, so the length and the offsets stored elsewhere in the file stay as they
// are.
void SetLe(QByteArray& bytes, qsizetype at, uint32_t value, int count) {
  for (int n = 0; n < count; ++n) bytes[at + n] = static_cast<char>(value >> (8 * n) & 0xFF);
}

// Bits written most significant first, as a JPEG's entropy-coded data
// holds them: padded with ones, a 0 stuffed after every 0xFF.
class JpegBits {
 public:
  // Takes the low `count` bits of `value`, highest first; bits above them are ignored.
  void Put(uint32_t value, int count) {
    for (int n = count - 1; n >= 0; --n) {
      byte_ = static_cast<uint8_t>(byte_ << 1 | (value >> n & 1));
      if (++filled_ == 8) Flush();
    }
  }
  QByteArray Done() {
    while (filled_ != 0) Put(1, 1);
    // Hands the buffer over, so a JpegBits serves for one scan's data.
    return std::move(bytes_);
  }

 private:
  void Flush() {
    bytes_ += static_cast<char>(byte_);
    // Without the stuffed 0 a decoder would take 0xFF and the byte after it for a marker.
    if (byte_ == 0xFF) bytes_ += '\0';
    byte_ = 0;
    filled_ = 0;
  }
  QByteArray bytes_;
  uint8_t byte_ = 0;
  int filled_ = 0;
};

QByteArray Segment(uint8_t marker, const QByteArray& body) {
  // The length counts its own two bytes but not the marker, and has 16 bits, so a body can hold at
  // most 65533 bytes.
  const int length = static_cast<int>(body.size()) + 2;
  return QByteArray("\xFF", 1) + static_cast<char>(marker) + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + body;
}

}  // namespace

// Writes one directory right after the 8-byte header, its entries in the order given, with no
// check of type, count or value. `data` begins at 14 + 12 * tags, which is 122 for nine tags;
// offsets among the values must be reckoned from there.
QByteArray TiffOfTags(const std::vector<TiffTag>& tags, const QByteArray& data) {
  QByteArray tiff("II*\0\x08\0\0\0", 8);
  PutLe(tiff, static_cast<uint32_t>(tags.size()), 2);
  for (const TiffTag& tag : tags) {
    PutLe(tiff, tag.tag, 2);
    PutLe(tiff, tag.type, 2);
    PutLe(tiff, tag.count, 4);
    PutLe(tiff, tag.value, 4);
  }
  PutLe(tiff, 0, 4);
  return tiff + data;
}

QByteArray WithTiffEntry(QByteArray tiff, uint16_t tag, uint16_t type, uint32_t count) {
  const uint32_t directory = Le(tiff, 4, 4);
  const uint32_t entries = Le(tiff, directory, 2);
  for (uint32_t n = 0; n < entries; ++n) {
    // The directory opens with a 2-byte entry count, followed by entries of 12 bytes: tag, type,
    // count and value.
    const qsizetype at = directory + 2 + 12 * qsizetype{n};
    if (Le(tiff, at, 2) != tag) continue;
    // Type and count change while the value field keeps its bytes, so a reader takes the old value
    // under the new description.
    SetLe(tiff, at + 2, type, 2);
    SetLe(tiff, at + 4, count, 4);
  }
  return tiff;
}

QByteArray TiffOfUnknownType() {
  // A 1 x 1 grey picture with one byte of data. Its last entry, the strip's length, has type 0,
  // which TIFF does not define, and a count of four billion, which still fits the 32-bit field.
  const std::vector<TiffTag> tags = {{256, 3, 1, 1}, {257, 3, 1, 1}, {258, 3, 1, 8},
                                     {259, 3, 1, 1}, {262, 3, 1, 1}, {273, 4, 1, TiffDataAt(9)},
                                     {277, 3, 1, 1}, {278, 3, 1, 1}, {279, 0, 4000000000u, 1}};
  return TiffOfTags(tags, QByteArray(1, '\0'));
}

QByteArray DeflateTiff(int side) {
  constexpr int kRowsPerStrip = 80;
  const auto width = static_cast<uint32_t>(side);
  // Rounds up, so that a partly filled last strip counts: a side of 200 gives 279 / 80 = 3 strips,
  // the last with 40 rows in use.
  const uint32_t strips = (width + kRowsPerStrip - 1) / kRowsPerStrip;
  // Every strip holds black rows alike; the last is cut short by the height.
  const QByteArray strip = Deflated(QByteArray(qsizetype{side} * 3 * kRowsPerStrip, '\0'));
  const auto stripBytes = static_cast<uint32_t>(strip.size());
  constexpr size_t kTags = 10;
  // The bits of the three samples, then the strips' offsets and lengths
  // (in their entries where there is one strip), then the strips.
  const uint32_t bitsAt = TiffDataAt(kTags), offsetsAt = bitsAt + 6;
  // An offset or length array exists only with two or more strips, as a single value sits in its
  // entry. With ten tags and 3 strips the bits are at 134, the offsets at 140, the lengths at 152
  // and the strips at 164.
  const uint32_t countsAt = offsetsAt + (strips > 1 ? 4 * strips : 0);
  const uint32_t stripsAt = countsAt + (strips > 1 ? 4 * strips : 0);
  const std::vector<TiffTag> tags = {{256, 4, 1, width},
                                     {257, 4, 1, width},
                                     {258, 3, 3, bitsAt},
                                     {259, 3, 1, 8},
                                     {262, 3, 1, 2},
                                     {273, 4, strips, strips > 1 ? offsetsAt : stripsAt},
                                     {277, 3, 1, 3},
                                     {278, 4, 1, kRowsPerStrip},
                                     {279, 4, strips, strips > 1 ? countsAt : stripBytes},
                                     {284, 3, 1, 1}};
  QByteArray data;
  for (int n = 0; n < 3; ++n) PutLe(data, 8, 2);
  if (strips > 1) {
    // The strips are copies of one compressed block, so their offsets lie `stripBytes` apart. The
    // order written here must match the offsets above: bits, offsets, lengths, strips.
    for (uint32_t n = 0; n < strips; ++n) PutLe(data, stripsAt + n * stripBytes, 4);
    for (uint32_t n = 0; n < strips; ++n) PutLe(data, stripBytes, 4);
  }
  return TiffOfTags(tags, data + strip.repeated(strips));
}

QByteArray ZerosPng(int side) {
  // Each row is a filter byte and `side` grey samples, hence side + 1. Zeros serve as both, and
  // zlib packs them about a thousand to one.
  const QByteArray rows(qsizetype{side} * (side + 1), '\0');
  return PngOfChunks({{"IHDR", PngHeader(static_cast<uint32_t>(side), static_cast<uint32_t>(side), 0)},
                      {"IDAT", Deflated(rows)},
                      {"IEND", {}}});
}

QByteArray PngOfText(int chunks, int textBytes) {
  // The keyword ends with one zero byte, and the second is the compression method. Each chunk
  // inflates to `textBytes`, so a reader that unpacks them all meets `chunks` times that amount.
  const QByteArray text = QByteArray("Comment\0\0", 9) + Deflated(QByteArray(textBytes, 'a'));
  std::vector<std::pair<QByteArray, QByteArray>> list;
  list.emplace_back("IHDR", PngHeader(4, 4, 2));
  for (int n = 0; n < chunks; ++n) list.emplace_back("zTXt", text);
  QByteArray rows;
  // Filter byte 0, then four RGB pixels of 3 bytes each.
  for (int y = 0; y < 4; ++y) rows += QByteArray(1, '\0') + QByteArray(12, '\x5A');
  list.emplace_back("IDAT", Deflated(rows));
  list.emplace_back("IEND", QByteArray());
  return PngOfChunks(list);
}

QByteArray JpegOfScans(int side, int scans) {
  // A block is 8 x 8 pixels, so `side` should be a multiple of 8. It must also fit the 16-bit size
  // fields of the frame header.
  const int blocks = (side / 8) * (side / 8);
  QByteArray jpeg("\xFF\xD8", 2);
  jpeg += Segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
  const char size[] = {static_cast<char>(side >> 8), static_cast<char>(side & 0xFF)};
  jpeg += Segment(
      0xC2, QByteArray("\x08", 1) + QByteArray(size, 2) + QByteArray(size, 2) + QByteArray("\x01\x01\x11\x00", 4));
  // One code of one bit in each table: a DC difference of 0, and a run of
  // ends of band of 2^14 blocks and more (EOB14, 14 bits of length).
  const QByteArray oneCode = QByteArray(1, '\1') + QByteArray(15, '\0');
  // The single code is the bit 0 in both tables, which is why the scans below put a 0 bit wherever
  // a symbol is due.
  jpeg += Segment(0xC4, QByteArray(1, '\x00') + oneCode + QByteArray(1, '\x00'));
  jpeg += Segment(0xC4, QByteArray(1, '\x10') + oneCode + QByteArray(1, '\xE0'));
  JpegBits dc;
  for (int n = 0; n < blocks; ++n) dc.Put(0, 1);
  jpeg += Segment(0xDA, QByteArray("\x01\x01\x00\x00\x00\x00", 6)) + dc.Done();
  JpegBits ac;
  // One code covers up to 16384 + 16383 = 32767 blocks in 15 bits. For a side of 2048 the 65536
  // blocks take three: 32767, 32767, and 2 raised by the clamp to 16384, the shortest run this
  // code can say.
  for (int left = blocks; left > 0; left -= 32767) {
    ac.Put(0, 1);
    ac.Put(static_cast<uint32_t>(std::clamp(left, 16384, 32767) - 16384), 14);
  }
  // This scan covers coefficients 1 to 63 of all the blocks in a few bytes. Each repeat costs the
  // file little but sends a decoder over the whole picture again.
  const QByteArray again = Segment(0xDA, QByteArray("\x01\x01\x00\x01\x3F\x00", 6)) + ac.Done();
  jpeg += again.repeated(scans);
  return jpeg + QByteArray("\xFF\xD9", 2);
}

QByteArray SvgNaming(const QString& href, const QString& stylesheet) {
  QString svg;
  if (!stylesheet.isEmpty())
    svg += QStringLiteral("<?xml-stylesheet type=\"text/css\" href=\"%1\"?>\n").arg(stylesheet);
  // The image covers only the top left quarter of a blue square, so that quarter tells whether the
  // reference was drawn. `href` is escaped because it stands inside a quoted attribute.
  svg += QStringLiteral(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" "
             "height=\"40\">\n  <rect width=\"40\" height=\"40\" fill=\"#0000ff\"/>\n"
             "  <image x=\"0\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"%1\"/>\n</svg>\n")
             .arg(href.toHtmlEscaped());
  return svg.toUtf8();
}

QString DataUri(const char* type, const QByteArray& bytes) {
  return QStringLiteral("data:%1;base64,").arg(QLatin1String(type)) + QString::fromLatin1(bytes.toBase64());
}

namespace {

uint32_t Be(const QByteArray& bytes, qsizetype at, int count) {
  uint32_t value = 0;
  for (int n = 0; n < count; ++n) value = value << 8 | static_cast<uint8_t>(bytes[at + n]);
  return value;
}

void PutBe(QByteArray& bytes, uint32_t value, int count) {
  for (int n = count - 1; n >= 0; --n) bytes += static_cast<char>(value >> (8 * n) & 0xFF);
}

// The whole box of `type` (its size and type first), found by its type
// anywhere in `file`; empty where there is none.
QByteArray BoxOf(const QByteArray& file, const char* type) {
  const qsizetype at = file.indexOf(type);
  // Catches both a type not found, which is -1, and a match too near the start to have a size
  // before it. The first match counts, even if the same four bytes stand in other data.
  if (at < 4) return {};
  return file.mid(at - 4, Be(file, at - 4, 4));
}

QByteArray Box(const char* type, const QByteArray& payload) {
  QByteArray box;
  // A box's size includes its own 8 bytes of size and type.
  PutBe(box, static_cast<uint32_t>(8 + payload.size()), 4);
  return box + type + payload;
}

// A full box: a version and flags before its payload.
QByteArray FullBox(const char* type, int version, uint32_t flags, const QByteArray& payload) {
  QByteArray head;
  // The version takes the top 8 bits and the flags the 24 below.
  PutBe(head, static_cast<uint32_t>(version) << 24 | flags, 4);
  return Box(type, head + payload);
}

}  // namespace

QByteArray AvifOfEmptyItem(const QByteArray& avif) {
  // Both edits overwrite bytes without moving any, so box sizes and file offsets still hold. The
  // file must begin with its ftyp box and contain an iloc box, as neither is checked.
  QByteArray out = avif;
  // The compatible brands after the major one and the minor version.
  const uint32_t ftyp = Be(out, 0, 4);
  // The size, type, major brand and minor version fill the first 16 bytes; the major brand at 8 is
  // left alone.
  for (uint32_t at = 16; at + 4 <= ftyp; at += 4) {
    if (out.mid(at, 4) == "avif") out.replace(at, 4, "mif1");
  }
  // iloc, version 0 or 1: the sizes of offsets and lengths in two nibbles,
  // then of base offsets (and of indices in version 1), the item count and
  // each item's id, (construction method,) data reference, base offset and
  // extents, each an (index,) offset and length.
  const qsizetype iloc = out.indexOf("iloc") - 4;
  const int version = static_cast<uint8_t>(out[iloc + 8]);
  const int offsetSize = static_cast<uint8_t>(out[iloc + 12]) >> 4, lengthSize = out[iloc + 12] & 0xF;
  const int baseSize = static_cast<uint8_t>(out[iloc + 13]) >> 4, indexSize = version >= 1 ? out[iloc + 13] & 0xF : 0;
  const int countSize = version < 2 ? 2 : 4;
  const uint32_t items = Be(out, iloc + 14, countSize);
  qsizetype at = iloc + 14 + countSize;
  for (uint32_t item = 0; item < items; ++item) {
    // Skips the item's id, which is as wide as the item count, then the construction method from
    // version 1 on, the data reference and the base offset.
    at += countSize + (version >= 1 ? 2 : 0) + 2 + baseSize;
    const uint32_t extents = Be(out, at, 2);
    at += 2;
    for (uint32_t extent = 0; extent < extents; ++extent) {
      at += indexSize + offsetSize;
      // Zeroes the length of each extent of each item; the offsets before them are only stepped
      // over.
      for (int n = 0; n < lengthSize; ++n) out[at + n] = '\0';
      at += lengthSize;
    }
  }
  return out;
}

QByteArray HeicGridOfOneTile(const QByteArray& heic, int tiles) {
  // Only the coding setup, the size and the coded data are taken over; the boxes around them are
  // built anew. The source should hold one square picture, since the width alone becomes `side`
  // and the whole of mdat becomes the cell.
  const QByteArray hvcC = BoxOf(heic, "hvcC"), mdat = BoxOf(heic, "mdat");
  const QByteArray ispe = BoxOf(heic, "ispe");
  if (hvcC.isEmpty() || mdat.isEmpty() || ispe.isEmpty()) return {};
  const uint32_t side = Be(ispe, 12, 4);
  const QByteArray tile = mdat.mid(8);
  // Four tiles a side of 64 pixels give 256 x 256 from 16 references to one cell. `total` must fit
  // 16 bits for the grid's data, and tiles * tiles must fit the 16-bit reference count, so `tiles`
  // can be at most 255.
  const auto total = static_cast<uint32_t>(side * static_cast<uint32_t>(tiles));
  QByteArray name;
  PutBe(name, 0, 4);
  const QByteArray hdlr = FullBox("hdlr", 0, 0, name + "pict" + QByteArray(13, '\0'));
  QByteArray one;
  PutBe(one, 1, 2);
  const QByteArray pitm = FullBox("pitm", 0, 0, one);
  // Item 1 the grid, item 2 the picture of every cell, hidden.
  QByteArray infe1, infe2;
  PutBe(infe1, 1, 2);
  PutBe(infe1, 0, 2);
  PutBe(infe2, 2, 2);
  PutBe(infe2, 0, 2);
  QByteArray entries;
  PutBe(entries, 2, 2);
  const QByteArray iinf =
      FullBox("iinf", 0, 0,
              entries + FullBox("infe", 2, 0, infe1 + "grid" + '\0') + FullBox("infe", 2, 1, infe2 + "hvc1" + '\0'));
  QByteArray references;
  PutBe(references, 1, 2);
  PutBe(references, static_cast<uint32_t>(tiles * tiles), 2);
  // Every cell names item 2, so the one coded picture fills the whole grid.
  for (int n = 0; n < tiles * tiles; ++n) PutBe(references, 2, 2);
  const QByteArray iref = FullBox("iref", 0, 0, Box("dimg", references));
  QByteArray gridSize;
  PutBe(gridSize, total, 4);
  PutBe(gridSize, total, 4);
  // Properties 1 to 3: the coding, the cell's size, the grid's size.
  const QByteArray ipco = Box("ipco", hvcC + ispe + FullBox("ispe", 0, 0, gridSize));
  QByteArray associations;
  PutBe(associations, 2, 4);
  PutBe(associations, 1, 2);
  // Item 1 has one property, number 3, the grid's size. Item 2 below has two: number 1 with the
  // top bit set, marking the coding as essential, and number 2, the cell's size.
  associations += QByteArray("\x01\x03", 2);
  PutBe(associations, 2, 2);
  associations += QByteArray("\x02\x81\x02", 3);
  const QByteArray iprp = Box("iprp", ipco + FullBox("ipma", 0, 0, associations));
  // The grid's own data: its version and flags, rows and columns less one,
  // and its size in 16 bits.
  QByteArray grid("\0\0", 2);
  grid += static_cast<char>(tiles - 1);
  grid += static_cast<char>(tiles - 1);
  PutBe(grid, total, 2);
  PutBe(grid, total, 2);
  const auto file = [&](uint32_t mdatAt) {
    // Offsets and lengths are 4 bytes each, and there is no base offset, so the extents count from
    // the start of the file.
    QByteArray locations("\x44\0", 2);
    PutBe(locations, 2, 2);
    // The first 8 bytes of mdat are its header, the next 8 the grid's data, and the tile follows
    // at 16.
    for (const auto& [item, at, length] : {std::tuple<uint32_t, uint32_t, uint32_t>{1, mdatAt + 8, 8},
                                           {2, mdatAt + 16, static_cast<uint32_t>(tile.size())}}) {
      PutBe(locations, item, 2);
      PutBe(locations, 0, 2);
      PutBe(locations, 1, 2);
      PutBe(locations, at, 4);
      PutBe(locations, length, 4);
    }
    const QByteArray meta = FullBox("meta", 0, 0, hdlr + pitm + FullBox("iloc", 0, 0, locations) + iinf + iref + iprp);
    return Box("ftyp", QByteArray("heic\0\0\0\0mif1heic", 16)) + meta;
  };
  // The offsets depend on the head's size, but their fields have a fixed width. A first pass with
  // 0 therefore measures the head, and the second writes the true offsets at the same size.
  const QByteArray head = file(static_cast<uint32_t>(file(0).size()));
  return head + Box("mdat", grid + tile);
}

QByteArray IconOfPng(const QByteArray& png, int side) {
  QByteArray icon("\0\0\1\0\1\0", 6);
  // A side of 256 becomes 0 in this byte, which is how an icon says 256.
  icon += static_cast<char>(side);
  icon += static_cast<char>(side);
  icon += QByteArray("\0\0\1\0\x20\0", 6);
  PutLe(icon, static_cast<uint32_t>(png.size()), 4);
  // The PNG starts after the 6-byte header and the single 16-byte entry: 6 + 16 = 22.
  PutLe(icon, 22, 4);
  return icon + png;
}
