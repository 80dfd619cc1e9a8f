#include "gif_loader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace {

struct MemoryInput {
  const uint8_t* data;
  size_t size;
  size_t position;
  bool ranOut = false;  // a read asked for more than the file had left
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int wanted) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  if (wanted <= 0) return 0;
  const size_t left = input->size - input->position;
  const size_t count = std::min(left, static_cast<size_t>(wanted));
  if (count < static_cast<size_t>(wanted)) input->ranOut = true;
  std::memcpy(buffer, input->data + input->position, count);
  input->position += count;
  return static_cast<int>(count);
}

// The LZW data's bytes that follow the image descriptor, as far as the file
// goes: the sub-blocks from `input`'s position (giflib has read the code
// size) to the block terminator.
int64_t ImageDataBytes(const MemoryInput& input) {
  int64_t total = 0;
  size_t at = input.position;
  while (at < input.size && input.data[at] != 0) {
    const size_t length = std::min<size_t>(input.data[at], input.size - at - 1);
    total += static_cast<int64_t>(length);
    at += 1 + length;
  }
  return total;
}

// Most pixels one byte of LZW data can give: a code gives at most 4096
// pixels, and one that gives k pixels comes after k - 1 others since the
// last clear, when codes are at least log2(k) bits long, which makes at
// most 342 pixels a bit; 512 leaves room.
constexpr int64_t kPixelsPerDataByte = 8 * 512;

// Owns the decoder handle and closes it on every path.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

GifError KindOf(GifReason reason) {
  switch (reason) {
    case GifReason::kNone:
      return GifError::kNone;
    case GifReason::kEmpty:
      return GifError::kEmpty;
    case GifReason::kNotGif:
      return GifError::kNotGif;
    case GifReason::kTooLarge:
      return GifError::kTooLarge;
    case GifReason::kOutOfMemory:
      return GifError::kOutOfMemory;
    default:
      return GifError::kDamaged;
  }
}

LoadResult Failure(GifReason reason) {
  LoadResult result;
  result.error = KindOf(reason);
  result.reason = reason;
  return result;
}

LoadResult FailureFromGif(int code) {
  switch (code) {
    case D_GIF_ERR_READ_FAILED:
      return Failure(GifReason::kEndsEarly);
    case D_GIF_ERR_NOT_GIF_FILE:
      return Failure(GifReason::kNotGif);
    case D_GIF_ERR_NOT_ENOUGH_MEM:
      return Failure(GifReason::kOutOfMemory);
    case D_GIF_ERR_NO_SCRN_DSCR:
      return Failure(GifReason::kNoScreen);
    case D_GIF_ERR_NO_IMAG_DSCR:
      return Failure(GifReason::kNoImage);
    case D_GIF_ERR_NO_COLOR_MAP:
      return Failure(GifReason::kNoColourMap);
    case D_GIF_ERR_WRONG_RECORD:
      return Failure(GifReason::kWrongRecord);
    case D_GIF_ERR_DATA_TOO_BIG:
      return Failure(GifReason::kTooManyPixels);
    case D_GIF_ERR_IMAGE_DEFECT:
      return Failure(GifReason::kImageDefect);
    case D_GIF_ERR_EOF_TOO_SOON:
      return Failure(GifReason::kImageEndsEarly);
    default: {
      LoadResult result = Failure(GifReason::kOtherDecoderError);
      result.decoderError = code;
      return result;
    }
  }
}

void CopyPalette(const ColorMapObject* map, Picture::Palette& palette) {
  if (map == nullptr || map->Colors == nullptr) return;
  const int count = std::min(map->ColorCount, 256);
  for (int i = 0; i < count; ++i) {
    const GifColorType& c = map->Colors[i];
    palette[static_cast<size_t>(i)] =
        0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | uint32_t{c.Blue};
  }
}

// Reads past an extension; a graphics control extension's transparent
// index (-1 for none) goes to `transparent`.
bool SkipExtension(GifFileType* gif, int& transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    GraphicsControlBlock control{};
    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
  }
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

// Decodes the first image's rows one by one, calling take(row, pixels) for
// each; rows of an interlaced image arrive in four passes.
template <typename TakeRow>
bool ForEachImageRow(GifFileType* gif, TakeRow&& take) {
  const GifImageDesc& image = gif->Image;
  std::vector<GifPixelType> line(static_cast<size_t>(image.Width));
  const int starts[4] = {0, 4, 2, 1};
  const int steps[4] = {8, 8, 4, 2};
  const int passes = image.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = image.Interlace ? starts[pass] : 0;
    const int step = image.Interlace ? steps[pass] : 1;
    for (int row = start; row < image.Height; row += step) {
      if (DGifGetLine(gif, line.data(), image.Width) != GIF_OK) return false;
      take(row, line.data());
    }
  }
  return true;
}

