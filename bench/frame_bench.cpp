// What one frame costs: the tables, the remap, the repaint, each measured
// over a whole turn (the 255 angle indices of the slider) and reported per
// frame, next to the plain reference remap and Qt's own turn of the same
// picture in the same run.
//
//   build/<dir>/bench/ruota_frame_bench --benchmark_repetitions=10
//
// Each iteration draws all 255 frames; the `frame` counter is the mean time
// of one frame of that turn. With repetitions, the `_median` and `_min` rows
// are the ones to compare.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "angle_tables.h"
#include "bench_pictures.h"
#include "form_state.h"
#include "offset_tables.h"
#include "reference_remap.h"
#include "remap.h"

namespace {

constexpr int kFirstAngle = 1;
constexpr int kLastAngle = 255;
constexpr int kFramesPerTurn = kLastAngle - kFirstAngle + 1;

class SilentMessages : public MessageBox {
 public:
  void Show(std::string_view, int) override { ++shown; }
  int shown = 0;
};

// Everything a frame needs, made once per benchmark, outside the timing.
struct Scene {
  explicit Scene(const BenchCase& which) : pictures(MakeBenchPictures(which)) {
    FillAngleTables(state);
    width = static_cast<float>(pictures.source->Width());
    height = static_cast<float>(pictures.source->Height());
  }

  void Tables(int angle) { ComputeOffsetTables(state, width, height, static_cast<int16_t>(angle)); }

  void Remap() { DoImagePro(state, pictures.canvas->Handle(), pictures.source->Handle(), messages); }

  void Reference() {
    Picture& canvas = *pictures.canvas;
    const Picture& source = *pictures.source;
    ReferenceRemap(state, canvas.Bits(), canvas.Stride(), canvas.Height(), source.Bits(), source.Stride(),
                   source.Height());
  }

  BenchPictures pictures;
  FormState state;
  SilentMessages messages;
  float width = 0;
  float height = 0;
};

QList<QRgb> ColourTable(const Picture::Palette& palette) { return QList<QRgb>(palette.begin(), palette.end()); }

// The canvas as the picture box shows it: an 8-bit image over the picture's
// own memory, painted through the palette into a backing store the size of
// the window. The window's inner area is the canvas plus 24 x 65 pixels of
// margin and controls (224 x 265 for the 200 x 200 canvas), the picture box
// sits at (8, 4).
struct Screen {
  explicit Screen(Picture& canvas)
      : image(canvas.Bits(), canvas.Width(), canvas.Height(), canvas.Stride(), QImage::Format_Indexed8),
        backing(canvas.Width() + 24, canvas.Height() + 65, QImage::Format_ARGB32_Premultiplied) {
    image.setColorTable(ColourTable(canvas.Colors()));
    backing.fill(Qt::lightGray);
  }

  void Repaint() {
    QPainter painter(&backing);
    painter.drawImage(QPoint(8, 4), image);
  }

  QImage image;
  QImage backing;
};

void ReportPerFrame(benchmark::State& bench) {
  bench.counters["frame"] =
      benchmark::Counter(kFramesPerTurn, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void TablesAlone(benchmark::State& bench, const BenchCase& which) {
  Scene scene(which);
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      scene.Tables(angle);
      benchmark::DoNotOptimize(scene.state);
    }
  }
  ReportPerFrame(bench);
}

void TurningCore(benchmark::State& bench, const BenchCase& which) {
  Scene scene(which);
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      scene.Tables(angle);
      scene.Remap();
      benchmark::ClobberMemory();
    }
  }
  ReportPerFrame(bench);
}

void ReferenceCore(benchmark::State& bench, const BenchCase& which) {
  Scene scene(which);
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      scene.Tables(angle);
      scene.Reference();
      benchmark::ClobberMemory();
    }
  }
  ReportPerFrame(bench);
}

// The general-purpose peer: Qt's own turn of the same 8-bit picture, nearest
// pixel, one new image per frame as that call makes it.
void QtTransform(benchmark::State& bench, const BenchCase& which) {
  Scene scene(which);
  Picture& source = *scene.pictures.source;
  QImage image(source.Bits(), source.Width(), source.Height(), source.Stride(), QImage::Format_Indexed8);
  image.setColorTable(ColourTable(scene.pictures.canvas->Colors()));
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      const QImage turned = image.transformed(QTransform().rotate(angle * 360.0 / 255.0), Qt::FastTransformation);
      benchmark::DoNotOptimize(turned.constBits());
    }
  }
  ReportPerFrame(bench);
}

void RepaintAlone(benchmark::State& bench, const BenchCase& which) {
  Scene scene(which);
  scene.Tables(64);
  scene.Remap();
  Screen screen(*scene.pictures.canvas);
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      screen.Repaint();
      benchmark::DoNotOptimize(screen.backing.constBits());
    }
  }
  ReportPerFrame(bench);
}

void WholeStep(benchmark::State& bench, const BenchCase& which) {
  Scene scene(which);
  Screen screen(*scene.pictures.canvas);
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      scene.Tables(angle);
      scene.Remap();
      screen.Repaint();
      benchmark::DoNotOptimize(screen.backing.constBits());
    }
  }
  ReportPerFrame(bench);
}

double Minimum(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void RegisterAll() {
  using Row = void (*)(benchmark::State&, const BenchCase&);
  const std::vector<std::pair<std::string, Row>> rows = {
      {"1_tables", TablesAlone},          {"2_core", TurningCore},   {"3_reference", ReferenceCore},
      {"4_qt_transformed", QtTransform}, {"5_repaint", RepaintAlone}, {"6_whole_step", WholeStep},
  };
  for (const BenchCase& which : BenchCases()) {
    for (const auto& [name, row] : rows) {
      benchmark::RegisterBenchmark((which.name + "/" + name).c_str(),
                                   [row = row, &which](benchmark::State& bench) { row(bench, which); })
          ->Unit(benchmark::kMicrosecond)
          ->ComputeStatistics("min", Minimum);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Painting needs a GUI application; no display is needed or used.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
