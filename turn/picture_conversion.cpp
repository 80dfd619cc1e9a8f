#include "picture_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <QImage>

#include "photo_scaling.h"
#include "picture_sampling.h"
#include "picture_turn.h"
#include "quantizer.h"

namespace {

// Index of the first colour of the picture's own; 0 and 1 are background.
constexpr int kFirstColourIndex = 2;
static_assert(kFirstColourIndex + kExactColours == 256, "the picture's colours fill the palette from there");
constexpr uint32_t kBackgroundColour = 0xFFFFFFFFu;

using Scaling = ConvertedPicture::Scaling;

// The picture's size with `longer` pixels on its longer side, keeping its
// aspect: the shorter side rounded, and at least 1.
QSize ScaledTo(QSize own, int longer) {
  const bool wide = own.width() >= own.height();
  const double shorter = wide ? own.height() : own.width();
  const int other = std::max(1, static_cast<int>(std::lround(shorter * longer / (wide ? own.width() : own.height()))));
  return wide ? QSize(longer, other) : QSize(other, longer);
}

// The largest size of `own`'s aspect, no larger than `own`, for which
// `fits` holds; 1 x 1 (or the aspect's least) when none does. The canvas the
// turn needs grows with the picture, though not strictly, so the search
// keeps a size known to fit and checks each one it takes.
QSize LargestFitting(QSize own, const std::function<bool(QSize)>& fits) {
  if (fits(own)) return own;
  int fitting = 1;
  QSize best = ScaledTo(own, 1);
  int tooLarge = std::max(own.width(), own.height());
  while (tooLarge - fitting > 1) {
    const int side = fitting + (tooLarge - fitting) / 2;
    const QSize size = ScaledTo(own, side);
    if (fits(size)) {
      fitting = side;
      best = size;
    } else {
      tooLarge = side;
    }
  }
  return best;
}

// What a picture is, for the limits its made canvas keeps to.
enum class Kind {
  kFewColours,  // shown in blocks
  kPhoto,       // shown at device pixels where TurnSize::shownCanvasLimit is set
  kEither,      // not known yet (a drawing, before it is drawn): both
};

// Whether the canvas made for a picture of `at` pixels keeps to `size`'s
// limits.
bool MadeCanvasFits(QSize at, const TurnSize& size, Kind kind) {
  const auto within = [](QSize made, int limit) { return made.width() <= limit && made.height() <= limit; };
  const bool shown = size.shownCanvasLimit > 0 && size.shownScale > 0;
  if (shown && kind != Kind::kFewColours &&
      !within(MadeCanvasSize((QSizeF(at) * size.shownScale).toSize()), size.shownCanvasLimit)) {
    return false;
  }
  const bool blocks = kind != Kind::kPhoto || !shown;
  return !blocks || size.canvasLimit <= 0 || within(MadeCanvasSize(at), size.canvasLimit);
}

// The picture's size on the turn and why it is scaled, when it is; on a
// given canvas, whether its turn passes the canvas's edges.
QSize Fit(QSize own, const TurnSize& size, const Picture* canvas, Kind kind, ConvertedPicture& converted) {
  own = own.expandedTo(QSize(1, 1));
  Scaling& scaling = converted.scaling;
  QSize drawn = own;
  if (size.longerSide > 0) {
    drawn = ScaledTo(own, size.longerSide);
    scaling = Scaling::kAsked;
    converted.asked = drawn;
  } else if (std::max(own.width(), own.height()) > kDefaultTurnSide) {
    drawn = ScaledTo(own, kDefaultTurnSide);
    scaling = Scaling::kDefault;
  }
  if (canvas != nullptr) {
    // Centred on the given canvas: a size asked for as it is, any other
    // scaled down until its turn stays on the canvas.
    const QSize room(canvas->Width(), canvas->Height());
    if (scaling == Scaling::kAsked) {
      converted.passesCanvas = !TurnStaysOn(drawn, room);
    } else {
      const QSize on = LargestFitting(drawn, [room](QSize at) { return TurnStaysOn(at, room); });
      if (on != drawn) scaling = Scaling::kGivenCanvas;
      drawn = on;
    }
  } else if (size.canvasLimit > 0 || size.shownCanvasLimit > 0) {
    const auto fits = [&size, kind](QSize at) { return MadeCanvasFits(at, size, kind); };
    if (!fits(drawn)) {
      drawn = LargestFitting(drawn, fits);
      scaling = Scaling::kCanvasLimit;
    }
  }
  if (drawn == own) scaling = Scaling::kNone;
  return drawn;
}

// The photo, at its size on the turn, in premultiplied 32 bits, as the
// filtered turn takes it.
std::unique_ptr<Picture> PhotoSource(const QImage& scaled) {
  const QSize drawn = scaled.size();
  const QImage premultiplied = scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  std::unique_ptr<Picture> source = Picture::Create(drawn.width(), drawn.height(), 32);
  if (source == nullptr || premultiplied.size() != drawn) throw std::bad_alloc();
  for (int y = 0; y < drawn.height(); ++y) {
    std::memcpy(source->Row(y), premultiplied.constScanLine(y), static_cast<size_t>(drawn.width()) * 4);
  }
  return source;
}

// The made canvas for a picture of `drawn` pixels: index 0 everywhere (its
// transparent background in files), `palette` from index 2.
std::unique_ptr<Picture> MadeCanvas(QSize drawn, const std::vector<uint32_t>& palette, int& colours) {
  const QSize side = MadeCanvasSize(drawn);
  std::unique_ptr<Picture> canvas = Picture::Create(side.width(), side.height(), 8);
  if (canvas == nullptr) throw std::bad_alloc();
  Picture::Palette& entries = canvas->Colors();
  entries[0] = entries[1] = kBackgroundColour;
  for (size_t n = 0; n < palette.size(); ++n) entries[kFirstColourIndex + n] = 0xFF000000u | palette[n];
  colours = kFirstColourIndex + static_cast<int>(palette.size());
  return canvas;
}

}  // namespace