// Decodes the first image's rows into `picture` at the image's offset,
// clipped to the picture.
bool DecodeImageRows(GifFileType* gif, Picture& picture) {
  const GifImageDesc& image = gif->Image;
  return ForEachImageRow(gif, [&](int row, const GifPixelType* pixels) {
    const int64_t y = int64_t{image.Top} + row;
    const int64_t left = image.Left;
    if (y >= picture.Height() || left >= picture.Width()) return;
    const int64_t count = std::min<int64_t>(image.Width, picture.Width() - left);
    std::memcpy(picture.Row(static_cast<int32_t>(y)) + left, pixels, static_cast<size_t>(count));
  });
}

LoadResult TooLarge(int64_t width, int64_t height) {
  LoadResult result = Failure(GifReason::kTooLarge);
  result.width = width;
  result.height = height;
  return result;
}

// A decoder over a file held in memory, and what its failures mean.
struct MemoryDecoder {
  MemoryDecoder(const uint8_t* data, std::size_t size) : input{data, size, 0} {}

  // Whatever giflib calls it, a decoder that ran out of bytes met a truncated
  // file. One that did not and still says "read failed" refused a value it
  // read: giflib gives that code to an LZW code size past 8 bits.
  LoadResult Failed(int code) const {
    if (!input.ranOut && code == D_GIF_ERR_READ_FAILED) {
      return Failure(GifReason::kLzwCodeSize);
    }
    return FailureFromGif(input.ranOut ? D_GIF_ERR_READ_FAILED : code);
  }

  MemoryInput input;
  GifHandle gif;
  int transparent = -1;  // the first image's transparent index, -1 for none
};

// Opens the decoder and reads the logical screen, which must have pixels;
// the failure, or nothing.
std::optional<LoadResult> OpenScreen(MemoryDecoder& decoder) {
  const MemoryInput& input = decoder.input;
  if (input.size == 0) return Failure(GifReason::kEmpty);
  static constexpr char kSignature[] = "GIF";
  if (std::memcmp(input.data, kSignature, std::min<size_t>(input.size, 3)) != 0) {
    return FailureFromGif(D_GIF_ERR_NOT_GIF_FILE);
  }
  int code = 0;
  decoder.gif.reset(DGifOpen(&decoder.input, ReadFromMemory, &code));
  if (!decoder.gif) return decoder.Failed(code);
  if (decoder.gif->SWidth <= 0 || decoder.gif->SHeight <= 0) return Failure(GifReason::kNoPixels);
  return std::nullopt;
}

// Reads on to the first image's descriptor, taking the transparent index
// of a graphics control extension on the way; the failure, or nothing.
std::optional<LoadResult> FindFirstImage(MemoryDecoder& decoder) {
  GifFileType* gif = decoder.gif.get();
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) != GIF_OK) return decoder.Failed(gif->Error);
    if (record == TERMINATE_RECORD_TYPE) return Failure(GifReason::kNoPicture);
    if (record == EXTENSION_RECORD_TYPE) {
      if (!SkipExtension(gif, decoder.transparent)) return decoder.Failed(gif->Error);
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) return decoder.Failed(D_GIF_ERR_WRONG_RECORD);
    if (DGifGetImageDesc(gif) != GIF_OK) return decoder.Failed(gif->Error);
    const GifImageDesc& image = gif->Image;
    if (image.Width <= 0 || image.Height <= 0) return Failure(GifReason::kNoPixels);
    // Refused before anything is allocated for the image or its screen.
    const int64_t pixelData = ImageDataBytes(decoder.input);
    if (int64_t{image.Width} * image.Height > kPixelsPerDataByte * (pixelData + 1)) {
      LoadResult result = Failure(GifReason::kOutrunsItsData);
      result.width = image.Width;
      result.height = image.Height;
      result.dataBytes = pixelData;
      return result;
    }
    return std::nullopt;
  }
}

// The decode, with memory that runs out thrown as std::bad_alloc.
LoadResult DecodeOrThrow(const uint8_t* data, std::size_t size) {
  MemoryDecoder decoder(data, size);
  if (std::optional<LoadResult> failure = OpenScreen(decoder)) return std::move(*failure);
  GifFileType* gif = decoder.gif.get();
  const int64_t width = gif->SWidth;
  const int64_t height = gif->SHeight;
  if (!Picture::RowStride(static_cast<int32_t>(width), static_cast<int32_t>(height), 8)) {
    return TooLarge(width, height);
  }
  if (std::optional<LoadResult> failure = FindFirstImage(decoder)) return std::move(*failure);
  const GifImageDesc& image = gif->Image;
  if (int64_t{image.Width} * image.Height > Picture::kMaxBytes) {
    return TooLarge(image.Width, image.Height);
  }

  std::unique_ptr<Picture> picture = Picture::Create(static_cast<int32_t>(width), static_cast<int32_t>(height), 8);
  if (!picture) return Failure(GifReason::kOutOfMemory);

  // The screen's background fills what the image leaves; padding stays 0.
  const uint8_t background = static_cast<uint8_t>(gif->SBackGroundColor);
  if (background != 0) {
    for (int32_t y = 0; y < picture->Height(); ++y) {
      std::memset(picture->Row(y), background, static_cast<size_t>(picture->Width()));
    }
  }
  CopyPalette(image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap, picture->Colors());

  if (!DecodeImageRows(gif, *picture)) return decoder.Failed(gif->Error);
  LoadResult result;
  result.picture = std::move(picture);
  return result;
}

