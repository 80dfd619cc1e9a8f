#pragma once
// The arithmetic both true turns share (exact_turn.h, filtered_turn.h):
// how an angle and a placement become a quarter turn and three shears.
//
// Coordinates. A picture pixel's centre relative to the turning point
// (turn_placement.h) is (u, v), u to the right, v downwards, in pixels. The
// turn by an angle first takes its whole quarter turns Q (turn_angle.h),
// each (u, v) -> (v, -u), anticlockwise on screen; the picture so turned is
// the "turned source" below, of w' x h' pixels, whose turning point is the
// picture's own. Its rest, phi within +-45 degrees, is the rotation
//
//   u' = u cos phi + v sin phi,   v' = -u sin phi + v cos phi,
//
// which is three shears (Paeth's raster rotation), a = tan(phi / 2) and
// b = -sin(phi):
//
//   u1 = u + a v        (each row moves along itself)
//   v2 = v + b u1       (each column of that moves along itself)
//   u3 = u1 + a v2      (each row of that moves along itself)
//
// (u3, v2) is the pixel centre's place relative to the placement's point
// on the canvas. |a| <= tan(22.5 degrees) and |b| <= sin(45 degrees).
//
// Rounding, the exact turn. Each shear moves a whole row, or column, by
// the same whole number of pixels: its real shift (a v, b u1, a v2) rounded
// to the nearest whole number, halves to the even one (std::nearbyint in
// the default rounding mode, as everywhere in this program: rounding.h).
// Shifting a row by a whole number is a one-to-one map of the grid onto
// itself, so the three shears are too, and so is every quarter turn about
// the turning point: every pixel of the picture lands on exactly one canvas
// pixel, and no two on the same one. Rounding strays each step by at most
// half a pixel, so a pixel lands at most 1/2 + |a| (|b| / 2 + 1/2) + 1/2 =
// 1.354 pixels across and 1/2 |b| + 1/2 = 0.854 up or down from its true
// place (kExactTurnStray). At rest and at the quarter turns a and b are 0
// and nothing is rounded at all.
//
// Rounding, the filtered turn. Each shear moves a row or a column by its
// real shift; the pixels of the moved line are sampled from the line's
// pixels with one set of weights for the whole line, from its fraction
// (filtered_turn.cpp says how they are formed, rounded and summed).
//
// All of it is formed afresh for each frame from the angle as it was asked
// for, never from the frame before.

#include <cstdint>

#include "turn_angle.h"
#include "turn_placement.h"

// The most a pixel of the exact turn lands from its true place, as above,
// and the most a filtered turn's outermost written pixel centre lies out
// from the picture turned as a rectangle (each pass writes the pixels its
// line's ends overlap, up to a pixel out: 1 + |a| + 1 across after all
// three), with room for the rounding of the doubles that bound them.
inline constexpr double kExactTurnStray = 1.3536 + 1e-6;
inline constexpr double kFilteredTurnStray = 2.4143 + 1e-6;

struct ShearPlan {
  ShearPlan(const TurnAngle& angle, const TurnPlacement& placement);

  int quarters;   // whole quarter turns, 0 to 3
  double a;       // tan(phi / 2)
  double b;       // -sin(phi)
  bool shears;    // a rest to turn by (false: a quarter turn, exact)
  int32_t width;  // the turned source: w' x h'
  int32_t height;
  int32_t pictureWidth;  // the picture as it is
  int32_t pictureHeight;
  int64_t twiceX;  // the turning point in the turned source, doubled
  int64_t twiceY;
  int64_t twiceCanvasX;  // where it lands on the canvas, doubled
  int64_t twiceCanvasY;

  // The picture's pixel behind pixel (x, y) of the turned source.
  int32_t SourceColumn(int32_t x, int32_t y) const;
  int32_t SourceRow(int32_t x, int32_t y) const;

  // u of column x, v of row y of the turned source, and the canvas column
  // and row of u and v on the canvas (u and v whole numbers or halves, as
  // the lattice of the placement has them).
  double U(int32_t x) const { return static_cast<double>(2 * int64_t{x} + 1 - twiceX) / 2; }
  double V(int32_t y) const { return static_cast<double>(2 * int64_t{y} + 1 - twiceY) / 2; }
  double CanvasU(int64_t column) const { return static_cast<double>(2 * column + 1 - twiceCanvasX) / 2; }
  double CanvasV(int64_t row) const { return static_cast<double>(2 * row + 1 - twiceCanvasY) / 2; }
};
