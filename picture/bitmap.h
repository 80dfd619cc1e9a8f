#pragma once
// The bitmap header that GetObjectA fills from a bitmap handle. Field order
// and meanings are those of the classic graphics interface; bmBits takes the
// machine's address width, so callers pass sizeof(BITMAP).

#include <cstdint>

struct BITMAP {
  int32_t bmType = 0;        // always 0
  int32_t bmWidth = 0;       // pixels in a row
  int32_t bmHeight = 0;      // rows, in memory order from bmBits
  int32_t bmWidthBytes = 0;  // bytes in each row (the row stride), a multiple of 4
  uint16_t bmPlanes = 0;     // colour planes, 1
  uint16_t bmBitsPixel = 0;  // bits per pixel
  void* bmBits = nullptr;    // first byte of the pixel memory; null when the bitmap exposes none
};

// Copies the header of the bitmap behind `handle` into `out`, at most
// `size` bytes of it, and returns the number of bytes copied. An unknown or
// empty handle (0) copies nothing and returns 0, so `out` keeps what it held.
int GetObjectA(uint32_t handle, int size, void* out);
