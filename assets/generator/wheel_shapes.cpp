/*
 * Builds the wheel as a flat list of shapes and writes that list out as SVG text. WheelShapes
 * computes the geometry from the measures below, WheelGradientOf picks the colours and direction
 * of the light, and WheelSvg joins both through the small text helpers. The helpers turn numbers,
 * colours and shapes into markup and keep no state. Elements filters the list by part, so the
 * stacking of wood, hub and pin comes from the order in which WheelSvg asks for them.
 */
#include "wheel_shapes.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "icon.h"

namespace {

// The measures of the window icon's wheel (icon.cpp) at its larger size.
constexpr double kPinRadius = 0.09;
constexpr double kHubRadius = 0.27;
constexpr double kRimInner = 0.56;
constexpr double kRimOuter = 0.76;
constexpr double kSpokeReach = 0.86;
constexpr double kSpokeHalfWidth = 0.07;
// The grips end at 0.88 + 0.12 = 1.00, the wheel's radius. Half the outline adds 0.035, which
// still fits within kWheelExtent, so raising any of these means checking the extent too.
constexpr double kGripCentre = 0.88;
constexpr double kGripRadius = 0.12;

// The colours of the window icon's palette (IconPalette()), without alpha.
uint32_t IconColour(size_t index) { return IconPalette()[index] & 0xFFFFFF; }

// The buffer holds exactly '#', six digits and the terminator, so the value must have no bits
// above 0xFFFFFF.
std::string Hex(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
  return text;
}

// Four significant digits. Rounding residue such as 0.88 * cos(pi / 2), about 5e-17, becomes a
// plain 0 instead of an exponent form or "-0".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", std::abs(value) < 5e-5 ? 0.0 : value);
  return text;
}

// Two half-turn arcs, from the rightmost point to the leftmost and back, because SVG drops an arc
// whose end points coincide. Both circles of a ring run the same way, so its hole depends on the
// even-odd fill rule.
std::string Circle(WheelPoint centre, double radius) {
  return "M" + Number(centre.x + radius) + "," + Number(centre.y) + "A" + Number(radius) + "," + Number(radius) +
         " 0 1 1 " + Number(centre.x - radius) + "," + Number(centre.y) + "A" + Number(radius) + "," + Number(radius) +
         " 0 1 1 " + Number(centre.x + radius) + "," + Number(centre.y) + "Z";
}

std::string Element(const WheelShape& shape) {
  switch (shape.kind) {
    case WheelShape::Kind::Disc:
      return "<circle cx=\"" + Number(shape.centre.x) + "\" cy=\"" + Number(shape.centre.y) + "\" r=\"" +
             Number(shape.radius) + "\"/>";
    case WheelShape::Kind::Ring:
      return "<path fill-rule=\"evenodd\" d=\"" + Circle(shape.centre, shape.radius) +
             Circle(shape.centre, shape.inner) + "\"/>";
    case WheelShape::Kind::Polygon: {
      std::string points;
      for (const WheelPoint& p : shape.corners) points += (points.empty() ? "" : " ") + Number(p.x) + "," + Number(p.y);
      return "<polygon points=\"" + points + "\"/>";
    }
  }
  return {};
}

std::string Elements(const std::vector<WheelShape>& shapes, WheelShape::Part part, const std::string& indent) {
  std::string out;
  for (const WheelShape& shape : shapes) {
    if (shape.part == part) out += indent + Element(shape) + "\n";
  }
  return out;
}

// User-space coordinates let one gradient span the whole wheel; the SVG default would restart it
// in the bounding box of each shape.
std::string Gradient(const std::string& id, const WheelGradient& g) {
  return "    <linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" + Number(g.from.x) +
         "\" y1=\"" + Number(g.from.y) + "\" x2=\"" + Number(g.to.x) + "\" y2=\"" + Number(g.to.y) + "\">\n" +
         "      <stop offset=\"0\" stop-color=\"" + Hex(g.light) + "\"/>\n" + "      <stop offset=\"1\" stop-color=\"" +
         Hex(g.dark) + "\"/>\n" + "    </linearGradient>\n";
}

}  // namespace

