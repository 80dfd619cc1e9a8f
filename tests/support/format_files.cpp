/*
 * Makes test pictures in two ways: by running command-line converters on a generated photo, and by
 * writing SVG and TIFF bytes directly. PhotoAs puts the source picture in the caller's directory,
 * and ToolMade runs the converter there and reads back its output. Failures come back as empty
 * bytes.
 */
#include "format_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include "photo.h"

QByteArray ToolMade(const QString& dir, const QString& tool, const QStringList& arguments, const QString& output) {
  QProcess process;
  process.setWorkingDirectory(dir);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(tool, arguments);
  // A tool that could not be started also makes waitForFinished return false. One still running
  // after 60 seconds is killed when `process` is destroyed.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return {};
  }
  QFile file(QDir(dir).filePath(output));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray PhotoAs(const QString& dir, const QString& format, int width, int height) {
  const QString png = QDir(dir).filePath(QStringLiteral("photo.png"));
  // The tools get bare file names, which resolve because ToolMade runs them with `dir` as the
  // working directory.
  if (!WritePhoto(png, width, height)) return {};
  if (format == "webp")
    return ToolMade(dir, "cwebp", {"-quiet", "-lossless", "photo.png", "-o", "photo.webp"}, "photo.webp");
  if (format == "tiff") {
    // tiffcp takes TIFF only: Qt's TIFF writer first, uncompressed.
    if (!Photo(width, height).save(QDir(dir).filePath("plain.tif"), "TIFF")) return {};
    return ToolMade(dir, "tiffcp", {"-c", "lzw", "plain.tif", "photo.tif"}, "photo.tif");
  }
  if (format == "heic") return ToolMade(dir, "heif-enc", {"-q", "90", "photo.png", "-o", "photo.heic"}, "photo.heic");
  if (format == "avif") return ToolMade(dir, "avifenc", {"photo.png", "photo.avif"}, "photo.avif");
  return {};
}

QByteArray Drawing(int width, int height) {
  // The shapes are laid out in the 100 x 80 view box and scaled to the size asked for: at 200 x
  // 160 the disc's radius of 33 becomes 66.
  return QStringLiteral(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 100 80\">\n"
             "  <circle cx=\"50\" cy=\"40\" r=\"33\" fill=\"#c02020\"/>\n"
             "  <path d=\"M 10 70 L 90 10 L 94 16 L 14 76 Z\" fill=\"#2040c0\"/>\n"
             "</svg>\n")
      .arg(width)
      .arg(height)
      .toUtf8();
}

QByteArray DrawingOfNestedEntities() {
  QByteArray entities = "<!ENTITY e0 \"ruota ruota\">";
  // Each level multiplies the text by eight, so e6 stands for 8^6 = 262144 copies of e0's 11
  // characters, about 2.9 million.
  for (int n = 1; n <= 6; ++n) {
    QByteArray eight;
    for (int k = 0; k < 8; ++k) eight += "&e" + QByteArray::number(n - 1) + ";";
    entities += "<!ENTITY e" + QByteArray::number(n) + " \"" + eight + "\">";
  }
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [" + entities +
         "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\"><text y=\"20\">&e6;</text></svg>\n";
}

QByteArray TiffOfBrokenLzw() {
  const struct {
    uint16_t tag, type;
    uint32_t value;
  } entries[] = {{256, 4, 40}, {257, 4, 30}, {258, 3, 8},  {259, 3, 5},  {262, 3, 1},
                 {273, 4, 0},  {277, 3, 1},  {278, 4, 30}, {279, 4, 400}};
  // Nine entries put the strip at 8 + 2 + 108 + 4 = 122. Tag 273 takes this offset in place of the
  // 0 in its row.
  constexpr uint32_t kCount = sizeof entries / sizeof entries[0], kDataAt = 8 + 2 + 12 * kCount + 4;
  QByteArray tiff("II*\0\x08\0\0\0", 8);
  auto put = [&tiff](uint32_t value, int bytes) {
    for (int n = 0; n < bytes; ++n) tiff += static_cast<char>(value >> (8 * n) & 0xFF);
  };
  put(kCount, 2);
  for (const auto& entry : entries) {
    put(entry.tag, 2);
    put(entry.type, 2);
    put(1, 4);
    put(entry.tag == 273 ? kDataAt : entry.value, 4);
  }
  put(0, 4);
  // 100 times 4 bytes match the 400 that tag 279 declares. The first 9-bit code is 510, not the
  // clear code 256 that opens LZW data.
  for (int n = 0; n < 100; ++n) tiff += QByteArray("\xFF\x00\x12\x34", 4);
  return tiff;
}
