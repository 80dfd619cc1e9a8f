/*
 * Draws a frame by centring the source on the canvas, converting the asked angle and choosing the
 * turn by the source's depth. Both size functions rest on one canvas calculation, so a canvas made
 * for a picture also passes the check for it.
 */
#include "picture_turn.h"

#include <algorithm>

#include "exact_turn.h"
#include "picture.h"
#include "turn_angle.h"
#include "turn_placement.h"

namespace {

TurnAngle AngleOf(const FrameAngle& angle) {
  switch (angle.How()) {
    case FrameAngle::Kind::kPosition:
      return TurnAngle::OfSliderPosition(angle.SliderPosition());
    case FrameAngle::Kind::kFraction:
      return TurnAngle::OfTurn(angle.Numerator(), angle.Denominator());
    case FrameAngle::Kind::kDegrees:
      break;
  }
  // Degrees leave the switch to be converted here.
  return TurnAngle::OfDegrees(angle.AskedDegrees());
}

// Indices 0 and 1: a converted picture's background.
TurnBackground Background() {
  TurnBackground background;
  background.set(0);
  background.set(1);
  return background;
}

}  // namespace

QSize MadeCanvasSize(QSize picture) {
  // A side of 0, or -1 in an invalid QSize, counts as 1 pixel.
  const TurnCanvasSize made = CanvasForTurn(std::max(picture.width(), 1), std::max(picture.height(), 1));
  return QSize(made.width, made.height);
}

bool TurnStaysOn(QSize picture, QSize canvas) {
  const QSize made = MadeCanvasSize(picture);
  return made.width() <= canvas.width() && made.height() <= canvas.height();
}

PictureTurn::PictureTurn(const Picture& source) : source_(source) {}

bool PictureTurn::Draw(Picture& canvas, const FrameAngle& angle, TurnQuality quality, int threads) const {
  const TurnPlacement placement =
      TurnPlacement::Centred(source_.Width(), source_.Height(), canvas.Width(), canvas.Height());
  const TurnAngle turn = AngleOf(angle);
  if (source_.BitsPerPixel() == 8) {
    // Built on the first 8-bit draw and only read afterwards; C++ has one thread initialise it
    // while others wait.
    static const TurnBackground background = Background();
    return ExactTurn(source_, background, canvas, turn, placement);
  }
  return FilteredTurn(source_, canvas, turn, placement, quality, threads);
}
