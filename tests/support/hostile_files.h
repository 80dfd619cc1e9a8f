#pragma once
// Files a stranger may send, made in memory for the tests and the fuzzer's
// seeds: small, whole in their structure, and each costing a reader that
// believes it far more than its size (time, memory, another file).

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

// A TIFF entry as it stands: `value` is the value itself, or the offset of
// the values where they take more than 4 bytes.
struct TiffTag {
  uint16_t tag = 0, type = 0;
  uint32_t count = 1, value = 0;
};
// Where the data after a directory of `tags` entries begins.
constexpr uint32_t TiffDataAt(size_t tags) { return static_cast<uint32_t>(8 + 2 + 12 * tags + 4); }
// A little-endian TIFF of one directory of `tags`, then `data`.
QByteArray TiffOfTags(const std::vector<TiffTag>& tags, const QByteArray& data);
// `tiff` (little-endian) with the first directory's entry for `tag` set to
// `type` and `count`, its value as it was.
QByteArray WithTiffEntry(QByteArray tiff, uint16_t tag, uint16_t type, uint32_t count);

// A 1 x 1 TIFF of 123 bytes whose StripByteCounts is of no type of TIFF's
// and counts 4 billion strips.
QByteArray TiffOfUnknownType();
// An 8-bit RGB TIFF of `side` x `side` black pixels, deflated in strips:
// some 190 KB for 8000 x 8000.
QByteArray DeflateTiff(int side);
// A `side` x `side` grey PNG of zeros (64 KB for 8000 x 8000).
QByteArray ZerosPng(int side);

// A 4 x 4 PNG with `chunks` zTXt chunks, each `textBytes` of one letter
// compressed (some 7 KB for 7 MB, under libpng's limit of 8 MB a chunk).
QByteArray PngOfText(int chunks, int textBytes);

// A progressive grey JPEG of `side` x `side` (a multiple of 8), its DC
// coded once and then its AC coefficients coded again and again in `scans`
// first scans of a few bytes each, every block in one run of ends of band.
QByteArray JpegOfScans(int side, int scans);

// An SVG of 40 x 40 drawing a blue square, with an <image> of `href` over
// its top left quarter; `stylesheet`, if not empty, named by an
// xml-stylesheet instruction.
QByteArray SvgNaming(const QString& href, const QString& stylesheet = {});

// A data: URI of `bytes` of the MIME type `type`, in base64.
QString DataUri(const char* type, const QByteArray& bytes);

// `avif` (one picture as avifenc writes it) naming AVIF by its major brand
// alone, its picture's item of no bytes at all.
QByteArray AvifOfEmptyItem(const QByteArray& avif);
// A HEIC grid of `tiles` x `tiles` cells, every cell the one picture of
// `heic` (as heif-enc writes one), `tiles` times its side in all.
QByteArray HeicGridOfOneTile(const QByteArray& heic, int tiles);

// An icon of one picture, `png`.
QByteArray IconOfPng(const QByteArray& png, int side);
