#include "wide_tables.h"

#include <algorithm>

namespace wide_peer {

void WideTables::SizeFor(int32_t sourceWidth, int32_t sourceHeight, int32_t byteColumns) {
  width = std::max(sourceWidth, 0);
  height = std::max(sourceHeight, 0);
  AngleIdx = 0;
  const auto columns = static_cast<size_t>(std::max(width, byteColumns));
  const auto rows = static_cast<size_t>(height);
  ColX.assign(columns, 0);
  ColY.assign(columns, 0);
  RowX.assign(rows, 0);
  RowY.assign(rows, 0);
  // RowY[j] lies between -R(SinSpan / 2) and R(SinSpan / 2), SinSpan being
  // at most LastX: its entries lie within `width` of each other.
  room.SizeFor(height, width);
}

}  // namespace wide_peer
