/*
 * Remaps a byte picture through four offset tables, writing each drawn byte to two neighbouring
 * canvas places. Remap walks the source and adds up the offsets in 64 bits; Store drops the
 * targets that fall outside.
 */
#include "reference_remap.h"

#include <cstddef>

namespace {

// A target has a place only up to `lastPlace` in either direction.
void Store(uint8_t* canvas, int32_t stride, int32_t rows, int64_t lastPlace, int64_t x, int64_t y, uint8_t v) {
  if (x < 0 || x >= stride || y < 0 || y >= rows) return;
  if (x > lastPlace || y > lastPlace) return;
  canvas[y * stride + x] = v;
}

template <typename Table>
void Remap(const Table& colX, const Table& colY, const Table& rowX, const Table& rowY, int64_t columns, int64_t rows,
           int64_t lastPlace, uint8_t* canvas, int32_t canvasStride, int32_t canvasRows, const uint8_t* source,
           int32_t sourceStride, int32_t sourceRows) {
  // Clears the whole stride, padding included, so nothing of the old canvas shows where no byte
  // lands.
  for (int64_t n = 0; n < int64_t{canvasStride} * canvasRows; ++n) canvas[n] = 0;
  // The walk order settles overlaps, as later writes win: the second copy of one column can be
  // overwritten by the next column's first.
  for (int64_t i = 0; i < sourceStride && i < columns; ++i) {
    for (int64_t j = 0; j < sourceRows && j < rows; ++j) {
      const uint8_t v = source[j * sourceStride + i];
      if (v > 1) {
        const auto n = static_cast<std::size_t>(i), m = static_cast<std::size_t>(j);
        const int64_t x = int64_t{colX[n]} + rowX[m];
        const int64_t y = int64_t{colY[n]} - rowY[m];
        // With colX 10 and rowX 5 the byte lands at x = 15 and 16; each copy is clipped by itself.
        Store(canvas, canvasStride, canvasRows, lastPlace, x, y, v);
        Store(canvas, canvasStride, canvasRows, lastPlace, x + 1, y, v);
      }
    }
  }
}

}  // namespace

void ReferenceRemap(const FormState& state, uint8_t* canvas, int32_t canvasStride, int32_t canvasRows,
                    const uint8_t* source, int32_t sourceStride, int32_t sourceRows) {
  Remap(state.ColX, state.ColY, state.RowX, state.RowY, kTableSize, kTableSize, 32767, canvas, canvasStride, canvasRows,
        source, sourceStride, sourceRows);
}
