// The true turn (render/exact_turn.h, render/filtered_turn.h) against Qt's
// own turn of the same photo onto the same canvas at the same angles, side
// by side in one run, and the exact turn against the remap it replaces for
// a picture of one's own. Each iteration turns one whole turn, the 255
// slider positions, each onto a canvas cleared first; the `frame` counter
// is the time of one frame. Times are wall-clock.
//
//   taskset -c N ruota_true_turn_bench --benchmark_repetitions=10 [PHOTO]
//
// PHOTO defaults to the Plasma wallpaper Autumn (2560 x 1600; Debian:
// plasma-workspace-wallpapers), scaled smoothly to 1024 and 2048 pixels
// on its longer side. The rows:
//
// - filtered/N/moving, filtered/N/resting: FilteredTurn of the photo at N
//   pixels on the calling thread, onto the canvas CanvasForTurn makes.
// - filtered/N/qt_smooth: QPainter::drawImage of the same photo onto a
//   QImage of the same canvas (Format_ARGB32_Premultiplied), under a
//   QTransform turning it about its centre, SmoothPixmapTransform and
//   Antialiasing on: the peer to match. qt_fast: the same without either.
// - filtered/2048/moving/threads:T: the moving turn at 2048 over T threads
//   in bands (T the machine's cores): a drag step at 2048 device pixels.
// - exact/1024/8_bit, exact/1024/true_colour: ExactTurn of the 1024 x 1024
//   disc of bench_pictures.h (few colours, 0 and 1 its background; in true
//   colour through the canvas's palette), against remap/1024/8_bit and
//   remap/1024/true_colour, the wide remap (the peer, wide_remap_peer.h)
//   of the very same picture in the source FitWideTurn makes for it: the `pixel` counter is a frame's time
//   per pixel of the picture, 1024 x 1024 for all four.
//
// Qt's painter may hand bands of a large drawing to its thread pool; it is
// kept to the calling thread here, as the turn is with one thread.

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QTransform>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "angle_tables.h"
#include "bench_pictures.h"
#include "exact_turn.h"
#include "filtered_turn.h"
#include "form_state.h"
#include "message_box.h"
#include "offset_tables.h"
#include "picture.h"
#include "turn_angle.h"
#include "turn_geometry.h"
#include "turn_placement.h"
#include "wide_remap_peer.h"

// The remap of one's own pictures before the true turn, the peer.
using wide_peer::ComputeWideTables;
using wide_peer::WideRemap;
using wide_peer::WideRemapTrueColour;
using wide_peer::WideTables;

