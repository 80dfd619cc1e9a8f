#include "load_turn.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <QImage>

#include "file_name.h"
#include "form_state.h"
#include "photo_scaling.h"
#include "picture_conversion.h"
#include "picture_read.h"
#include "picture_turn.h"
#include "turn_frames.h"

namespace {

using Kind = TurnFailure::Kind;

QString SizeText(int width, int height) { return QStringLiteral("%1x%2").arg(width).arg(height); }

// The load, step by step. `reading` is the absolute path of the file being
// read, for memory that runs out on the way.
class Loader {
 public:
  Loader(const TurnRequest& request, const std::function<double(QSize)>& shownScale, LoadedTurn& loaded)
      : request_(request), shownScale_(shownScale), loaded_(loaded) {}

  void Load() {
    if (!LoadCanvas()) return;
    if (request_.StoredSource()) {
      LoadStoredSource();
    } else {
      ConvertSource();
    }
  }

  const QString& Reading() const { return reading_; }

 private:
  TurnOrigin& Origin() { return loaded_.pictures.origin; }

  // Starts on the file `path`, as given: the one a failure from now on is about.
  void Begin(const QString& path) {
    reading_ = path;  // shared, no allocation: memory that runs out next still names the file
    reading_ = AbsoluteName(path);
    Origin().inputs << path;
  }

  bool Fail(TurnFailure failure) {
    failure.path = reading_;
    loaded_.failure = std::move(failure);
    return false;
  }

  bool LoadCanvas() {
    const QString file = request_.CanvasFile();
    if (file.isEmpty()) {
      Origin().canvas = TurnOrigin::Canvas::kMade;
      return true;
    }
    Begin(file);
    Origin().canvas = request_.ShippedCanvas() ? TurnOrigin::Canvas::kShipped : TurnOrigin::Canvas::kGiven;
    Origin().canvasPath = reading_;
    PictureRead canvas = ReadCanvas(file);
    if (!canvas.picture) return Fail(std::move(*canvas.failure));
    if (Origin().canvas == TurnOrigin::Canvas::kGiven && canvas.picture->BitsPerPixel() != 8) {
      // The remap's own words, as they are.
      return Fail(Refusal(Kind::kNotEightBit, Text::Verbatim(EightBitOnlyWords())));
    }
    loaded_.pictures.canvas = std::move(canvas.picture);
    return true;
  }

  void LoadStoredSource() {
    Begin(request_.SourceFile());
    Origin().sourcePath = reading_;
    PictureRead source = ReadStoredIndices(request_.SourceFile());
    if (!source.picture) {
      Fail(std::move(*source.failure));
      return;
    }
    // The tables have an entry for each of 256 byte columns and 256 rows;
    // an 8-bit picture's rows are its width padded to 4, so the width bounds
    // its stride as well.
    const Picture& picture = *source.picture;
    if (picture.Width() > kTableSize || picture.Height() > kTableSize) {
      Fail(Refusal(Kind::kTooLarge, Text(QT_TRANSLATE_NOOP("ruota",
                                                           "the picture is %1 pixels; the largest source this "
                                                           "program turns as stored is 256x256"))
                                        .Arg(SizeText(picture.Width(), picture.Height()))));
      return;
    }
    Origin().colours = ColoursDrawnFrom(picture);
    loaded_.pictures.source = std::move(source.picture);
  }

  void ConvertSource() {
    Begin(request_.source);
    Origin().sourcePath = reading_;
    QImage image;
    QSize given;
    // A given canvas lends its palette; otherwise one is made.
    std::unique_ptr<Picture>& canvas = loaded_.pictures.canvas;
    ShownOptions options;
    options.leastSide = request_.size.longerSide;
    // A drawing is drawn at the size it is turned at, and so is not scaled again.
    static_assert(kLargestTurnSide <= kLargestDrawnSide, "a drawing is drawn as large as it is turned");
    ConvertedPicture::Scaling drawingScaled = ConvertedPicture::Scaling::kNone;
    options.drawnSize = [&](QSize own) { return TurnDrawnSize(own, request_.size, canvas.get(), drawingScaled); };
    ShownFile about;
    if (std::optional<TurnFailure> failure = ReadShownImage(request_.source, image, given, options, about)) {
      Fail(std::move(*failure));
      return;
    }
    for (const Text& note : about.notes) {
      loaded_.notes.push_back(Text::Form("%1: %2").Arg(QuotedName(reading_)).Arg(note));
    }
    if (about.frames > 1) {
      const Text note = about.pages ? Text(QT_TRANSLATE_NOOP("ruota", "%1: the first of %2 pages is turned"))
                                    : Text(QT_TRANSLATE_NOOP("ruota", "%1: the first of %2 frames is turned"));
      loaded_.notes.push_back(note.Arg(QuotedName(reading_)).Arg(about.frames));
    }
    ConvertedPicture converted = ConvertForTurn(image, canvas.get(), request_.size);
    if (about.drawing) converted.scaling = drawingScaled;
    // Asked for, a dither that cannot act is said, not left silent: only a
    // photo's frames are dithered onto a palette.
    if (request_.dither && !converted.photo) {
      loaded_.notes.push_back(
          Text(QT_TRANSLATE_NOOP("ruota", "%1: not dithered: a picture of 254 colours or fewer never is"))
              .Arg(QuotedName(reading_)));
    }
    Note(converted, given);
    Origin().turn = converted.photo ? TurnOrigin::Turn::kFiltered : TurnOrigin::Turn::kExact;
    Origin().dither = request_.dither && converted.photo;
    loaded_.pictures.source = std::move(converted.source);
    if (canvas == nullptr) {
      canvas = std::move(converted.canvas);
      Origin().colours = converted.colours;
      if (converted.photo) TurnAtShownScale(image, converted.drawn);
    }
  }

