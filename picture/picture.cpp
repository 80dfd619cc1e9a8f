#include "picture.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

namespace {

// Bitmap handles of the living pictures. The window draws on its one
// thread, but pictures are made, copied and dropped wherever a picture is
// read or exported (a test's threads, an export that may leave the window's
// thread), so every use of the table holds its lock: a handle is looked up
// and its header copied while no picture can come or go. An uncontended
// lock costs a few nanoseconds against the microseconds of a frame, and
// allocates nothing.
struct HandleRegistry {
  std::mutex lock;
  std::unordered_map<uint32_t, const Picture*> pictures;
  uint32_t next = 1;

  uint32_t Add(const Picture* picture) {
    const std::lock_guard<std::mutex> held(lock);
    while (next == 0 || pictures.count(next) != 0) ++next;
    const uint32_t handle = next++;
    pictures.emplace(handle, picture);
    return handle;
  }

  void Remove(uint32_t handle) {
    const std::lock_guard<std::mutex> held(lock);
    pictures.erase(handle);
  }
};

HandleRegistry& Registry() {
  static HandleRegistry registry;
  return registry;
}

}  // namespace

std::optional<int32_t> Picture::RowStride(int32_t width, int32_t height, uint16_t bitsPerPixel) {
  if (width <= 0 || height <= 0 || bitsPerPixel == 0 || bitsPerPixel > 32) return std::nullopt;
  const int64_t bits = int64_t{width} * bitsPerPixel;
  const int64_t stride = (bits + 31) / 32 * 4;
  const int64_t most = MaxBytes(bitsPerPixel);
  if (stride > most || stride * height > most) return std::nullopt;
  return static_cast<int32_t>(stride);
}

std::unique_ptr<Picture> Picture::Create(int32_t width, int32_t height, uint16_t bitsPerPixel, bool withMemory) {
  const std::optional<int32_t> stride = RowStride(width, height, bitsPerPixel);
  if (!stride) return nullptr;
  std::unique_ptr<uint8_t[]> pixels;
  if (withMemory) pixels.reset(new uint8_t[static_cast<size_t>(int64_t{*stride} * height)]());
  std::unique_ptr<Picture> picture(new Picture(width, height, *stride, bitsPerPixel, pixels.get()));
  picture->owned_ = std::move(pixels);
  return picture;
}

std::unique_ptr<Picture> Picture::CreateIn(std::span<uint8_t> memory, int32_t width, int32_t height,
                                           uint16_t bitsPerPixel) {
  const std::optional<int32_t> stride = RowStride(width, height, bitsPerPixel);
  if (!stride || memory.size() != static_cast<size_t>(int64_t{*stride} * height)) return nullptr;
  return std::unique_ptr<Picture>(new Picture(width, height, *stride, bitsPerPixel, memory.data()));
}

std::unique_ptr<Picture> Picture::Copy() const {
  std::unique_ptr<Picture> copy = Create(Width(), Height(), BitsPerPixel(), bits_ != nullptr);
  if (bits_ != nullptr) std::memcpy(copy->bits_, bits_, static_cast<size_t>(ByteCount()));
  copy->palette_ = palette_;
  return copy;
}

Picture::Picture(int32_t width, int32_t height, int32_t stride, uint16_t bitsPerPixel, uint8_t* bits) : bits_(bits) {
  header_.bmWidth = width;
  header_.bmHeight = height;
  header_.bmWidthBytes = stride;
  header_.bmPlanes = 1;
  header_.bmBitsPixel = bitsPerPixel;
  header_.bmBits = bits;
  palette_.fill(0xFF000000u);
  handle_ = Registry().Add(this);
}

Picture::~Picture() { Registry().Remove(handle_); }

int GetObjectA(uint32_t handle, int size, void* out) {
  if (handle == 0 || out == nullptr || size <= 0) return 0;
  HandleRegistry& registry = Registry();
  const std::lock_guard<std::mutex> held(registry.lock);
  const auto& pictures = registry.pictures;
  const auto found = pictures.find(handle);
  if (found == pictures.end()) return 0;
  const size_t count = std::min(static_cast<size_t>(size), sizeof(BITMAP));
  std::memcpy(out, &found->second->Header(), count);
  return static_cast<int>(count);
}
