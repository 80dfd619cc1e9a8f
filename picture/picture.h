#pragma once
// A picture in memory: a device-independent bitmap whose rows lie top-down,
// each padded to a multiple of 4 bytes, with its palette. A 32-bit
// picture's pixels are 32-bit words 0xAARRGGBB, the palette's layout,
// premultiplied (in memory QImage::Format_ARGB32_Premultiplied, as the
// picture box paints them; opaque pixels read the same either way); the
// true-colour turn (render/remap.h) takes one whose alpha is 0 as
// background. The picture owns its pixel
// memory (but for one made with CreateIn); every other user (a PixelView, a
// QImage in the picture box) only borrows it and must not outlive the
// picture.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "bitmap.h"

class Picture {
 public:
  // 0xAARRGGBB, the layout QImage::setColorTable expects.
  using Palette = std::array<uint32_t, 256>;

  // Largest pixel memory a picture may take; larger requests are refused
  // before anything is allocated. 8192 x 8192 pixels at 8 bits.
  static constexpr int64_t kMaxBytes = int64_t{64} << 20;

  // The same for a picture of 32 bits per pixel: room for the true-colour
  // source and canvas of the largest picture the program turns, 4096 pixels
  // a side (the most --size asks for; the window's canvas fits a screen and
  // is smaller). The canvas made for a picture holds its diagonal and at
  // most 8 pixels more (CanvasForTurn, render/turn_placement.h): at most
  // 5801 a side for 4096 x 4096, 135 MB at four bytes a pixel (the source,
  // 64 MB). 6000 x 6000 pixels leave room above that.
  static constexpr int64_t kMaxTrueColourBytes = int64_t{6000} * 6000 * 4;

  // The limit at `bitsPerPixel`: kMaxTrueColourBytes at 32, else kMaxBytes.
  static constexpr int64_t MaxBytes(uint16_t bitsPerPixel) {
    return bitsPerPixel == 32 ? kMaxTrueColourBytes : kMaxBytes;
  }

  // Bytes in one row of `width` pixels at `bitsPerPixel`, padded to 4 bytes,
  // or nothing when the stride or the whole picture would not fit
  // MaxBytes(bitsPerPixel).
  static std::optional<int32_t> RowStride(int32_t width, int32_t height, uint16_t bitsPerPixel);

  // A picture of the given size and depth with zeroed pixels and a black
  // palette, or null when the size is not positive or too large. Without
  // memory, the picture has a header but exposes no pixels (bmBits null).
  static std::unique_ptr<Picture> Create(int32_t width, int32_t height, uint16_t bitsPerPixel, bool withMemory = true);

  // A picture whose pixel memory is `memory`, exactly ByteCount() bytes
  // that the caller owns, taken as they stand, and keeps in place until the
  // picture is gone; the picture never frees them. This is how a test lays
  // a picture inside a larger buffer of its own, guard bytes around it.
  // Null when Create would refuse the size or `memory` is not that long.
  static std::unique_ptr<Picture> CreateIn(std::span<uint8_t> memory, int32_t width, int32_t height,
                                           uint16_t bitsPerPixel);

  // A picture of its own with this one's size, depth, pixels (padding
  // included) and palette, and a handle of its own; one without pixel
  // memory gives one without either.
  std::unique_ptr<Picture> Copy() const;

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
  uint8_t* Bits() { return bits_; }
  const uint8_t* Bits() const { return bits_; }
  uint8_t* Row(int32_t row) { return bits_ + int64_t{row} * header_.bmWidthBytes; }
  const uint8_t* Row(int32_t row) const { return bits_ + int64_t{row} * header_.bmWidthBytes; }
  int64_t ByteCount() const { return int64_t{header_.bmWidthBytes} * header_.bmHeight; }

  Palette& Colors() { return palette_; }
  const Palette& Colors() const { return palette_; }

 private:
  // The header and the handle, with `bits` (null: no pixel memory) as its pixels.
  Picture(int32_t width, int32_t height, int32_t stride, uint16_t bitsPerPixel, uint8_t* bits);

  BITMAP header_;
  std::unique_ptr<uint8_t[]> owned_;  // the pixels of a picture that owns them, else null
  uint8_t* bits_ = nullptr;           // the pixel memory, owned_ or borrowed; null for none
  Palette palette_{};
  uint32_t handle_ = 0;
};
