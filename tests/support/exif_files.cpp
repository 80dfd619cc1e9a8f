/*
 * Makes picture files that say an EXIF orientation, starting from what Qt's writers produce. For
 * PNG, JPEG and WebP one EXIF block is built and spliced into the finished file in that format's
 * own wrapping, while TIFF leaves the tag to Qt's writer. The byte order changes with the
 * container: PNG and JPEG lengths are big-endian, RIFF lengths and the EXIF block little-endian.
 */
#include "exif_files.h"

#include <zlib.h>

#include <QBuffer>
#include <QImageWriter>
#include <cstring>

#include "image_bytes.h"

namespace {

void PutLe(QByteArray& bytes, uint32_t value, int count) {
  for (int n = 0; n < count; ++n) bytes += static_cast<char>(value >> (8 * n) & 0xFF);
}

void PutBe(QByteArray& bytes, uint32_t value, int count) {
  for (int n = count - 1; n >= 0; --n) bytes += static_cast<char>(value >> (8 * n) & 0xFF);
}

QByteArray PngChunk(const char* type, const QByteArray& data) {
  QByteArray chunk;
  PutBe(chunk, static_cast<uint32_t>(data.size()), 4);
  const QByteArray body = QByteArray(type, 4) + data;
  // The CRC covers the type and the data but not the length, so it is taken over `body` alone.
  // `chunk` holds length and CRC side by side until the body goes between them.
  PutBe(
      chunk,
      static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))),
      4);
  return chunk.left(4) + body + chunk.mid(4);
}

QByteArray RiffChunk(const char* type, const QByteArray& data) {
  QByteArray chunk(type, 4);
  PutLe(chunk, static_cast<uint32_t>(data.size()), 4);
  chunk += data;
  // RIFF chunks start at even offsets. The pad byte is left out of this chunk's own size but
  // counts in the size of the RIFF around it.
  if (data.size() % 2 != 0) chunk += '\0';
  return chunk;
}

}  // namespace

QByteArray ExifOfOrientation(int orientation) {
  QByteArray exif("II*\0\x08\0\0\0", 8);
  PutLe(exif, 1, 2);
  PutLe(exif, 0x0112, 2);
  PutLe(exif, 3, 2);
  PutLe(exif, 1, 4);
  // A 16-bit value sits in the first two bytes of the entry's four-byte field, and the two zero
  // bytes after it fill the field.
  PutLe(exif, static_cast<uint32_t>(orientation), 2);
  PutLe(exif, 0, 2);
  PutLe(exif, 0, 4);
  return exif;
}

QByteArray WithOrientation(const QImage& image, const char* format, int orientation) {
  const QByteArray exif = ExifOfOrientation(orientation);
  if (std::strcmp(format, "png") == 0) {
    const QByteArray png = ImageBytes(image, "PNG");
    // IHDR takes 25 bytes: 4 of length, 4 of type, 13 of data and 4 of CRC.
    constexpr qsizetype kAfterHeader = 8 + 25;  // the signature and IHDR
    return png.isEmpty() ? png : png.left(kAfterHeader) + PngChunk("eXIf", exif) + png.mid(kAfterHeader);
  }
  if (std::strcmp(format, "jpeg") == 0) {
    const QByteArray jpeg = ImageBytes(image, "JPEG", false, 95);
    const QByteArray body = QByteArray("Exif\0\0", 6) + exif;
    QByteArray app1("\xFF\xE1", 2);
    // A segment's length counts its own two bytes but not the marker: 6 + 26 + 2 = 34 here.
    PutBe(app1, static_cast<uint32_t>(body.size() + 2), 2);
    return jpeg.isEmpty() ? jpeg : jpeg.left(2) + app1 + body + jpeg.mid(2);
  }
  if (std::strcmp(format, "webp") == 0) {
    const QByteArray webp = ImageBytes(image, "WEBP", false, 100);
    if (webp.size() < 20) return {};
    // The extended header: its flags (EXIF, 0x08), three reserved bytes and
    // the canvas's size less one, 24 bits each.
    QByteArray header(1, '\x08');
    header += QByteArray(3, '\0');
    PutLe(header, static_cast<uint32_t>(image.width() - 1), 3);
    PutLe(header, static_cast<uint32_t>(image.height() - 1), 3);
    // The 12 bytes dropped are the old RIFF header, whose size no longer holds. VP8X must come
    // first and EXIF after the picture data.
    const QByteArray body = QByteArray("WEBP") + RiffChunk("VP8X", header) + webp.mid(12) + RiffChunk("EXIF", exif);
    QByteArray riff("RIFF");
    PutLe(riff, static_cast<uint32_t>(body.size()), 4);
    return riff + body;
  }
  if (std::strcmp(format, "tiff") == 0) {
    // Qt's writer says the orientation in its own terms.
    const QImageIOHandler::Transformations turn[9] = {{},
                                                      QImageIOHandler::TransformationNone,
                                                      QImageIOHandler::TransformationMirror,
                                                      QImageIOHandler::TransformationRotate180,
                                                      QImageIOHandler::TransformationFlip,
                                                      QImageIOHandler::TransformationFlipAndRotate90,
                                                      QImageIOHandler::TransformationRotate90,
                                                      QImageIOHandler::TransformationMirrorAndRotate90,
                                                      QImageIOHandler::TransformationRotate270};
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    // `orientation` indexes the table unchecked, so it must be 0 to 8; entry 0 only fills the
    // place before EXIF's first value, 1.
    writer.setTransformation(turn[orientation]);
    return writer.write(image) ? tiff : QByteArray();
  }
  return {};
}
