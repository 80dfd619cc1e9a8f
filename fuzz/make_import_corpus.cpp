// Writes the conversion fuzzer's seed corpus: small picture files of our
// own in the formats a user may give, good ones and broken ones. Run it with
// the corpus directory as its argument.
#include <cstdio>
#include <string>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include "gif_writer.h"
#include "png_writer.h"

namespace {

PngPicture Png(int width, int height, int type, int depth, bool interlaced = false) {
  PngPicture png{width, height, type, depth, interlaced, {}, {}, {}};
  const int channels = ChannelsOf(type);
  const int top = (1 << depth) - 1;
  for (int n = 0; n < width * height * channels; ++n) png.samples.push_back(static_cast<uint16_t>((n * 37 + n / 7) % (top + 1)));
  if (type == 3) {
    for (int n = 0; n <= top; ++n) png.palette.push_back(0x332211u * static_cast<uint32_t>(n + 1) & 0xFFFFFF);
    png.paletteAlpha = {0, 128};
  }
  return png;
}

QByteArray Saved(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QByteArray FromVector(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The IHDR's width and height (bytes 16 to 23) set to `side`; the CRC is left wrong on purpose.
QByteArray WithDeclaredSide(QByteArray png, uint32_t side) {
  for (int n = 0; n < 4; ++n) {
    png[16 + n] = static_cast<char>(side >> (24 - 8 * n));
    png[20 + n] = static_cast<char>(side >> (24 - 8 * n));
  }
  return png;
}

// An 8-bit run-length coded BMP, 6 x 3, of a grey palette: runs, a row
// end, a literal run, a jump and the end of the picture.
QByteArray RunLengthBmp() {
  QByteArray palette;
  for (int n = 0; n < 256; ++n) palette += QByteArray(3, static_cast<char>(n)) + '\0';
  const QByteArray runs("\x03\x10\x03\x20\0\0\0\x04\x30\x31\x32\x33\x02\x40\0\x02\x01\x00\0\x01", 20);
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size());
  auto le32 = [](uint32_t v) {
    QByteArray b(4, '\0');
    for (int n = 0; n < 4; ++n) b[n] = static_cast<char>(v >> (8 * n) & 0xFF);
    return b;
  };
  QByteArray bmp = "BM" + le32(offset + static_cast<uint32_t>(runs.size())) + le32(0) + le32(offset);
  bmp += le32(40) + le32(6) + le32(3) + QByteArray("\x01\0\x08\0", 4) + le32(1) +
         le32(static_cast<uint32_t>(runs.size())) + le32(2835) + le32(2835) + le32(256) + le32(0);
  return bmp + palette + runs;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  int failures = 0;
  auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(out + "/" + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) ++failures;
  };
  write("grey1-9x5.png", EncodePng(Png(9, 5, 0, 1)));
  write("grey16-6x6.png", EncodePng(Png(6, 6, 0, 16)));
  write("palette4-transparent-7x3.png", EncodePng(Png(7, 3, 3, 4)));
  write("rgb8-5x5.png", EncodePng(Png(5, 5, 2, 8)));
  write("rgba16-4x7.png", EncodePng(Png(4, 7, 6, 16)));
  write("rgba8-interlaced-11x9.png", EncodePng(Png(11, 9, 6, 8, true)));
  const QByteArray png = EncodePng(Png(16, 16, 6, 8));
  write("truncated.png", png.left(png.size() / 2));
  write("declared-100000x100000.png", WithDeclaredSide(png, 100000));
  QImage colours(40, 30, QImage::Format_RGB32);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) colours.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 0xFF));
  }
  write("photo-40x30.jpg", Saved(colours, "JPEG"));
  write("photo-40x30.bmp", Saved(colours, "BMP"));
  // Every other format the open dialog offers, small.
  const QImage small = colours.copy(0, 0, 12, 9);
  {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    writer.write(small);
    write("progressive-12x9.jpg", bytes);
  }
  write("grey-12x9.jpg", Saved(small.convertToFormat(QImage::Format_Grayscale8), "JPEG"));
  write("palette-12x9.bmp", Saved(small.convertToFormat(QImage::Format_Indexed8), "BMP"));
  write("runs-6x3.bmp", RunLengthBmp());
  write("icon-12x9.ico", Saved(small, "ICO"));
  write("cursor-12x9.cur", Saved(small, "CUR"));
  write("bits-12x9.pbm", Saved(small.convertToFormat(QImage::Format_Mono), "PBM"));
  write("grey-12x9.pgm", Saved(small, "PGM"));
  write("colour-12x9.ppm", Saved(small, "PPM"));
  write("text-3x2.ppm", "P3\n# a comment\n3 2\n255\n0 0 0 255 0 0 0 255 0\n0 0 255 9 9 9 255 255 255\n");
  write("bits-12x9.xbm", Saved(small.convertToFormat(QImage::Format_Mono), "XBM"));
  write("colours-12x9.xpm", Saved(small, "XPM"));
  {
    QImage described = small;
    described.setText("Comment", QString(200, QLatin1Char('z')));
    described.setText("Title", "a small picture");
    write("text-chunks-12x9.png", Saved(described, "PNG"));
  }
  write("large-400x300.png", Saved(colours.scaled(400, 300), "PNG"));
  {
    GifLayout layout = SimpleGif(6, 4, std::vector<uint8_t>(24, 3), {0, 0xFF0000, 0x00FF00, 0x0000FF});
    layout.frames[0].transparentIndex = 2;
    GifFrame second = layout.frames[0];
    second.localPalette = {0xFFFFFF, 0x123456};
    layout.frames.push_back(second);
    write("animated-6x4.gif", FromVector(EncodeGif(layout)));
  }
  write("not-a-picture.txt", "just some text\n");
  return failures == 0 ? 0 : 1;
}
