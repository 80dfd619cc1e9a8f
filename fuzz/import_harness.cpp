#include "import_harness.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include "angle_tables.h"
#include "form_state.h"
#include "message_box.h"
#include "offset_tables.h"
#include "picture.h"
#include "picture_conversion.h"
#include "picture_read.h"
#include "remap.h"
#include "turn_geometry.h"
#include "wide_tables.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "import harness: %s\n", what);
  std::abort();
}

void Check(bool holds, const char* what) {
  if (!holds) Broken(what);
}

class RefusalIsAFault : public MessageBox {
 public:
  void Show(std::string_view, MessageStyle) override { Broken("the remap refused a converted picture's canvas"); }
};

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
  // A picture is turned at most kDefaultTurnSide pixels on its longer side.
  static const int largest = FitWideTurn(kDefaultTurnSide, kDefaultTurnSide).sourceSide;
  Check(source.Width() == source.Height() && source.Width() >= 1 && source.Width() <= largest,
        "a converted source is not a square of the largest default size or less");
  Check(converted.drawn.width() <= source.Width() && converted.drawn.height() <= source.Height(),
        "the drawn picture does not fit its source");
  Check((converted.canvas != nullptr) == made, "a canvas was made when one was given, or not made");
  for (int32_t y = 0; y < source.Height(); ++y) {
    for (int32_t x = 0; x < source.Stride(); ++x) {
      const uint8_t v = source.Row(y)[x];
      Check(x < source.Width() || v == 0, "a converted source has something in its padding");
      Check(!made || v < converted.colours, "a converted source uses an index past its palette");
    }
  }
}

// By the wide turn, as a converted source is turned.
void DrawSome(Picture& canvas, const Picture& source) {
  FormState angles;
  FillAngleTables(angles);
  WideTables tables;
  tables.SizeFor(source.Width(), source.Height(), source.Stride());
  RefusalIsAFault box;
  for (const int16_t position : {int16_t{1}, int16_t{100}, int16_t{200}}) {
    ComputeWideTables(tables, angles, position);
    WideRemap(tables, canvas.Handle(), source.Handle(), box);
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
  DrawSome(*made.canvas, *made.source);
  // The made canvas lends its palette to a second conversion.
  const ConvertedPicture onCanvas = ConvertForTurn(image, made.canvas.get());
  CheckConverted(onCanvas, false);
  DrawSome(*made.canvas, *onCanvas.source);
  // Dithered, scaled down and up (smoothly for a picture of many colours):
  // the background is where it was undithered.
  for (const int side : {0, 37, 300}) {
    const TurnSize at{side, 0};
    const ConvertedPicture plain = side == 0 ? ConvertedPicture{} : ConvertForTurn(image, nullptr, at);
    const ConvertedPicture& undithered = side == 0 ? made : plain;
    const ConvertedPicture dithered = ConvertForTurn(image, nullptr, at, ColourDither::kFloydSteinberg);
    CheckConverted(dithered, true);
    const Picture& a = *undithered.source;
    const Picture& b = *dithered.source;
    Check(a.ByteCount() == b.ByteCount(), "a dithered source is not the size of the undithered one");
    for (int64_t n = 0; n < a.ByteCount(); ++n) {
      Check((a.Bits()[n] == 0) == (b.Bits()[n] == 0), "dithering moved the picture's outline");
    }
    DrawSome(*dithered.canvas, *dithered.source);
  }
  // On the given canvas at the size it chooses (a size asked for there may
  // leave the source only the picture's middle).
  const ConvertedPicture ditheredOnCanvas = ConvertForTurn(image, made.canvas.get(), {}, ColourDither::kFloydSteinberg);
  CheckConverted(ditheredOnCanvas, false);
  DrawSome(*made.canvas, *ditheredOnCanvas.source);
  return true;
}
