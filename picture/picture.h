#pragma once
// A picture in memory: a device-independent bitmap whose rows lie top-down,
// each padded to a multiple of 4 bytes, with its palette. The picture owns
// its pixel memory; every other user (a PixelView, a QImage in the picture
// box) only borrows it and must not outlive the picture.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bitmap.h"

class Picture {
 public:
  // 0xAARRGGBB, the layout QImage::setColorTable expects.
  using Palette = std::array<uint32_t, 256>;

  // Largest pixel memory a picture may take; larger requests are refused
  // before anything is allocated.
  static constexpr int64_t kMaxBytes = int64_t{64} << 20;

  // Bytes in one row of `width` pixels at `bitsPerPixel`, padded to 4 bytes,
  // or nothing when the stride or the whole picture would not fit kMaxBytes.
  static std::optional<int32_t> RowStride(int32_t width, int32_t height, uint16_t bitsPerPixel);

  // A picture of the given size and depth with zeroed pixels and a black
  // palette, or null when the size is not positive or too large. Without
  // memory, the picture has a header but exposes no pixels (bmBits null).
  static std::unique_ptr<Picture> Create(int32_t width, int32_t height, uint16_t bitsPerPixel,
                                         bool withMemory = true);

  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Never 0; unique while the picture lives; unknown again once it is gone.
  uint32_t Handle() const { return handle_; }
  const BITMAP& Header() const { return header_; }

  int32_t Width() const { return header_.bmWidth; }
  int32_t Height() const { return header_.bmHeight; }
  int32_t Stride() const { return header_.bmWidthBytes; }
  uint16_t BitsPerPixel() const { return header_.bmBitsPixel; }
  uint8_t* Bits() { return pixels_.get(); }
  const uint8_t* Bits() const { return pixels_.get(); }
  uint8_t* Row(int32_t row) { return pixels_.get() + int64_t{row} * header_.bmWidthBytes; }
  const uint8_t* Row(int32_t row) const { return pixels_.get() + int64_t{row} * header_.bmWidthBytes; }
  int64_t ByteCount() const { return int64_t{header_.bmWidthBytes} * header_.bmHeight; }

  Palette& Colors() { return palette_; }
  const Palette& Colors() const { return palette_; }

 private:
  Picture(int32_t width, int32_t height, int32_t stride, uint16_t bitsPerPixel, bool withMemory);

  BITMAP header_;
  std::unique_ptr<uint8_t[]> pixels_;  // owned; null for a picture without pixel memory
  Palette palette_{};
  uint32_t handle_ = 0;
};