QSize TurnDrawnSize(QSize given, const TurnSize& size, const Picture* canvas, ConvertedPicture::Scaling& scaling) {
  ConvertedPicture planned;
  const QSize drawn = Fit(given, size, canvas, Kind::kEither, planned);
  scaling = planned.scaling;
  return drawn;
}

ConvertedPicture ConvertForTurn(const QImage& image, const Picture* canvas, const TurnSize& size) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  ConvertedPicture converted;
  converted.photo = HasMoreColoursThan(argb, kExactColours);
  converted.drawn = Fit(argb.size(), size, canvas, converted.photo ? Kind::kPhoto : Kind::kFewColours, converted);
  const QSize drawn = converted.drawn;

  if (converted.photo) {
    // Scaled once, smoothly (photo_scaling.h), for the source and the palette.
    const QImage scaled = argb.size() == drawn ? argb : ScaledSmoothly(argb, drawn);
    converted.source = PhotoSource(scaled);
    if (canvas == nullptr) {
      // The palette of the GIF frames: from the pixels the photo is turned
      // with, those of alpha 128 or more.
      converted.canvas = MadeCanvas(drawn, PaletteFor(SampleForTurn(scaled, drawn), kExactColours), converted.colours);
    }
    return converted;
  }

  // The picture at its size on the turn, and each pixel's index.
  const std::vector<uint32_t> pixels = SampleForTurn(argb, drawn);
  std::vector<uint32_t> lent;
  if (canvas != nullptr) {
    lent.reserve(kExactColours);
    for (int n = kFirstColourIndex; n < 256; ++n) lent.push_back(canvas->Colors()[static_cast<size_t>(n)] & 0xFFFFFFu);
  }
  const IndexedColours indexed =
      IndexColours(pixels, canvas != nullptr ? &lent : nullptr, kFirstColourIndex, kExactColours);
  converted.source = Picture::Create(drawn.width(), drawn.height(), 8);
  if (converted.source == nullptr) throw std::bad_alloc();
  for (int y = 0; y < drawn.height(); ++y) {
    std::memcpy(converted.source->Row(y), indexed.indices.data() + static_cast<size_t>(y) * drawn.width(),
                static_cast<size_t>(drawn.width()));
  }
  if (canvas == nullptr) converted.canvas = MadeCanvas(drawn, indexed.palette, converted.colours);
  return converted;
}
