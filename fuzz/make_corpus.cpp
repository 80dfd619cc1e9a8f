// Writes the fuzzer's seed corpus: small GIFs of our own that reach every
// path of the loader, good ones and broken ones. Run it with the corpus
// directory as its argument; the output is the same on every run.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gif_edits.h"
#include "gif_writer.h"

namespace {

using Bytes = GifBytes;

// A palette of `count` distinct colours.
std::vector<uint32_t> Ramp(int count) {
  std::vector<uint32_t> colors;
  for (int i = 0; i < count; ++i) {
    const uint32_t v = static_cast<uint32_t>(i * 255 / (count > 1 ? count - 1 : 1));
    colors.push_back(v << 16 | (255 - v) << 8 | (v * 7 & 0xFF));
  }
  return colors;
}

// Indices that change in both directions, so no two rows are alike.
std::vector<uint8_t> Pattern(int width, int height, int colors) {
  std::vector<uint8_t> indices;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) indices.push_back(static_cast<uint8_t>((x * 3 + y * 5 + x * y) % colors));
  }
  return indices;
}

GifLayout Picture(int width, int height, int colors = 16) {
  return SimpleGif(width, height, Pattern(width, height, colors), Ramp(colors));
}

Bytes Encode(const GifLayout& layout) {
  Bytes bytes = EncodeGif(layout);
  if (bytes.empty()) {
    std::fprintf(stderr, "giflib refused a corpus picture\n");
    std::exit(1);
  }
  return bytes;
}

int Write(const std::string& directory, const std::string& name, const Bytes& bytes) {
  if (!WriteBytes(directory + "/" + name, bytes)) {
    std::fprintf(stderr, "cannot write %s/%s\n", directory.c_str(), name.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  int failures = 0;
  auto write = [&](const std::string& name, const Bytes& bytes) { failures += Write(out, name, bytes); };

  // Good pictures.
  write("tiny-2x2.gif", Encode(Picture(2, 2, 4)));
  write("one-pixel-1x1.gif", Encode(Picture(1, 1, 2)));
  write("odd-width-3x5.gif", Encode(Picture(3, 5)));
  write("odd-width-7x3.gif", Encode(Picture(7, 3)));
  write("one-row-13x1.gif", Encode(Picture(13, 1)));
  write("one-column-1x256.gif", Encode(Picture(1, 256)));
  {
    // Every table entry in use; squares of one index keep the file small.
    std::vector<uint8_t> squares;
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) squares.push_back(static_cast<uint8_t>((x / 32 + y / 32 * 8) % 16));
    }
    write("full-table-256x256.gif", Encode(SimpleGif(256, 256, squares, Ramp(16))));
  }
  write("too-wide-257x10.gif", Encode(Picture(257, 10)));
  write("too-high-10x257.gif", Encode(Picture(10, 257)));
  {
    GifLayout layout = Picture(9, 17);
    layout.frames[0].interlace = true;
    write("interlaced-9x17.gif", Encode(layout));
  }
  {
    GifLayout layout = Picture(6, 6, 4);
    layout.frames[0].localPalette = Ramp(8);
    write("local-table-6x6.gif", Encode(layout));
  }
  {
    GifLayout layout = Picture(5, 4, 4);
    layout.palette.clear();
    layout.frames[0].localPalette = Ramp(4);
    write("local-table-only-5x4.gif", Encode(layout));
  }
  {
    GifLayout layout = Picture(11, 7, 8);
    layout.frames[0].transparentIndex = 3;
    write("transparent-11x7.gif", Encode(layout));
  }
  {
    // The first frame is a corner of a larger screen filled with the
    // background; two more frames follow and are not used.
    GifLayout layout = Picture(12, 10, 8);
    layout.background = 5;
    GifFrame& first = layout.frames[0];
    first.left = 3;
    first.top = 2;
    first.width = 5;
    first.height = 4;
    first.indices = Pattern(5, 4, 8);
    GifFrame second = first;
    second.left = 0;
    second.top = 0;
    second.localPalette = Ramp(4);
    GifFrame third = second;
    third.interlace = true;
    third.transparentIndex = 1;
    layout.frames.push_back(second);
    layout.frames.push_back(third);
    write("frames-3-background-12x10.gif", Encode(layout));
  }

  // Broken pictures.
  const Bytes sample = Encode(Picture(16, 16));
  const size_t image = FirstImageOffset(sample);
  write("empty.gif", {});
  write("header-only.gif", CutTo(sample, 6));
  write("truncated-in-screen.gif", CutTo(sample, 10));
  write("truncated-in-palette.gif", CutTo(sample, 20));
  write("truncated-in-image-descriptor.gif", CutTo(sample, image + 5));
  write("truncated-in-pixels.gif", CutTo(sample, image + 10 + (sample.size() - image - 10) / 2));
  write("no-trailer.gif", CutTo(sample, sample.size() - 1));
  write("corrupt-lzw.gif", WithCorruptPixels(sample));
  write("bad-code-size.gif", WithLzwCodeSize(sample, 12));
  {
    GifLayout none = Picture(8, 8);
    none.frames.clear();
    write("no-image.gif", Encode(none));
  }
  write("zero-width-screen.gif", WithScreenSize(sample, 0, 16));
  write("zero-width-image.gif", WithFirstImageBox(sample, 0, 0, 0, 16));
  write("image-outside-screen.gif", WithFirstImageBox(sample, 20, 30, 16, 16));
  write("image-past-screen-edge.gif", WithFirstImageBox(sample, 10, 12, 16, 16));
  write("declared-65535x65535.gif", WithScreenSize(sample, 65535, 65535));
  write("declared-image-65535x65535.gif", WithFirstImageBox(sample, 0, 0, 65535, 65535));
  write("over-limit-8193x8192.gif", WithScreenSize(sample, 8193, 8192));
  // Within the limit, but far more pixels than its few bytes of LZW data code.
  write("image-past-its-data-8000x8000.gif", WithFirstImageBox(WithScreenSize(sample, 8000, 8000), 0, 0, 8000, 8000));
  write("wide-strip-65535x1.gif", WithScreenSize(Encode(Picture(1, 1, 2)), 65535, 1));
  // Decodes, but its offsets leave 16 bits.
  write("tall-strip-3x31519.gif", WithScreenSize(Encode(Picture(3, 5)), 3, 31519));
  write("not-a-gif.txt", Bytes{'r', 'o', 't', 'a', 't', 'e', '\n'});
  return failures == 0 ? 0 : 1;
}
