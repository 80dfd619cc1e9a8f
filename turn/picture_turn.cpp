#include "picture_turn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "picture.h"

// An interim turn of its own, plain and slow, until render/'s lands.

namespace {

constexpr double kPi = 3.14159265358979323846;

// The angle as a number of quarter turns and the rest, in radians, within
// an eighth of a turn either way; the rest exactly 0 at the quarter turns.
void Split(const FrameAngle& angle, int& quarters, double& rest) {
  if (angle.How() == FrameAngle::Kind::kDegrees) {
    double degrees = std::fmod(angle.AskedDegrees(), 360.0);
    if (degrees < 0) degrees += 360.0;
    quarters = static_cast<int>(std::lround(degrees / 90.0));
    rest = (degrees - quarters * 90.0) * kPi / 180.0;
    quarters %= 4;
    return;
  }
  const int64_t d = angle.Denominator();
  const int64_t m = ((angle.Numerator() % d) + d) % d;
  const int64_t q = (8 * m + d) / (2 * d);
  rest = static_cast<double>(4 * m - q * d) / static_cast<double>(4 * d) * 2 * kPi;
  quarters = static_cast<int>(q % 4);
}

}  // namespace

QSize MadeCanvasSize(QSize picture) {
  const int side = static_cast<int>(std::ceil(std::hypot(picture.width(), picture.height()))) + 4;
  return QSize(side, side);
}

bool TurnStaysOn(QSize picture, QSize canvas) {
  const QSize made = MadeCanvasSize(picture);
  return made.width() <= canvas.width() && made.height() <= canvas.height();
}

PictureTurn::PictureTurn(const Picture& source) : source_(source) {}

PictureTurn::~PictureTurn() = default;

bool PictureTurn::Draw(Picture& canvas, const FrameAngle& angle, TurnQuality, int) const {
  const int w = source_.Width(), h = source_.Height(), W = canvas.Width(), H = canvas.Height();
  int quarters = 0;
  double rest = 0;
  Split(angle, quarters, rest);
  const double s = std::sin(rest), c = std::cos(rest);
  if (source_.BitsPerPixel() == 8 && canvas.BitsPerPixel() == 8) {
    const double a = std::tan(rest / 2), b = -s;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t v = source_.Row(y)[x];
        if (v <= 1) continue;
        int64_t X = 2 * x - (w - 1), Y = 2 * y - (h - 1);
        for (int q = 0; q < quarters; ++q) {
          const int64_t t = X;
          X = Y;
          Y = -t;
        }
        X += 2 * std::lround(a * static_cast<double>(Y) / 2.0);
        Y += 2 * std::lround(b * static_cast<double>(X) / 2.0);
        X += 2 * std::lround(a * static_cast<double>(Y) / 2.0);
        const int64_t tx = (X + W - 1 + ((X + W - 1) & 1)) / 2;
        const int64_t ty = (Y + H - 1 + ((Y + H - 1) & 1)) / 2;
        if (tx >= 0 && ty >= 0 && tx < W && ty < H) canvas.Row(static_cast<int32_t>(ty))[tx] = v;
      }
    }
    return true;
  }
  if (source_.BitsPerPixel() != 32 || canvas.BitsPerPixel() != 32) return false;
  double cq = 1, sq = 0;
  for (int q = 0; q < quarters; ++q) {
    const double t = cq;
    cq = -sq;
    sq = t;
  }
  const double ct = cq * c - sq * s, st = sq * c + cq * s;
  const auto at = [&](int x, int y, int channel) -> double {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return reinterpret_cast<const uint32_t*>(source_.Row(y))[x] >> (8 * channel) & 0xFF;
  };
  for (int ty = 0; ty < H; ++ty) {
    auto* row = reinterpret_cast<uint32_t*>(canvas.Row(ty));
    for (int tx = 0; tx < W; ++tx) {
      const double X = tx - (W - 1) / 2.0, Y = ty - (H - 1) / 2.0;
      const double x = ct * X - st * Y + (w - 1) / 2.0, y = st * X + ct * Y + (h - 1) / 2.0;
      if (x <= -1 || y <= -1 || x >= w || y >= h) continue;
      const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
      const double fx = x - x0, fy = y - y0;
      uint32_t out = 0;
      double channels[4];
      for (int channel = 0; channel < 4; ++channel) {
        channels[channel] = (1 - fy) * ((1 - fx) * at(x0, y0, channel) + fx * at(x0 + 1, y0, channel)) +
                            fy * ((1 - fx) * at(x0, y0 + 1, channel) + fx * at(x0 + 1, y0 + 1, channel));
      }
      const double alpha = channels[3];
      if (alpha <= 0) continue;
      for (int channel = 0; channel < 4; ++channel) {
        const double under = row[tx] >> (8 * channel) & 0xFF;
        const double v = channels[channel] + under * (255 - alpha) / 255;
        out |= static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << (8 * channel);
      }
      row[tx] = out;
    }
  }
  return true;
}
