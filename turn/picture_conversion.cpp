#include "picture_conversion.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include <QImage>

#include "colour_reduction.h"
#include "turn_geometry.h"

namespace {

// Index of the first colour of the picture's own; 0 and 1 are background.
constexpr int kFirstColourIndex = 2;
constexpr int kColourIndices = 256 - kFirstColourIndex;
// Half or more transparent: background.
constexpr int kOpaqueAlpha = 128;

constexpr uint32_t kBackgroundColour = 0xFFFFFFFFu;

using Scaling = ConvertedPicture::Scaling;

// The picture's size on the turn, its source and canvas, and why it is
// scaled, when it is.
TurnGeometry Fit(int width, int height, const TurnSize& size, bool makesCanvas, Scaling& scaling) {
  TurnGeometry fit;
  if (size.longerSide > 0) {
    fit = FitWideTurnAt(width, height, size.longerSide);
    scaling = Scaling::kAsked;
  } else if (std::max(width, height) > kDefaultTurnSide) {
    fit = FitWideTurnAt(width, height, kDefaultTurnSide);
    scaling = Scaling::kDefault;
  } else {
    fit = FitWideTurn(width, height);
  }
  if (makesCanvas && size.canvasLimit > 0 && fit.canvasSide > size.canvasLimit) {
    fit = FitWideTurnWithin(fit.width, fit.height, size.canvasLimit);
    scaling = Scaling::kCanvasLimit;
  }
  if (fit.width == width && fit.height == height) scaling = Scaling::kNone;
  return fit;
}

}  // namespace

QSize TurnDrawnSize(QSize given, const TurnSize& size, bool makesCanvas, ConvertedPicture::Scaling& scaling) {
  scaling = Scaling::kNone;
  const TurnGeometry fit = Fit(given.width(), given.height(), size, makesCanvas, scaling);
  return QSize(fit.width, fit.height);
}

ConvertedPicture ConvertForTurn(const QImage& image, const Picture* canvas, const TurnSize& size) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  ConvertedPicture converted;
  const TurnGeometry fit = Fit(argb.width(), argb.height(), size, canvas == nullptr, converted.scaling);
  converted.drawn = QSize(fit.width, fit.height);

  // The picture at its size on the turn, nearest neighbour: pixel (x, y)
  // takes the given pixel whose area holds its centre. 0 is background,
  // any other value 0xFF000000 | colour.
  std::vector<uint32_t> pixels(static_cast<size_t>(fit.width) * static_cast<size_t>(fit.height));
  std::map<uint32_t, uint64_t> counts;
  for (int y = 0; y < fit.height; ++y) {
    const int from = static_cast<int>((2 * qint64{y} + 1) * argb.height() / (2 * qint64{fit.height}));
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(from));
    for (int x = 0; x < fit.width; ++x) {
      const QRgb pixel = row[(2 * qint64{x} + 1) * argb.width() / (2 * qint64{fit.width})];
      if (qAlpha(pixel) < kOpaqueAlpha) continue;
      const uint32_t colour = pixel & 0xFFFFFFu;
      pixels[static_cast<size_t>(y) * static_cast<size_t>(fit.width) + static_cast<size_t>(x)] = 0xFF000000u | colour;
      ++counts[colour];
    }
  }

  // Each colour's index.
  std::unordered_map<uint32_t, uint8_t> indexOf;
  std::vector<uint32_t> palette;
  if (canvas != nullptr) {
    for (int n = kFirstColourIndex; n < 256; ++n) palette.push_back(canvas->Colors()[static_cast<size_t>(n)] & 0xFFFFFFu);
    for (const auto& [colour, count] : counts) {
      indexOf[colour] = static_cast<uint8_t>(kFirstColourIndex + NearestColour(palette, colour));
    }
  } else {
    std::vector<ColourCount> colours;
    for (const auto& [colour, count] : counts) colours.push_back({colour, count});
    palette = MedianCut(colours, kColourIndices);
    const bool exact = colours.size() == palette.size();
    for (size_t n = 0; n < colours.size(); ++n) {
      const int index = exact ? static_cast<int>(n) : NearestColour(palette, colours[n].colour);
      indexOf[colours[n].colour] = static_cast<uint8_t>(kFirstColourIndex + index);
    }
  }

  // Padded, centred, into the square source and mirrored through its
  // anti-diagonal: picture pixel (x, y) at square (x + left, y + top) goes
  // to source column L - (y + top), row L - (x + left).
  const int side = fit.sourceSide;
  const int last = side - 1;
  const int left = (side - fit.width) / 2;
  const int top = (side - fit.height) / 2;
  converted.source = Picture::Create(side, side, 8);
  for (int y = 0; y < fit.height; ++y) {
    for (int x = 0; x < fit.width; ++x) {
      const uint32_t pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(fit.width) + static_cast<size_t>(x)];
      if (pixel == 0) continue;
      converted.source->Row(last - (x + left))[last - (y + top)] = indexOf[pixel & 0xFFFFFFu];
    }
  }
  if (canvas == nullptr) {
    converted.canvas = Picture::Create(fit.canvasSide, fit.canvasSide, 8);
    Picture::Palette& colours = converted.canvas->Colors();
    colours[0] = colours[1] = kBackgroundColour;
    for (size_t n = 0; n < palette.size(); ++n) colours[kFirstColourIndex + n] = 0xFF000000u | palette[n];
    converted.colours = kFirstColourIndex + static_cast<int>(palette.size());
  }
  return converted;
}
