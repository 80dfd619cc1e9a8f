#pragma once
// The launcher icon: the window icon's ship's wheel (icon.h) as smooth
// shapes, for the sizes from 48 px up and for the scalable SVG. Both are
// drawn from the one list below, so the SVG and the large PNGs agree.
//
// Coordinates are in units of the wheel's radius, centred on the origin,
// y pointing down; the picture spans kWheelExtent on each side, which leaves
// room for the outline round the grips.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr double kWheelExtent = 1.04;

struct WheelPoint {
  double x;
  double y;
};

// One filled shape. Wood is drawn first, every shape of it outlined and then
// filled, so that the outline runs round the wood as a whole; then the hub,
// outlined and filled; then the pin.
struct WheelShape {
  enum class Part { Wood, Hub, Pin };
  enum class Kind { Disc, Ring, Polygon };
  Part part;
  Kind kind;
  WheelPoint centre{};                // Disc, Ring
  double radius = 0;                  // Disc; Ring: outer
  double inner = 0;                   // Ring: inner radius
  std::vector<WheelPoint> corners{};  // Polygon, clockwise on screen
};

std::vector<WheelShape> WheelShapes();

// Colours, 0xRRGGBB. The wood and the hub are lit from the top left: each
// part's gradient runs from `light` at `from` to `dark` at `to`.
struct WheelGradient {
  WheelPoint from;
  WheelPoint to;
  uint32_t light;
  uint32_t dark;
};
inline constexpr uint32_t kWheelOutline = 0x3A2410;
inline constexpr uint32_t kWheelPin = 0xFFF3C4;
// The outline's full width; half of it lies outside the shape.
inline constexpr double kWheelOutlineWidth = 0.07;
WheelGradient WheelGradientOf(WheelShape::Part part);

// The whole icon as an SVG document.
std::string WheelSvg();
