#include "reference_remap.h"

namespace {

void Store(uint8_t* canvas, int32_t stride, int32_t rows, int32_t x, int32_t y, uint8_t v) {
  if (x < 0 || x >= stride || y < 0 || y >= rows) return;
  if (x > 32767 || y > 32767 || x < -32768 || y < -32768) return;
  canvas[static_cast<int64_t>(y) * stride + x] = v;
}

}  // namespace

void ReferenceRemap(const FormState& state, uint8_t* canvas, int32_t canvasStride, int32_t canvasRows,
                    const uint8_t* source, int32_t sourceStride, int32_t sourceRows) {
  for (int64_t n = 0; n < int64_t{canvasStride} * canvasRows; ++n) canvas[n] = 0;
  for (int32_t i = 0; i < sourceStride && i < 256; ++i) {
    for (int32_t j = 0; j < sourceRows && j < 256; ++j) {
      const uint8_t v = source[static_cast<int64_t>(j) * sourceStride + i];
      if (v > 1) {
        const int32_t x = state.ColX[i] + state.RowX[j];
        const int32_t y = state.ColY[i] - state.RowY[j];
        Store(canvas, canvasStride, canvasRows, x, y, v);
        Store(canvas, canvasStride, canvasRows, x + 1, y, v);
      }
    }
  }
}
