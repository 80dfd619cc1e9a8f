#include "import_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include "frame_angle.h"
#include "load_turn.h"
#include "picture.h"
#include "picture_conversion.h"
#include "picture_read.h"
#include "picture_turn.h"
#include "turn_frames.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "import harness: %s\n", what);
  std::abort();
}

void Check(bool holds, const char* what) {
  if (!holds) Broken(what);
}

// Qt finds its image format plugins through the application object, and
// an SVG's text its fonts; as the export does, on the offscreen platform.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "fuzz_import";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  (void)application;
}

void CheckConverted(const ConvertedPicture& converted, bool made) {
  const Picture& source = *converted.source;
  // A picture is turned at most kDefaultTurnSide pixels on its longer side,
  // as it is, upright.
  Check(source.Width() == converted.drawn.width() && source.Height() == converted.drawn.height(),
        "a converted source is not the picture at its size on the turn");
  Check(source.Width() >= 1 && source.Height() >= 1 && std::max(source.Width(), source.Height()) <= kDefaultTurnSide,
        "a converted source is empty or larger than the default size");
  Check(source.BitsPerPixel() == (converted.photo ? 32 : 8), "a converted source is not of its turn's depth");
  Check((converted.canvas != nullptr) == made, "a canvas was made when one was given, or not made");
  if (made) {
    Check(QSize(converted.canvas->Width(), converted.canvas->Height()) == MadeCanvasSize(converted.drawn),
          "a made canvas is not the one the turn makes for the picture");
  }
  if (converted.photo) return;
  for (int32_t y = 0; y < source.Height(); ++y) {
    for (int32_t x = 0; x < source.Stride(); ++x) {
      const uint8_t v = source.Row(y)[x];
      Check(x < source.Width() || v == 0, "a converted source has something in its padding");
      Check(!made || v < converted.colours, "a converted source uses an index past its palette");
    }
  }
}

// A few frames, as the files draw them: in the canvas's indices, and a
// photo's in its colours too.
void DrawSome(const Picture& canvas, const ConvertedPicture& converted, bool given, bool dither) {
  TurnOrigin origin;
  origin.canvas = given ? TurnOrigin::Canvas::kGiven : TurnOrigin::Canvas::kMade;
  origin.turn = converted.photo ? TurnOrigin::Turn::kFiltered : TurnOrigin::Turn::kExact;
  origin.colours = given ? 256 : converted.colours;
  origin.dither = dither && converted.photo;
  TurnFrames frames(canvas, *converted.source, origin);
  const std::unique_ptr<Picture> colours = frames.NewColourFrame();
  for (const FrameAngle& angle : {FrameAngle::Position(1), FrameAngle::Position(100), FrameAngle::Degrees(-33.3)}) {
    Check(frames.Draw(angle), "a frame of a converted picture was not drawn");
    Check(!frames.InColours() || frames.DrawColours(angle, *colours), "a photo's frame in colours was not drawn");
  }
}

}  // namespace

bool RunImportInput(const uint8_t* data, std::size_t size) {
  EnsureApplication();
  // Small enough that a declared size can never make the fuzzer run out of memory.
  QImageReader::setAllocationLimit(128);
  const std::vector<uint8_t> bytes(data, data + size);
  QImage image;
  QSize given;
  if (const std::optional<TurnFailure> refused = DecodeShownImage(bytes, image, given)) {
    const QString reason = refused->reason.English();
    Check(!reason.isEmpty(), "a picture that cannot be read comes without a reason");
    Check(!reason.contains(QStringLiteral("std::")), "a reason speaks of C++");
    // What the readers said is no state of the program's: the same bytes
    // are refused again for the same reason.
    const std::optional<TurnFailure> again = DecodeShownImage(bytes, image, given);
    Check(again && again->kind == refused->kind && again->reason.English() == reason,
          "the same bytes, refused once, are taken or refused for another reason the second time");
    return false;
  }
  Check(!image.isNull() && given.isValid(), "a picture read has no pixels or no size");
  ConvertedPicture made = ConvertForTurn(image, nullptr);
  CheckConverted(made, true);
  DrawSome(*made.canvas, made, false, false);
  DrawSome(*made.canvas, made, false, true);
  // The made canvas lends its palette to a second conversion.
  const ConvertedPicture onCanvas = ConvertForTurn(image, made.canvas.get());
  CheckConverted(onCanvas, false);
  DrawSome(*made.canvas, onCanvas, true, true);
  // Scaled down and up (smoothly for a picture of many colours).
  for (const int side : {37, 300}) {
    const ConvertedPicture scaled = ConvertForTurn(image, nullptr, {side, 0});
    CheckConverted(scaled, true);
    DrawSome(*scaled.canvas, scaled, false, false);
  }
  return true;
}
