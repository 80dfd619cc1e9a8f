#include "remap.h"

#include <algorithm>

#include "bitmap.h"
#include "memory.h"
#include "pixel_view.h"

namespace {

// A target that leaves signed 16 bits has no place on any canvas.
bool FitsInt16(int32_t value) { return value >= -32768 && value <= 32767; }

void ClearCanvas(const BITMAP& header) {
  const int64_t bytes = int64_t{header.bmWidthBytes} * header.bmHeight;
  if (bytes > 0) RtlZeroMemory(header.bmBits, static_cast<size_t>(bytes));
}

}  // namespace

void DoImagePro(const FormState& state, uint32_t canvasHandle, uint32_t sourceHandle, MessageBox& messages) {
  BITMAP canvasHeader{};
  BITMAP sourceHeader{};
  GetObjectA(canvasHandle, static_cast<int>(sizeof(BITMAP)), &canvasHeader);
  GetObjectA(sourceHandle, static_cast<int>(sizeof(BITMAP)), &sourceHeader);

  // Only the canvas's depth is tested; the source is read byte by byte
  // whatever its depth.
  if (canvasHeader.bmBitsPixel != 8) {
    messages.Show(kEightBitOnly, kCriticalStyle);
    return;
  }

  PixelView canvas(canvasHeader);
  const PixelView source(sourceHeader);
  ClearCanvas(canvasHeader);
  if (!canvas.HasMemory() || !source.HasMemory()) return;

  // The tables have no entries past 255: a larger source is drawn in part.
  const int32_t lastColumn = std::min(source.LastColumn(), kTableSize - 1);
  const int32_t lastRow = std::min(source.LastRow(), kTableSize - 1);
  for (int32_t i = 0; i <= lastColumn; ++i) {
    for (int32_t j = 0; j <= lastRow; ++j) {
      const uint8_t v = source.At(i, j);
      if (v <= 1) continue;
      const int32_t x = state.ColX[static_cast<size_t>(i)] + state.RowX[static_cast<size_t>(j)];
      const int32_t y = state.ColY[static_cast<size_t>(i)] - state.RowY[static_cast<size_t>(j)];
      if (!FitsInt16(x) || !FitsInt16(y)) continue;
      canvas.Put(x, y, v);
      if (FitsInt16(x + 1)) canvas.Put(x + 1, y, v);
    }
  }
}