namespace {

constexpr int kPositions = 255;

double Minimum(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// The value that 90 in 100 of the repetitions do not pass: the least that
// is at least as large as 90% of them.
double NinetiethPercentile(const std::vector<double>& values) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  const size_t rank = (sorted.size() * 9 + 9) / 10;  // ceil(0.9 n)
  return sorted[std::max<size_t>(rank, 1) - 1];
}

void PerFrame(benchmark::State& bench, double pixels) {
  bench.counters["frame"] =
      benchmark::Counter(kPositions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (pixels > 0) {
    bench.counters["pixel"] = benchmark::Counter(
        kPositions * pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
}

// Every row clears its canvas the same way, Qt's too, so that the clear
// (the `clear` rows alone) weighs the same on both sides.
void Clear(uint8_t* bits, int64_t bytes) { std::memset(bits, 0, static_cast<size_t>(bytes)); }
void Clear(Picture& canvas) { Clear(canvas.Bits(), canvas.ByteCount()); }

std::unique_ptr<Picture> PictureOf(const QImage& image) {
  const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  auto picture = Picture::Create(premultiplied.width(), premultiplied.height(), 32);
  for (int y = 0; y < premultiplied.height(); ++y) {
    std::memcpy(picture->Row(y), premultiplied.constScanLine(y), static_cast<size_t>(premultiplied.width()) * 4);
  }
  return picture;
}

struct Photo {
  QImage image;  // premultiplied
  std::unique_ptr<Picture> picture;
  TurnCanvasSize canvas;
};

Photo PhotoAt(const QImage& photo, int longerSide) {
  Photo at;
  at.image = photo.scaled(longerSide, longerSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  at.picture = PictureOf(at.image);
  at.canvas = CanvasForTurn(at.image.width(), at.image.height());
  return at;
}

void Filtered(benchmark::State& bench, const Photo& photo, TurnQuality quality, int threads) {
  auto canvas = Picture::Create(photo.canvas.width, photo.canvas.height, 32);
  const TurnPlacement placement =
      TurnPlacement::Centred(photo.picture->Width(), photo.picture->Height(), canvas->Width(), canvas->Height());
  for (auto _ : bench) {
    for (int k = 1; k <= kPositions; ++k) {
      Clear(*canvas);
      FilteredTurn(*photo.picture, *canvas, TurnAngle::OfSliderPosition(k), placement, quality, threads);
      benchmark::ClobberMemory();
    }
  }
  PerFrame(bench, 0);
}

// The clear alone, as every row does it.
void ClearOnly(benchmark::State& bench, const Photo& photo) {
  auto canvas = Picture::Create(photo.canvas.width, photo.canvas.height, 32);
  for (auto _ : bench) {
    for (int k = 1; k <= kPositions; ++k) {
      Clear(*canvas);
      benchmark::ClobberMemory();
    }
  }
  PerFrame(bench, 0);
}

// One frame a repetition, for the spread of frame times: each repetition
// turns the next slider position once, onto a canvas cleared before the
// time starts (the same canvas for every repetition, so that its pages are
// in place).
void FilteredFrame(benchmark::State& bench, const Photo& photo, Picture& canvas, TurnQuality quality, int threads) {
  static int position = 0;
  position = position % kPositions + 1;
  const TurnPlacement placement =
      TurnPlacement::Centred(photo.picture->Width(), photo.picture->Height(), canvas.Width(), canvas.Height());
  const TurnAngle angle = TurnAngle::OfSliderPosition(position);
  Clear(canvas);
  for (auto _ : bench) {
    FilteredTurn(*photo.picture, canvas, angle, placement, quality, threads);
    benchmark::ClobberMemory();
  }
}

void QtTurn(benchmark::State& bench, const Photo& photo, bool smooth) {
  QImage canvas(photo.canvas.width, photo.canvas.height, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : bench) {
    for (int k = 1; k <= kPositions; ++k) {
      Clear(canvas.bits(), canvas.sizeInBytes());
      QPainter painter(&canvas);
      painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
      painter.setRenderHint(QPainter::Antialiasing, smooth);
      QTransform transform;
      transform.translate(canvas.width() / 2.0, canvas.height() / 2.0);
      transform.rotate(-360.0 * k / kPositions);  // anticlockwise on screen, as the turn
      transform.translate(-photo.image.width() / 2.0, -photo.image.height() / 2.0);
      painter.setTransform(transform);
      painter.drawImage(0, 0, photo.image);
      painter.end();
      benchmark::DoNotOptimize(canvas.constBits());
    }
  }
  PerFrame(bench, 0);
}

class SilentMessages : public MessageBox {
 public:
  void Show(std::string_view, MessageStyle) override {}
};

// The disc of bench_pictures.h, 1024 x 1024, cut from the source
// FitWideTurn makes for it, in 8 bits or through the palette in 32.
struct Disc {
  BenchPictures wide;                    // the remap's source and canvas
  std::unique_ptr<Picture> picture;      // the disc alone
  std::unique_ptr<Picture> canvas;       // the canvas CanvasForTurn makes for it
  std::unique_ptr<Picture> wideColours;  // the remap's source and canvas in 32 bits
  std::unique_ptr<Picture> wideCanvasColours;
  std::unique_ptr<Picture> colours;
  std::unique_ptr<Picture> canvasColours;
};

Disc MakeDisc(int32_t side) {
  Disc disc;
  disc.wide = MakeWidePictures(side);
  const Picture& source = *disc.wide.source;
  const int32_t margin = (source.Width() - side) / 2;
  disc.picture = Picture::Create(side, side, 8);
  for (int32_t y = 0; y < side; ++y) std::memcpy(disc.picture->Row(y), source.Row(y + margin) + margin, side);
  const TurnCanvasSize size = CanvasForTurn(side, side);
  disc.canvas = Picture::Create(size.width, size.height, 8);
  Picture::Palette colours = disc.wide.canvas->Colors();
  colours[0] = colours[1] = 0;
  const auto inColour = [&colours](const Picture& indexed) {
    auto picture = Picture::Create(indexed.Width(), indexed.Height(), 32);
    for (int32_t y = 0; y < indexed.Height(); ++y) {
      for (int32_t x = 0; x < indexed.Width(); ++x) {
        std::memcpy(picture->Row(y) + int64_t{x} * 4, &colours[indexed.Row(y)[x]], 4);
      }
    }
    return picture;
  };
  disc.wideColours = inColour(source);
  disc.wideCanvasColours = Picture::Create(disc.wide.canvas->Width(), disc.wide.canvas->Height(), 32);
  disc.colours = inColour(*disc.picture);
  disc.canvasColours = Picture::Create(size.width, size.height, 32);
  return disc;
}

void Exact(benchmark::State& bench, const Disc& disc, bool trueColour) {
  Picture& canvas = trueColour ? *disc.canvasColours : *disc.canvas;
  const TurnPlacement placement =
      TurnPlacement::Centred(disc.picture->Width(), disc.picture->Height(), canvas.Width(), canvas.Height());
  TurnBackground background;
  background.set(0).set(1);
  for (auto _ : bench) {
    for (int k = 1; k <= kPositions; ++k) {
      Clear(canvas);
      const TurnAngle angle = TurnAngle::OfSliderPosition(k);
      if (trueColour) {
        ExactTurn(*disc.colours, canvas, angle, placement);
      } else {
        ExactTurn(*disc.picture, background, canvas, angle, placement);
      }
      benchmark::ClobberMemory();
    }
  }
  PerFrame(bench, static_cast<double>(disc.picture->Width()) * disc.picture->Height());
}

// The remap clears its canvas itself.
void Remap(benchmark::State& bench, const Disc& disc, bool trueColour) {
  auto angles = std::make_unique<FormState>();
  FillAngleTables(*angles);
  const Picture& source = trueColour ? *disc.wideColours : *disc.wide.source;
  const Picture& canvas = trueColour ? *disc.wideCanvasColours : *disc.wide.canvas;
  WideTables tables;
  tables.SizeFor(source.Width(), source.Height(), trueColour ? source.Width() : source.Stride());
  SilentMessages messages;
  for (auto _ : bench) {
    for (int k = 1; k <= kPositions; ++k) {
      ComputeWideTables(tables, *angles, static_cast<int16_t>(k));
      if (trueColour) {
        WideRemapTrueColour(tables, canvas.Handle(), source.Handle());
      } else {
        WideRemap(tables, canvas.Handle(), source.Handle(), messages);
      }
      benchmark::ClobberMemory();
    }
  }
  PerFrame(bench, static_cast<double>(disc.picture->Width()) * disc.picture->Height());
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  const std::string path =
      argc > 1 ? argv[1] : std::string("/usr/share/wallpapers/Autumn/contents/images/2560x1600.jpg");
  const QImage photo(QString::fromStdString(path));
  if (photo.isNull()) {
    std::fprintf(stderr, "ruota_true_turn_bench: cannot read %s (Debian: plasma-workspace-wallpapers)\n", path.c_str());
    return 1;
  }
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  static const Photo at1024 = PhotoAt(photo, 1024);
  static const Photo at2048 = PhotoAt(photo, 2048);
  static const Disc disc = MakeDisc(1024);
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const auto add = [](const std::string& name, auto run) {
    benchmark::RegisterBenchmark(name.c_str(), run)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->ComputeStatistics("min", Minimum);
  };
  for (const Photo* at : {&at1024, &at2048}) {
    const std::string size = "filtered/" + std::to_string(std::max(at->image.width(), at->image.height()));
    add(size + "/moving", [at](benchmark::State& b) { Filtered(b, *at, TurnQuality::kMoving, 1); });
    add(size + "/resting", [at](benchmark::State& b) { Filtered(b, *at, TurnQuality::kResting, 1); });
    add(size + "/qt_smooth", [at](benchmark::State& b) { QtTurn(b, *at, true); });
    add(size + "/qt_fast", [at](benchmark::State& b) { QtTurn(b, *at, false); });
    add(size + "/clear", [at](benchmark::State& b) { ClearOnly(b, *at); });
  }
  for (const int threads : {8, cores}) {
    add("filtered/2048/moving/threads:" + std::to_string(threads),
        [threads](benchmark::State& b) { Filtered(b, at2048, TurnQuality::kMoving, threads); });
  }
  add("filtered/2048/resting/threads:" + std::to_string(cores),
      [cores](benchmark::State& b) { Filtered(b, at2048, TurnQuality::kResting, cores); });
  // A frame a repetition: the spread of a drag's frames, the 90th
  // percentile among them.
  static const auto frameCanvas = Picture::Create(at2048.canvas.width, at2048.canvas.height, 32);
  for (const int threads : {1, 8, cores}) {
    benchmark::RegisterBenchmark(
        ("frame/2048/moving/threads:" + std::to_string(threads)).c_str(),
        [threads](benchmark::State& b) { FilteredFrame(b, at2048, *frameCanvas, TurnQuality::kMoving, threads); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(2 * kPositions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", Minimum)
        ->ComputeStatistics("p90", NinetiethPercentile);
  }
  add("exact/1024/8_bit", [](benchmark::State& b) { Exact(b, disc, false); });
  add("remap/1024/8_bit", [](benchmark::State& b) { Remap(b, disc, false); });
  add("exact/1024/true_colour", [](benchmark::State& b) { Exact(b, disc, true); });
  add("remap/1024/true_colour", [](benchmark::State& b) { Remap(b, disc, true); });
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