  // A photo on a made canvas, for a window that shows that canvas at more
  // than one device pixel to a pixel (1.5 at a scale factor of 1.5): the
  // photo resampled smoothly from the file's own pixels at that many times
  // its size on the turn, rounded to whole pixels, on the canvas the turn
  // makes for that size. Memory that runs out here costs only the device
  // pixels: the turn at the canvas's own stands.
  void TurnAtShownScale(const QImage& image, QSize drawn) {
    TurnPictures& pictures = loaded_.pictures;
    const double scale = shownScale_ ? shownScale_(QSize(pictures.canvas->Width(), pictures.canvas->Height())) : 1.0;
    if (scale <= 1) return;
    try {
      const QSize shown = (QSizeF(drawn) * scale).toSize();
      const QImage premultiplied = ScaledSmoothly(image.convertToFormat(QImage::Format_ARGB32), shown)
                                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      std::unique_ptr<Picture> source = Picture::Create(shown.width(), shown.height(), 32);
      if (source == nullptr || premultiplied.size() != shown) return;
      for (int y = 0; y < shown.height(); ++y) {
        std::memcpy(source->Row(y), premultiplied.constScanLine(y), static_cast<size_t>(shown.width()) * 4);
      }
      pictures.shownCanvas = MadeCanvasSize(shown);
      pictures.shownSource = std::move(source);
    } catch (const std::bad_alloc&) {
      pictures.shownSource.reset();
      pictures.shownCanvas = QSize();
    }
  }

  // What the conversion did that the user did not ask for, or what a size
  // asked for does on a given canvas.
  void Note(const ConvertedPicture& converted, QSize given) {
    const QString file = QuotedName(reading_);
    const QString drawn = SizeText(converted.drawn.width(), converted.drawn.height());
    const QString from = SizeText(given.width(), given.height());
    if (converted.passesCanvas) {
      const Picture& canvas = *loaded_.pictures.canvas;
      loaded_.notes.push_back(
          Text(QT_TRANSLATE_NOOP("ruota", "%1: at %2, as asked, its turn passes the edges of the %3 canvas"))
              .Arg(file)
              .Arg(drawn)
              .Arg(SizeText(canvas.Width(), canvas.Height())));
    }
    if (converted.drawn == given) return;
    switch (converted.scaling) {
      case ConvertedPicture::Scaling::kNone:
      case ConvertedPicture::Scaling::kAsked:
        return;
      case ConvertedPicture::Scaling::kDefault:
        loaded_.notes.push_back(
            Text(QT_TRANSLATE_NOOP("ruota", "%1: scaled from %2 to %3, the default size (--size N for another)"))
                .Arg(file)
                .Arg(from)
                .Arg(drawn));
        return;
      case ConvertedPicture::Scaling::kGivenCanvas:
        loaded_.notes.push_back(Text(QT_TRANSLATE_NOOP("ruota", "%1: scaled from %2 to %3 to fit the canvas"))
                                    .Arg(file)
                                    .Arg(from)
                                    .Arg(drawn));
        return;
      case ConvertedPicture::Scaling::kCanvasLimit:
        // The size asked for is named where it is not the picture's own.
        if (converted.asked.isValid() && converted.asked != given) {
          loaded_.notes.push_back(
              Text(QT_TRANSLATE_NOOP("ruota", "%1: scaled from %2 (%3 asked) to %4 to fit the screen"))
                  .Arg(file)
                  .Arg(from)
                  .Arg(SizeText(converted.asked.width(), converted.asked.height()))
                  .Arg(drawn));
        } else {
          loaded_.notes.push_back(Text(QT_TRANSLATE_NOOP("ruota", "%1: scaled from %2 to %3 to fit the screen"))
                                      .Arg(file)
                                      .Arg(from)
                                      .Arg(drawn));
        }
        return;
    }
  }

  const TurnRequest& request_;
  const std::function<double(QSize)>& shownScale_;
  LoadedTurn& loaded_;
  QString reading_;
};

}  // namespace

LoadedTurn LoadTurn(const TurnRequest& request, const std::function<double(QSize canvas)>& shownScale) {
  LoadedTurn loaded;
  Loader loader(request, shownScale, loaded);
  try {
    loader.Load();
  } catch (const std::bad_alloc&) {
    loaded.pictures = TurnPictures{};
    loaded.failure = Refusal(Kind::kOutOfMemory, OutOfMemoryReason());
    loaded.failure->path = loader.Reading();
  }
  if (loaded.failure) loaded.pictures = TurnPictures{};
  return loaded;
}

int ColoursDrawnFrom(const Picture& source) {
  int highest = 1;
  for (int32_t y = 0; y < source.Height(); ++y) {
    const uint8_t* row = source.Row(y);
    highest = std::max<int>(highest, *std::max_element(row, row + source.Stride()));
  }
  return highest + 1;
}
