/*
 * Turns a GifLayout into GIF bytes in memory and, if asked, puts them on disk. EncodeGif opens a
 * giflib encoder whose callback appends to a local vector, then sends the screen, the frames and
 * the trailer in the order the format fixes. The first failure stops further frames and empties
 * the result, and WriteGifFile then writes no file.
 */
#include "gif_writer.h"

#include <gif_lib.h>

#include <cstdio>

namespace {

int Write(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// giflib wants a power-of-two table of at least 2 entries; missing ones are black.
ColorMapObject* MakeMap(const std::vector<uint32_t>& colors) {
  if (colors.empty()) return nullptr;
  // Doubling rounds up to a size the format can state: 5 colours give 8 entries, the last three
  // zero; colours past 256 are dropped.
  int count = 2;
  while (count < static_cast<int>(colors.size()) && count < 256) count *= 2;
  std::vector<GifColorType> entries(static_cast<size_t>(count));
  for (size_t i = 0; i < colors.size() && i < entries.size(); ++i) {
    entries[i].Red = static_cast<GifByteType>(colors[i] >> 16);
    entries[i].Green = static_cast<GifByteType>(colors[i] >> 8);
    entries[i].Blue = static_cast<GifByteType>(colors[i]);
  }
  return GifMakeMapObject(count, entries.data());
}

bool PutFrame(GifFileType* gif, const GifFrame& frame) {
  if (frame.transparentIndex >= 0) {
    // Bit 0 of the first byte marks the fourth as a transparent index; the two between are a zero
    // delay. The extension applies to the image that follows it.
    const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(frame.transparentIndex)};
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK) return false;
  }
  ColorMapObject* local = MakeMap(frame.localPalette);
  const int ok = EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlace, local);
  GifFreeMapObject(local);
  if (ok != GIF_OK) return false;
  std::vector<GifPixelType> line(static_cast<size_t>(frame.width));
  auto putRow = [&](int row) {
    for (int x = 0; x < frame.width; ++x) {
      const size_t at = static_cast<size_t>(row) * static_cast<size_t>(frame.width) + static_cast<size_t>(x);
      // Indices missing from a short list become 0 instead of being read past its end.
      line[static_cast<size_t>(x)] = at < frame.indices.size() ? frame.indices[at] : 0;
    }
    return EGifPutLine(gif, line.data(), frame.width) == GIF_OK;
  };
  if (frame.interlace) {
    // giflib does not reorder lines, so interlaced rows are sent in pass order: height 10 gives 0
    // 8, then 4, then 2 6, then 1 3 5 7 9.
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int row = starts[pass]; row < frame.height; row += steps[pass]) {
        if (!putRow(row)) return false;
      }
    }
  } else {
    for (int row = 0; row < frame.height; ++row) {
      if (!putRow(row)) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeGif(const GifLayout& layout) {
  std::vector<uint8_t> bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, Write, &error);
  if (gif == nullptr) return {};
  // Version 89a has to be chosen before the screen descriptor, since the signature goes out with
  // it.
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = MakeMap(layout.palette);
  bool ok = EGifPutScreenDesc(gif, layout.screenWidth, layout.screenHeight, 8, layout.background, global) == GIF_OK;
  GifFreeMapObject(global);
  for (const GifFrame& frame : layout.frames) {
    if (ok) ok = PutFrame(gif, frame);
  }
  // Runs after a failed frame too, because it releases the encoder; the trailer is written here,
  // so the bytes are complete only afterwards.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) return {};
  return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // fwrite wants a real buffer even for no bytes.
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing flushes buffered bytes, so a full disk may show only here; fclose stands first so that
  // it runs even after a short write.
  return std::fclose(file) == 0 && ok;
}

bool WriteGifFile(const std::string& path, const GifLayout& layout) {
  const std::vector<uint8_t> bytes = EncodeGif(layout);
  return !bytes.empty() && WriteBytes(path, bytes);
}

GifLayout SimpleGif(int width, int height, std::vector<uint8_t> indices, std::vector<uint32_t> palette) {
  GifLayout layout;
  layout.screenWidth = width;
  layout.screenHeight = height;
  layout.palette = std::move(palette);
  GifFrame frame;
  frame.width = width;
  frame.height = height;
  frame.indices = std::move(indices);
  layout.frames.push_back(std::move(frame));
  return layout;
}
