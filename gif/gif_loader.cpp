#include "gif_loader.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

LoadResult Failure(std::string_view name, std::string_view reason) {
  LoadResult result;
  result.error.append(name).append(": ").append(reason);
  result.reason = reason;
  return result;
}

std::string ReasonFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "file not found";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "is a directory, not a picture file";
    default:
      return std::strerror(error);
  }
}

// Closes the file descriptor on every path.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer forever.
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) {
    reason = ReasonFromErrno(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    reason = ReasonFromErrno(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    reason = ReasonFromErrno(EISDIR);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  if (info.st_size > kMaxGifFileBytes) {
    reason = "the file is too large to be a picture this program can take";
    return false;
  }
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(file.fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = ReasonFromErrno(errno);
      return false;
    }
    if (got == 0) break;  // the file shrank while we read it
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return true;
}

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

std::string ReasonFromGif(int code) {
  switch (code) {
    case D_GIF_ERR_READ_FAILED:
      return "the file ends before the picture does";
    case D_GIF_ERR_NOT_GIF_FILE:
      return "not a GIF file";
    case D_GIF_ERR_NOT_ENOUGH_MEM:
      return "not enough memory to decode the picture";
    default: {
      const char* text = GifErrorString(code);
      return std::string("damaged GIF data (") + (text != nullptr ? text : "unknown error") + ")";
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

std::string SizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " \u00d7 " + std::to_string(height);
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

// Decodes the first image's rows into `picture` at the image's offset,
// clipped to the picture. Rows of an interlaced image arrive in four passes.
bool DecodeImageRows(GifFileType* gif, Picture& picture) {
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
      const int64_t y = int64_t{image.Top} + row;
      if (y >= picture.Height()) continue;
      const int64_t left = image.Left;
      if (left >= picture.Width()) continue;
      const int64_t count = std::min<int64_t>(image.Width, picture.Width() - left);
      std::memcpy(picture.Row(static_cast<int32_t>(y)) + left, line.data(), static_cast<size_t>(count));
    }
  }
  return true;
}

// What a viewer needs besides the indices: where the first image lies on
// the screen and which of its indices is transparent.
struct FirstImage {
  int left = 0, top = 0, width = 0, height = 0;
  int transparent = -1;
};

// The decode, with memory that runs out thrown as std::bad_alloc.
LoadResult DecodeOrThrow(const uint8_t* data, std::size_t size, std::string_view name, FirstImage* first) {
  if (size == 0) return Failure(name, "the file is empty");
  static constexpr char kSignature[] = "GIF";
  if (std::memcmp(data, kSignature, std::min<size_t>(size, 3)) != 0) {
    return Failure(name, "not a GIF file");
  }

  MemoryInput input{data, size, 0};
  // Whatever giflib calls it, a decoder that ran out of bytes met a truncated
  // file. One that did not and still says "read failed" refused a value it
  // read: giflib gives that code to an LZW code size past 8 bits.
  auto decodeFailure = [&](int code) {
    if (!input.ranOut && code == D_GIF_ERR_READ_FAILED) {
      return Failure(name, "damaged GIF data (LZW code size out of range)");
    }
    return Failure(name, ReasonFromGif(input.ranOut ? D_GIF_ERR_READ_FAILED : code));
  };
  int code = 0;
  GifHandle gif(DGifOpen(&input, ReadFromMemory, &code));
  if (!gif) return decodeFailure(code);

  const int64_t width = gif->SWidth;
  const int64_t height = gif->SHeight;
  if (width <= 0 || height <= 0) {
    return Failure(name, "the picture has no pixels (its width or height is 0)");
  }
  if (!Picture::RowStride(static_cast<int32_t>(width), static_cast<int32_t>(height), 8)) {
    return Failure(name, "the picture is " + SizeText(width, height) +
                             " pixels, more than the 64 MiB this program takes");
  }

  int transparent = -1;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) != GIF_OK) return decodeFailure(gif->Error);
    if (record == TERMINATE_RECORD_TYPE) return Failure(name, "the file holds no picture");
    if (record == EXTENSION_RECORD_TYPE) {
      if (!SkipExtension(gif.get(), transparent)) return decodeFailure(gif->Error);
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) return decodeFailure(D_GIF_ERR_WRONG_RECORD);

    if (DGifGetImageDesc(gif.get()) != GIF_OK) return decodeFailure(gif->Error);
    const GifImageDesc& image = gif->Image;
    if (image.Width <= 0 || image.Height <= 0) {
      return Failure(name, "the picture has no pixels (its width or height is 0)");
    }
    if (int64_t{image.Width} * image.Height > Picture::kMaxBytes) {
      return Failure(name, "the picture is " + SizeText(image.Width, image.Height) +
                               " pixels, more than the 64 MiB this program takes");
    }
    const int64_t pixelData = ImageDataBytes(input);
    if (int64_t{image.Width} * image.Height > kPixelsPerDataByte * (pixelData + 1)) {
      return Failure(name, "damaged GIF data (the image declares " + SizeText(image.Width, image.Height) +
                               " pixels, more than its " + std::to_string(pixelData) + " bytes of pixel data can hold)");
    }

    std::unique_ptr<Picture> picture =
        Picture::Create(static_cast<int32_t>(width), static_cast<int32_t>(height), 8);
    if (!picture) return Failure(name, kOutOfMemory);

    // The screen's background fills what the image leaves; padding stays 0.
    const uint8_t background = static_cast<uint8_t>(gif->SBackGroundColor);
    if (background != 0) {
      for (int32_t y = 0; y < picture->Height(); ++y) {
        std::memset(picture->Row(y), background, static_cast<size_t>(picture->Width()));
      }
    }
    CopyPalette(image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap, picture->Colors());

    if (!DecodeImageRows(gif.get(), *picture)) return decodeFailure(gif->Error);
    if (first != nullptr) *first = {image.Left, image.Top, image.Width, image.Height, transparent};
    LoadResult result;
    result.picture = std::move(picture);
    return result;
  }
}

