#pragma once
// A borrowed two-dimensional byte view over a bitmap's pixel memory, built
// from its header. Indexed (byte column, row): the column runs 0 to
// bmWidthBytes - 1 (for an 8-bit bitmap the columns from bmWidth on are the
// padding bytes that follow each row's last pixel), the row 0 to
// bmHeight - 1 in memory order from bmBits. Element (column, row) is the byte
// at bmBits + column + row * bmWidthBytes. The view never owns, resizes or
// frees that memory.

#include <cstdint>

#include "bitmap.h"

class PixelView {
 public:
  PixelView() = default;
  explicit PixelView(const BITMAP& header)
      : data_(static_cast<uint8_t*>(header.bmBits)),
        columns_(header.bmWidthBytes > 0 ? header.bmWidthBytes : 0),
        rows_(header.bmHeight > 0 ? header.bmHeight : 0) {}

  // Upper bounds of the two indices; -1 for a view with no columns or rows.
  int32_t LastColumn() const { return columns_ - 1; }
  int32_t LastRow() const { return rows_ - 1; }
  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }
  bool HasMemory() const { return data_ != nullptr; }

  bool Contains(int32_t column, int32_t row) const {
    return static_cast<uint32_t>(column) < static_cast<uint32_t>(columns_) &&
           static_cast<uint32_t>(row) < static_cast<uint32_t>(rows_);
  }

  // The element at (column, row); the caller keeps inside the bounds of a
  // view that has memory.
  uint8_t At(int32_t column, int32_t row) const { return data_[column + int64_t{row} * columns_]; }

  uint8_t* Data() const { return data_; }

 private:
  uint8_t* data_ = nullptr;  // borrowed
  int32_t columns_ = 0;
  int32_t rows_ = 0;
};