std::vector<WheelShape> WheelShapes() {
  using Part = WheelShape::Part;
  using Kind = WheelShape::Kind;
  std::vector<WheelShape> shapes;
  shapes.push_back({Part::Wood, Kind::Ring, {0, 0}, kRimOuter, kRimInner});
  // Four bars through the centre make the eight spokes; each spoke ends in a
  // round grip past the rim.
  for (int bar = 0; bar < 4; ++bar) {
    const double a = bar * std::numbers::pi / 4;
    // The bar's end at 0.86 lies inside the grip, which covers 0.76 to 1.00 along the spoke, so
    // its square corners are hidden. For bar 0 the corners run (-0.86,-0.07), (0.86,-0.07),
    // (0.86,0.07), (-0.86,0.07).
    const WheelPoint along{kSpokeReach * std::cos(a), kSpokeReach * std::sin(a)};
    const WheelPoint across{-kSpokeHalfWidth * std::sin(a), kSpokeHalfWidth * std::cos(a)};
    shapes.push_back({Part::Wood,
                      Kind::Polygon,
                      {},
                      0,
                      0,
                      {{-along.x - across.x, -along.y - across.y},
                       {along.x - across.x, along.y - across.y},
                       {along.x + across.x, along.y + across.y},
                       {-along.x + across.x, -along.y + across.y}}});
  }
  for (int spoke = 0; spoke < 8; ++spoke) {
    const double a = spoke * std::numbers::pi / 4;
    shapes.push_back({Part::Wood, Kind::Disc, {kGripCentre * std::cos(a), kGripCentre * std::sin(a)}, kGripRadius});
  }
  shapes.push_back({Part::Hub, Kind::Disc, {0, 0}, kHubRadius});
  shapes.push_back({Part::Pin, Kind::Disc, {0, 0}, kPinRadius});
  return shapes;
}

WheelGradient WheelGradientOf(WheelShape::Part part) {
  // Palette entries: 6 the lightest wood, 2 the darkest; 9 and 7 the brass.
  if (part == WheelShape::Part::Hub) {
    return {{-kHubRadius, -kHubRadius}, {kHubRadius, kHubRadius}, IconColour(9), IconColour(7)};
  }
  // The ends lie 0.7 * sqrt(2), about 0.99, from the centre, so the shading runs nearly from grip
  // to grip. The pin would get this gradient too, but WheelSvg fills it with a flat colour.
  return {{-0.7, -0.7}, {0.7, 0.7}, IconColour(6), IconColour(2)};
}

std::string WheelSvg() {
  using Part = WheelShape::Part;
  const std::vector<WheelShape> shapes = WheelShapes();
  const std::string extent = Number(kWheelExtent);
  const std::string outline = "fill=\"" + Hex(kWheelOutline) + "\" stroke=\"" + Hex(kWheelOutline) +
                              "\" stroke-width=\"" + Number(kWheelOutlineWidth) + "\" stroke-linejoin=\"round\"";
  // The view box starts at -1.04 and is 2.08 wide and high, which puts the origin in the middle.
  // The wood and hub are each written twice: the fill pass covers the inner half of the strokes
  // and the seams where shapes overlap. The ids given to Gradient must match the url(#...)
  // references.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"-" +
         extent + " -" + extent + " " + Number(2 * kWheelExtent) + " " + Number(2 * kWheelExtent) +
         "\">\n"
         "  <title>Ruota</title>\n"
         "  <defs>\n" +
         Gradient("wood", WheelGradientOf(Part::Wood)) + Gradient("hub", WheelGradientOf(Part::Hub)) +
         "  </defs>\n"
         "  <g " +
         outline + ">\n" + Elements(shapes, Part::Wood, "    ") + "  </g>\n" + "  <g fill=\"url(#wood)\">\n" +
         Elements(shapes, Part::Wood, "    ") + "  </g>\n" + "  <g " + outline + ">\n" +
         Elements(shapes, Part::Hub, "    ") + "  </g>\n" + "  <g fill=\"url(#hub)\">\n" +
         Elements(shapes, Part::Hub, "    ") + "  </g>\n" + "  <g fill=\"" + Hex(kWheelPin) + "\">\n" +
         Elements(shapes, Part::Pin, "    ") + "  </g>\n" + "</svg>\n";
}
