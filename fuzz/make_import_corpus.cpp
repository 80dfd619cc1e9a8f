// Writes the conversion fuzzer's seed corpus: small picture files of our
// own in the formats a user may give, good ones and broken ones. Run it with
// the corpus directory as its argument.
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "declared_files.h"
#include "exif_files.h"
#include "format_files.h"
#include "gif_writer.h"
#include "hostile_files.h"
#include "image_bytes.h"
#include "png_writer.h"

namespace {

PngPicture Png(int width, int height, int type, int depth, bool interlaced = false) {
  PngPicture png{width, height, type, depth, interlaced, {}, {}, {}};
  const int channels = ChannelsOf(type);
  const int top = (1 << depth) - 1;
  for (int n = 0; n < width * height * channels; ++n)
    png.samples.push_back(static_cast<uint16_t>((n * 37 + n / 7) % (top + 1)));
  if (type == 3) {
    for (int n = 0; n <= top; ++n) png.palette.push_back(0x332211u * static_cast<uint32_t>(n + 1) & 0xFFFFFF);
    png.paletteAlpha = {0, 128};
  }
  return png;
}

QByteArray FromVector(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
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
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) ++failures;
  };
  write("grey1-9x5.png", EncodePng(Png(9, 5, 0, 1)));
  write("grey16-6x6.png", EncodePng(Png(6, 6, 0, 16)));
  write("palette4-transparent-7x3.png", EncodePng(Png(7, 3, 3, 4)));
  write("rgb8-5x5.png", EncodePng(Png(5, 5, 2, 8)));
  write("rgba16-4x7.png", EncodePng(Png(4, 7, 6, 16)));
  write("rgba8-interlaced-11x9.png", EncodePng(Png(11, 9, 6, 8, true)));
  const QByteArray png = EncodePng(Png(16, 16, 6, 8));
  write("truncated.png", png.left(png.size() / 2));
  write("declared-100000x100000.png", WithPngSize(png, 100000, 100000));
  QImage colours(40, 30, QImage::Format_RGB32);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) colours.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 0xFF));
  }
  const QByteArray jpeg = ImageBytes(colours, "JPEG"), bmp = ImageBytes(colours, "BMP");
  write("photo-40x30.jpg", jpeg);
  write("photo-40x30.bmp", bmp);
  // Cut short where Qt's readers still return a picture: the damage is
  // told by the JPEG reader's warning and by the BMP reader's short read.
  write("truncated-photo-40x30.jpg", jpeg.left(jpeg.size() * 3 / 4));
  write("truncated-photo-40x30.bmp", bmp.left(bmp.size() / 2));
  // Every other format the open dialog offers, small.
  const QImage small = colours.copy(0, 0, 12, 9);
  write("progressive-12x9.jpg", ImageBytes(small, "JPEG", true));
  write("grey-12x9.jpg", ImageBytes(small.convertToFormat(QImage::Format_Grayscale8), "JPEG"));
  write("palette-12x9.bmp", ImageBytes(small.convertToFormat(QImage::Format_Indexed8), "BMP"));
  // Runs, a row's end, a literal run, a jump and the picture's end.
  write("runs-6x3.bmp",
        RunLengthBmp(6, 3, QByteArray("\x03\x10\x03\x20\0\0\0\x04\x30\x31\x32\x33\x02\x40\0\x02\x01\x00\0\x01", 20)));
  // 32 pixels wide: Qt leaves a narrower icon's mask padding unset, which
  // would make the file differ from run to run.
  const QImage iconSized = colours.copy(0, 0, 32, 8);
  write("icon-32x8.ico", ImageBytes(iconSized, "ICO"));
  write("cursor-32x8.cur", ImageBytes(iconSized, "CUR"));
  write("bits-12x9.pbm", ImageBytes(small.convertToFormat(QImage::Format_Mono), "PBM"));
  write("grey-12x9.pgm", ImageBytes(small, "PGM"));
  write("colour-12x9.ppm", ImageBytes(small, "PPM"));
  write("text-3x2.ppm", "P3\n# a comment\n3 2\n255\n0 0 0 255 0 0 0 255 0\n0 0 255 9 9 9 255 255 255\n");
  write("bits-12x9.xbm", ImageBytes(small.convertToFormat(QImage::Format_Mono), "XBM"));
  write("colours-12x9.xpm", ImageBytes(small, "XPM"));
  {
    QImage described = small;
    described.setText("Comment", QString(200, QLatin1Char('z')));
    described.setText("Title", "a small picture");
    write("text-chunks-12x9.png", ImageBytes(described, "PNG"));
  }
  write("large-400x300.png", ImageBytes(colours.scaled(400, 300), "PNG"));
  {
    GifLayout layout = SimpleGif(6, 4, std::vector<uint8_t>(24, 3), {0, 0xFF0000, 0x00FF00, 0x0000FF});
    layout.frames[0].transparentIndex = 2;
    GifFrame second = layout.frames[0];
    second.localPalette = {0xFFFFFF, 0x123456};
    layout.frames.push_back(second);
    write("animated-6x4.gif", FromVector(EncodeGif(layout)));
  }
  {
    // A screen past the size read scaled down, its one image a pixel.
    GifLayout layout = SimpleGif(1, 1, {1}, {0, 0xFF0000});
    layout.screenWidth = layout.screenHeight = 5000;
    layout.frames[0].left = layout.frames[0].top = 2500;
    write("scaled-screen-5000x5000.gif", FromVector(EncodeGif(layout)));
  }
  write("not-a-picture.txt", "just some text\n");
  // A reader that answers with an empty picture: Qt's MNG reader took this
  // for one, and the conversion read rows it did not have. MNG is no format
  // the program takes.
  write("mng-empty-chunk.mng", QByteArray("\x8AMNG\r\n\x1A\n\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 20));
  // A PNG of its signature and one empty chunk, which libpng refuses in words
  // of its own.
  write("signature-and-empty-iend.png", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\0IEND\xAE\x42\x60\x82", 20));
  {
    // Whole in their chunks, with faults libpng would meet with an error
    // it prints itself: a row of an unknown filter, rows cut short, a
    // palette twice.
    QByteArray rows, filtered;
    for (int y = 0; y < 6; ++y) {
      rows += QByteArray(1, '\0') + QByteArray(24, static_cast<char>(y * 40));
      filtered += QByteArray(1, y == 3 ? '\x09' : '\x01') + QByteArray(24, '\x05');
    }
    const QByteArray header = PngHeader(8, 6, 2), end;
    write("filter-9-8x6.png", PngOfChunks({{"IHDR", header}, {"IDAT", Deflated(filtered)}, {"IEND", end}}));
    write("rows-short-8x6.png",
          PngOfChunks({{"IHDR", header}, {"IDAT", Deflated(rows.left(rows.size() - 30))}, {"IEND", end}}));
    const QByteArray palette(6, '\x7F');
    write("palette-twice-8x6.png", PngOfChunks({{"IHDR", PngHeader(8, 6, 3)},
                                                {"PLTE", palette},
                                                {"IDAT", Deflated(QByteArray(54, '\0'))},
                                                {"PLTE", palette},
                                                {"IEND", end}}));
  }
  write("logo-40x30.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\" viewBox=\"0 0 40 30\">"
        "<circle cx=\"20\" cy=\"15\" r=\"12\" fill=\"#d22\"/><rect x=\"8\" y=\"12\" width=\"24\" height=\"6\" "
        "fill=\"#fff\" opacity=\"0.5\"/></svg>\n");
  write("uses-nested.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 9 9\">"
        "<defs><rect id=\"a\" width=\"1\" height=\"1\"/><g id=\"b\"><use xlink:href=\"#a\"/><use xlink:href=\"#a\" "
        "x=\"2\"/></g><g id=\"c\"><use xlink:href=\"#b\"/><use xlink:href=\"#b\" y=\"2\"/></g></defs>"
        "<use xlink:href=\"#c\"/></svg>\n");
  write("entities.svg",
        "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><text>&d;</text></svg>\n");
  // Files that declare far more than they hold, each of which once cost
  // the conversion a gigabyte or more before it was refused.
  write("itxt-claims-2GiB.png",
        WithPngChunk(EncodePng(Png(4, 4, 2, 8)), "iTXt", 2146435072u, QByteArray("Comment\0\0\0\0\0", 12)));
  write("progressive-declares-20000x20000.jpg", WithJpegSize(ImageBytes(small, "JPEG", true), 20000, 20000));
  write("declares-16000x16000.bmp", WithBmpSize(ImageBytes(small, "BMP"), 16000, 16000));
  write("runs-declare-16000x16000.bmp", RunLengthBmp(16000, 16000, QByteArray("\0\1", 2)));
  // Files from strangers, small: drawings that name files, themselves or
  // a stylesheet beside them, and hold pictures and drawings inside; a
  // drawing with text (fonts); a TIFF count of no type, text chunks that
  // inflate far past their size, in a PNG and in an icon's; a deflate TIFF;
  // a JPEG whose scans code the same bits again; a HEIC grid of one cell
  // many times; an AVIF by its major brand of an empty item; EXIF
  // orientations where Qt's readers leave them.
  write("svg-naming-itself.svg", SvgNaming("svg-naming-itself.svg"));
  write("svg-naming-a-fifo.svg", SvgNaming("pipe.png"));
  write("svg-stylesheet.svg", SvgNaming({}, "red.css"));
  {
    QImage red(6, 4, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const QByteArray inner = SvgNaming(DataUri("image/png", ImageBytes(red, "PNG")));
    write("svg-data-images.svg",
          SvgNaming(QStringLiteral("data:image/svg+xml,") + QString::fromLatin1(inner.toPercentEncoding())));
  }
  write("svg-text.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><text x=\"2\" y=\"15\" "
        "font-size=\"12\">ruota</text></svg>\n");
  write("tiff-strip-counts-of-no-type.tif", TiffOfUnknownType());
  {
    QImage picture(27, 27, QImage::Format_RGB888);
    picture.fill(qRgb(10, 120, 200));
    write("tiff-2-4-KB-counts-of-no-type.tif", WithTiffEntry(ImageBytes(picture, "TIFF"), 279, 19, 0xFFFFFFF0u));
  }
  write("png-text-chunks.png", PngOfText(3, 1000000));
  write("ico-png-text-chunks.ico", IconOfPng(PngOfText(2, 100000), 4));
  write("deflate-64x64.tif", DeflateTiff(64));
  write("jpeg-scans-again.jpg", JpegOfScans(64, 40));
  {
    QTemporaryDir dir;
    write("heic-grid-of-one-cell.heic", HeicGridOfOneTile(PhotoAs(dir.path(), "heic", 16, 16), 4));
    write("avif-major-brand-empty-item.avif", AvifOfEmptyItem(PhotoAs(dir.path(), "avif", 16, 16)));
  }
  write("png-exif-orientation-6.png", WithOrientation(colours.copy(0, 0, 8, 6), "png", 6));
  write("webp-exif-orientation-8.webp", WithOrientation(colours.copy(0, 0, 8, 6), "webp", 8));
  return failures == 0 ? 0 : 1;
}
