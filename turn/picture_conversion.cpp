#include "picture_conversion.h"

#include <algorithm>
#include <vector>

#include <QImage>

#include "colour_indices.h"
#include "picture_sampling.h"
#include "turn_geometry.h"

namespace {

// Index of the first colour of the picture's own; 0 and 1 are background.
constexpr int kFirstColourIndex = 2;
constexpr int kColourIndices = 256 - kFirstColourIndex;
constexpr uint32_t kBackgroundColour = 0xFFFFFFFFu;

using Scaling = ConvertedPicture::Scaling;

// The picture's size on the turn, its source and canvas, and why it is
// scaled, when it is; on a given canvas, where its turn lies there.
TurnGeometry Fit(int width, int height, const TurnSize& size, const Picture* canvas, ConvertedPicture& converted) {
  Scaling& scaling = converted.scaling;
  TurnGeometry fit;
  if (size.longerSide > 0) {
    fit = FitWideTurnAt(width, height, size.longerSide);
    scaling = Scaling::kAsked;
    converted.asked = QSize(fit.width, fit.height);
  } else if (std::max(width, height) > kDefaultTurnSide) {
    fit = FitWideTurnAt(width, height, kDefaultTurnSide);
    scaling = Scaling::kDefault;
  } else {
    fit = FitWideTurn(width, height);
  }
  if (canvas != nullptr) {
    // Centred on the given canvas: a size asked for as it is, any other
    // scaled down until its turn stays on the canvas.
    const int canvasWidth = canvas->Width();
    const int canvasHeight = canvas->Height();
    if (scaling == Scaling::kAsked) {
      fit = WideTurnOnCanvas(fit.width, fit.height, canvasWidth, canvasHeight);
      converted.passesCanvas = !TurnFitsCanvas(fit, canvasWidth, canvasHeight);
    } else {
      const TurnGeometry on = FitWideTurnOnCanvas(fit.width, fit.height, canvasWidth, canvasHeight);
      if (on.width != fit.width || on.height != fit.height) scaling = Scaling::kGivenCanvas;
      fit = on;
    }
  } else if (size.canvasLimit > 0 && fit.canvasSide > size.canvasLimit) {
    fit = FitWideTurnWithin(fit.width, fit.height, size.canvasLimit);
    scaling = Scaling::kCanvasLimit;
  }
  if (fit.width == width && fit.height == height) scaling = Scaling::kNone;
  return fit;
}

}  // namespace

QSize TurnDrawnSize(QSize given, const TurnSize& size, const Picture* canvas, ConvertedPicture::Scaling& scaling) {
  ConvertedPicture planned;
  const TurnGeometry fit = Fit(given.width(), given.height(), size, canvas, planned);
  scaling = planned.scaling;
  return QSize(fit.width, fit.height);
}

ConvertedPicture ConvertForTurn(const QImage& image, const Picture* canvas, const TurnSize& size, ColourDither dither) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  ConvertedPicture converted;
  const TurnGeometry fit = Fit(argb.width(), argb.height(), size, canvas, converted);
  converted.drawn = QSize(fit.width, fit.height);
  converted.held = converted.drawn.boundedTo(QSize(fit.sourceSide, fit.sourceSide));

  // The picture at its size on the turn, and each pixel's index.
  const std::vector<uint32_t> pixels = SampleForTurn(argb, converted.drawn);
  std::vector<uint32_t> lent;
  if (canvas != nullptr) {
    lent.reserve(kColourIndices);
    for (int n = kFirstColourIndex; n < 256; ++n) lent.push_back(canvas->Colors()[static_cast<size_t>(n)] & 0xFFFFFFu);
  }
  const IndexedColours indexed =
      IndexColours(pixels, fit.width, canvas != nullptr ? &lent : nullptr, dither == ColourDither::kFloydSteinberg,
                   kFirstColourIndex, kColourIndices);
  const std::vector<uint32_t>& palette = indexed.palette;
  converted.dithered = indexed.dithered;

  // Padded, centred, into the square source and mirrored through its
  // anti-diagonal: picture pixel (x, y) at square (x + left, y + top) goes
  // to source column L - (y + top), row L - (x + left). A picture larger
  // than the source (at a size asked for, on a given canvas) has its middle
  // there: left or top is then negative, and the pixels outside are left out.
  const int side = fit.sourceSide;
  const int last = side - 1;
  const int left = (side - fit.width) / 2;
  const int top = (side - fit.height) / 2;
  converted.source = Picture::Create(side, side, 8);
  for (int y = std::max(0, -top); y < std::min(fit.height, side - top); ++y) {
    for (int x = std::max(0, -left); x < std::min(fit.width, side - left); ++x) {
      const uint8_t index =
          indexed.indices[static_cast<size_t>(y) * static_cast<size_t>(fit.width) + static_cast<size_t>(x)];
      if (index == 0) continue;
      converted.source->Row(last - (x + left))[last - (y + top)] = index;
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
