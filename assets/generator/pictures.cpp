#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "palette.h"

namespace {

struct Point {
  double x;
  double y;
};

// Inside a convex polygon whose corners run clockwise on screen (y down).
bool InConvex(Point p, std::initializer_list<Point> corners) {
  const Point* first = corners.begin();
  const size_t n = corners.size();
  for (size_t k = 0; k < n; ++k) {
    const Point a = first[k];
    const Point b = first[(k + 1) % n];
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross < 0) return false;
  }
  return true;
}

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

double DistanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return Distance(p, {a.x + t * dx, a.y + t * dy});
}

int Level(double t) { return static_cast<int>(std::lround(t)); }

// Colour of the upright subject at pixel centre p, the nearest thing first.
uint8_t SubjectAt(Point p) {
  // Two gulls, top right: each a pair of short wing strokes.
  for (const Point gull : {Point{112, 30}, Point{128, 44}}) {
    const double size = gull.x > 120 ? 6 : 8;
    if (DistanceToSegment(p, {gull.x - size, gull.y - size * 0.5}, gull) < 1.1 ||
        DistanceToSegment(p, gull, {gull.x + size, gull.y - size * 0.6}) < 1.1) {
      return Shade(Ramp::Ink, 4);
    }
  }

  // The sea in front of the hull: a wavy band across the bottom.
  const double crest = 105 + 3.0 * std::sin(p.x * 0.26);
  const double floor = 129 + 2.0 * std::sin(p.x * 0.17 + 1.0);
  if (p.x > 8 && p.x < 142 && p.y > crest && p.y < floor) {
    if (p.y - crest < 1.8) return Shade(Ramp::Sky, 12);
    const double depth = (p.y - crest) / (floor - crest);
    const bool foam = std::fmod(p.x + 7 * std::sin(p.y * 0.5), 23.0) < 4 && depth > 0.3 && depth < 0.45;
    if (foam) return Shade(Ramp::Sky, 10);
    return Shade(Ramp::Sea, Level(10 - 7 * depth));
  }

  // The hull: bow to the right, a white stripe and three portholes.
  if (InConvex(p, {{20, 91}, {134, 85}, {114, 110}, {40, 110}})) {
    for (const double px : {58.0, 74.0, 90.0}) {
      const double d = Distance(p, {px, 101.5});
      if (d < 1.6) return Shade(Ramp::Sky, 11);
      if (d < 3.2) return Shade(Ramp::Navy, 6);
    }
    const double top = 91 - (p.x - 20) * (6.0 / 114.0);
    if (p.y - top > 2.5 && p.y - top < 5.0) return Shade(Ramp::Cream, 12);
    return Shade(Ramp::Red, Level(10 - (p.y - top) * 0.35));
  }

  // The mast with its flag, pointing downwind to the right.
  if (InConvex(p, {{78, 14}, {98, 20}, {78, 26}})) return Shade(Ramp::Green, Level(9 - (p.x - 78) * 0.2));
  if (p.x > 74 && p.x < 78 && p.y > 13 && p.y < 92) return Shade(Ramp::Wood, p.x < 75.5 ? 9 : 5);

  // The mainsail, left of the mast: cream panels with darker seams.
  if (InConvex(p, {{73, 22}, {73, 87}, {28, 87}})) {
    if (std::fmod(p.y - 22, 13.0) < 1.0) return Shade(Ramp::Sand, 8);
    return Shade(Ramp::Cream, Level(13 - (73 - p.x) * 0.07));
  }
  // The jib, right of the mast: orange with two red bands.
  if (InConvex(p, {{79, 32}, {120, 87}, {79, 87}})) {
    if ((p.y > 58 && p.y < 63) || (p.y > 72 && p.y < 77)) return Shade(Ramp::Red, 8);
    return Shade(Ramp::Orange, Level(11 - (p.x - 79) * 0.1));
  }

  // The sun, upper left: a warm disc in a ring of rays.
  const Point sun{32, 33};
  const double r = Distance(p, sun);
  if (r < 13) return Shade(Ramp::Yellow, Level(14 - r * 0.45));
  if (r > 16 && r < 24) {
    const double angle = std::atan2(p.y - sun.y, p.x - sun.x);
    const double ray = std::fmod(angle / (2 * std::numbers::pi) * 10 + 10.0, 1.0);
    if (std::abs(ray - 0.5) < 0.22 * (24 - r) / 8) return Shade(Ramp::Orange, 9);
  }

  return Distance(p, {75, 75}) < 74 ? kSourceBackground : kCanvasBackground;
}

}  // namespace

IndexedPicture MakeCanvas() {
  IndexedPicture canvas{kCanvasSize, kCanvasSize, {}};
  canvas.indices.assign(static_cast<size_t>(kCanvasSize * kCanvasSize), kCanvasBackground);
  return canvas;
}

IndexedPicture DrawUprightSubject() {
  IndexedPicture subject{kSourceSize, kSourceSize, {}};
  subject.indices.reserve(static_cast<size_t>(kSourceSize * kSourceSize));
  for (int y = 0; y < kSourceSize; ++y) {
    for (int x = 0; x < kSourceSize; ++x) subject.indices.push_back(SubjectAt({x + 0.5, y + 0.5}));
  }
  return subject;
}

IndexedPicture MirrorAntiDiagonal(const IndexedPicture& picture) {
  const int n = picture.width;
  IndexedPicture mirrored{n, n, std::vector<uint8_t>(picture.indices.size())};
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      mirrored.indices[static_cast<size_t>((n - 1 - x) * n + (n - 1 - y))] = picture.At(x, y);
    }
  }
  return mirrored;
}