LoadResult DecodeAsViewedOrThrow(const uint8_t* data, std::size_t size, std::string_view name) {
  FirstImage first;
  LoadResult indexed = DecodeOrThrow(data, size, name, &first);
  if (!indexed.picture) return indexed;
  const Picture& screen = *indexed.picture;
  std::unique_ptr<Picture> shown = Picture::Create(screen.Width(), screen.Height(), 32);
  if (!shown) {
    return Failure(name, "the picture is " + SizeText(screen.Width(), screen.Height()) +
                             " pixels, more than the 64 MiB this program takes");
  }
  // Rows of 0xAARRGGBB, all 0 (transparent) but for the first image's own
  // pixels that are not its transparent index.
  const int64_t right = std::min<int64_t>(int64_t{first.left} + first.width, screen.Width());
  const int64_t bottom = std::min<int64_t>(int64_t{first.top} + first.height, screen.Height());
  for (int64_t y = first.top; y < bottom; ++y) {
    const uint8_t* indices = screen.Row(static_cast<int32_t>(y));
    uint8_t* row = shown->Row(static_cast<int32_t>(y));
    for (int64_t x = first.left; x < right; ++x) {
      const uint8_t index = indices[x];
      if (index == first.transparent) continue;
      const uint32_t colour = screen.Colors()[index];
      std::memcpy(row + x * 4, &colour, 4);
    }
  }
  LoadResult result;
  result.picture = std::move(shown);
  return result;
}

// Runs `load`; memory that runs out on the way is reported with the file's
// name, as every other load error is.
template <typename Load>
LoadResult NamingMemoryFailure(std::string_view name, Load&& load) {
  try {
    return load();
  } catch (const std::bad_alloc&) {
    return Failure(name, kOutOfMemory);
  }
}

}  // namespace

LoadResult DecodeGif(const uint8_t* data, std::size_t size, std::string_view name) {
  return NamingMemoryFailure(name, [&] { return DecodeOrThrow(data, size, name, nullptr); });
}

LoadResult DecodeGifAsViewed(const uint8_t* data, std::size_t size, std::string_view name) {
  return NamingMemoryFailure(name, [&] { return DecodeAsViewedOrThrow(data, size, name); });
}

LoadResult LoadPicture(const std::string& path) {
  const std::string name = FileName(path);
  return NamingMemoryFailure(name, [&] {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadWholeFile(path, bytes, reason)) return Failure(name, reason);
    return DecodeOrThrow(bytes.data(), bytes.size(), name, nullptr);
  });
}
