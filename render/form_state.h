#pragma once
// The state that describes the current turn, held by the window for its
// whole life. All of it is zero until the angle tables are filled and the
// first frame is computed.

#include <array>
#include <cstdint>

// Every table has indices 0 to 255, so a source fits the tables only with at
// most 256 byte columns and 256 rows.
inline constexpr int kTableSize = 256;

struct FormState {
  uint8_t AngleIdx = 0;                     // angle index of the frame computed last
  std::array<double, kTableSize> SinTab{};  // sine of entry k's angle
  std::array<double, kTableSize> CosTab{};  // cosine of entry k's angle
  std::array<int16_t, kTableSize> RowY{};   // per source row: sine term, subtracted from the canvas row
  std::array<int16_t, kTableSize> ColX{};   // per source byte column: sine term of the canvas column
  std::array<int16_t, kTableSize> RowX{};   // per source row: cosine term plus centre, added to the canvas column
  std::array<int16_t, kTableSize> ColY{};   // per source byte column: cosine term plus centre, of the canvas row
};