// Decodes the first image's rows into `shown`, the screen scaled to its
// size: shown pixel (x, y) takes the screen pixel whose area holds its
// centre, ((2x + 1) * screen width / (2 * shown width), likewise for y), in
// the image's colour 0xAARRGGBB, and stays 0 (transparent) where that
// pixel is the transparent index or outside the image. Only one row of the
// image is held at a time, whatever the screen's size.
bool DecodeShownRows(GifFileType* gif, int transparent, const Picture::Palette& palette, Picture& shown) {
  const GifImageDesc& image = gif->Image;
  const int64_t screenWidth = gif->SWidth;
  const int64_t screenHeight = gif->SHeight;
  const int32_t width = shown.Width();
  const int32_t height = shown.Height();
  // The image column each shown column takes, or -1 outside the image.
  std::vector<int32_t> columns(static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x) {
    const int64_t from = (2 * int64_t{x} + 1) * screenWidth / (2 * int64_t{width}) - image.Left;
    columns[static_cast<size_t>(x)] = from >= 0 && from < image.Width ? static_cast<int32_t>(from) : -1;
  }
  // The shown rows that take image row r: from firstShown[r] up to
  // firstShown[r + 1], since the rows taken grow with the shown row.
  std::vector<int32_t> firstShown(static_cast<size_t>(image.Height) + 1);
  int32_t y = 0;
  for (int64_t r = 0; r <= image.Height; ++r) {
    while (y < height && (2 * int64_t{y} + 1) * screenHeight / (2 * int64_t{height}) < image.Top + r) ++y;
    firstShown[static_cast<size_t>(r)] = y;
  }

  return ForEachImageRow(gif, [&](int row, const GifPixelType* line) {
    for (int32_t to = firstShown[static_cast<size_t>(row)]; to < firstShown[static_cast<size_t>(row) + 1]; ++to) {
      uint8_t* pixels = shown.Row(to);
      for (int32_t x = 0; x < width; ++x) {
        const int32_t from = columns[static_cast<size_t>(x)];
        if (from < 0 || line[from] == transparent) continue;
        std::memcpy(pixels + int64_t{x} * 4, &palette[line[from]], 4);
      }
    }
  });
}

LoadResult DecodeAsViewedOrThrow(const uint8_t* data, std::size_t size, int32_t width, int32_t height) {
  MemoryDecoder decoder(data, size);
  if (std::optional<LoadResult> failure = OpenScreen(decoder)) return std::move(*failure);
  GifFileType* gif = decoder.gif.get();
  if (width <= 0 || height <= 0) {
    width = gif->SWidth;
    height = gif->SHeight;
  }
  width = std::min(width, static_cast<int32_t>(gif->SWidth));
  height = std::min(height, static_cast<int32_t>(gif->SHeight));
  if (std::optional<LoadResult> failure = FindFirstImage(decoder)) return std::move(*failure);
  std::unique_ptr<Picture> shown = Picture::Create(width, height, 32);
  if (!shown) return TooLarge(width, height);
  Picture::Palette palette{};
  CopyPalette(gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap, palette);
  if (!DecodeShownRows(gif, decoder.transparent, palette, *shown)) return decoder.Failed(gif->Error);
  LoadResult result;
  result.picture = std::move(shown);
  return result;
}

// Runs `load`; memory that runs out on the way is a failure like any other.
template <typename Load>
LoadResult CatchingMemoryFailure(Load&& load) {
  try {
    return load();
  } catch (const std::bad_alloc&) {
    return Failure(GifReason::kOutOfMemory);
  }
}

}  // namespace

LoadResult DecodeGif(const uint8_t* data, std::size_t size) {
  return CatchingMemoryFailure([&] { return DecodeOrThrow(data, size); });
}

LoadResult DecodeGifAsViewed(const uint8_t* data, std::size_t size, int32_t width, int32_t height) {
  return CatchingMemoryFailure([&] { return DecodeAsViewedOrThrow(data, size, width, height); });
}

bool GifScreenSize(const uint8_t* data, std::size_t size, int32_t& width, int32_t& height) {
  // The signature and version (6 bytes), then the width and the height, little-endian.
  if (size < 10 || std::memcmp(data, "GIF", 3) != 0) return false;
  width = data[6] | data[7] << 8;
  height = data[8] | data[9] << 8;
  return true;
}
