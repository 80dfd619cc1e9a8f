// What one frame costs: the tables, the remap, the repaint, each measured
// over a whole turn (the 255 angle indices of the slider) and reported per
// frame, next to the plain reference remap and Qt's own turn of the same
// picture in the same run.
//
//   build/<dir>/bench/ruota_frame_bench --benchmark_repetitions=10
//
// Each iteration draws all 255 frames; the `frame` counter is the mean time
// of one frame of that turn. With repetitions, the `_median` and `_min` rows
// are the ones to compare. Times are wall-clock: Qt's transform and its
// painter hand parts of their work to helper threads, which the CPU time of
// the calling thread would leave out.
//
// The rows under wide/ measure the wide turn (ComputeWideTables and
// WideRemap, the peer kept in wide_remap_peer.h), with a `pixel` counter,
// the time of a frame per source pixel:
//
// - wide/256_into_384/16_bit and wide/256_into_384/wide: the 256-entry
//   tables and remap (row 2), then the wide ones, on the same pictures.
// - wide/made_N: a disc picture of N x N pixels in the source FitWideTurn
//   makes for it, on the canvas it makes, for N = 256, 1024 and 2048: a
//   picture of one's own at its own size. Their `pixel` figures compare the
//   walk across a large canvas with the walk across a small one.
// - wide/made_2048_on_3072: the same source on a canvas whose rows take
//   3 x 2^10 bytes, so that the canvas lines a column turned on its side
//   goes down share a few cache sets: what FitWideTurn's odd words are for.
// - wide/made_1024/one_walk and wide/made_2048/one_walk: the same turns in
//   one walk over the whole canvas, where the wide remap would walk it
//   band by band of rows: what the bands save.
// - wide/made_1024/repaint and wide/made_1024/whole_step: the real picture
//   box painting the 1024-pixel picture's canvas into a backing store of
//   the window's size, alone and after the wide tables and remap: a step
//   of a drag at that size (row 6 for the wide turn).
// - wide/made_N/true_colour: the same turn of the same picture in true
//   colour (WideRemapTrueColour): the source through the canvas's palette
//   into 32-bit pixels, on a 32-bit canvas of the same size; its `pixel`
//   figure against the 8-bit row's is what the four-byte pixels cost.
// - wide/made_N/true_colour/repaint and .../whole_step: the picture box
//   painting the 32-bit canvas as it is, alone and after the turn.
//
//   build/<dir>/bench/ruota_frame_bench --benchmark_filter=wide/

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "angle_tables.h"
#include "bench_pictures.h"
#include "form_state.h"
#include "offset_tables.h"
#include "picture_box.h"
#include "reference_remap.h"
#include "remap.h"
#include "wide_remap_peer.h"

// The remap of one's own pictures before the true turn, the peer.
using wide_peer::CanvasBands;
using wide_peer::ComputeWideTables;
using wide_peer::kCanvasBands;
using wide_peer::WideRemap;
using wide_peer::WideRemapTrueColour;
using wide_peer::WideTables;

namespace {

constexpr int kFirstAngle = 1;
constexpr int kLastAngle = 255;
constexpr int kFramesPerTurn = kLastAngle - kFirstAngle + 1;

class SilentMessages : public MessageBox {
 public:
  void Show(std::string_view, MessageStyle) override { ++shown; }
  int shown = 0;
};

// Everything a frame needs, made once per benchmark, outside the timing.
// The canvas lives in a real picture box, as in the window.
struct Scene {
  explicit Scene(const BenchCase& which) {
    BenchPictures made = MakeBenchPictures(which);
    source = std::move(made.source);
    box.SetPicture(std::move(made.canvas));
    FillAngleTables(state);
    width = static_cast<float>(source->Width());
    height = static_cast<float>(source->Height());
  }

  Picture& Canvas() { return *box.GetPicture(); }

  void Tables(int angle) { ComputeOffsetTables(state, width, height, static_cast<int16_t>(angle)); }

  void Remap() { RemapFrame(state, box.PictureHandle(), source->Handle(), messages); }

  void Reference() {
    Picture& canvas = Canvas();
    ReferenceRemap(state, canvas.Bits(), canvas.Stride(), canvas.Height(), source->Bits(), source->Stride(),
                   source->Height());
  }

  std::unique_ptr<Picture> source;
  PictureBox box;
  FormState state;
  SilentMessages messages;
  float width = 0;
  float height = 0;
};

QList<QRgb> ColourTable(const Picture::Palette& palette) { return QList<QRgb>(palette.begin(), palette.end()); }

// The repaint: the picture box paints the canvas through its palette into a
// backing store the size of the window, as the window's repaint does. The
// window's inner area is the canvas plus 24 x 65 pixels of margin and
// controls (224 x 265 for the 200 x 200 canvas); the box sits at (8, 4).
struct Screen {
  explicit Screen(Scene& scene)
      : box(scene.box),
        backing(scene.Canvas().Width() + 24, scene.Canvas().Height() + 65, QImage::Format_ARGB32_Premultiplied) {
    backing.fill(Qt::lightGray);
  }

  void Repaint() { box.render(&backing, QPoint(8, 4)); }

  PictureBox& box;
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
  Picture& source = *scene.source;
  QImage image(source.Bits(), source.Width(), source.Height(), source.Stride(), QImage::Format_Indexed8);
  image.setColorTable(ColourTable(scene.Canvas().Colors()));
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      const QImage turned = image.transformed(QTransform().rotate(angle * 360.0 / 255.0), Qt::FastTransformation);
      benchmark::DoNotOptimize(turned.constBits());
    }
  }
  ReportPerFrame(bench);
}

// What the picture box's paint does at its heart, without the widget's own
// paint machinery: the 8-bit canvas drawn through its palette.
void PaletteDraw(benchmark::State& bench, const BenchCase& which) {
  Scene scene(which);
  scene.Tables(64);
  scene.Remap();
  Picture& canvas = scene.Canvas();
  QImage image(canvas.Bits(), canvas.Width(), canvas.Height(), canvas.Stride(), QImage::Format_Indexed8);
  image.setColorTable(ColourTable(canvas.Colors()));
  Screen screen(scene);
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      QPainter painter(&screen.backing);
      painter.drawImage(QPoint(8, 4), image);
    }
    benchmark::DoNotOptimize(screen.backing.constBits());
  }
  ReportPerFrame(bench);
}

void RepaintAlone(benchmark::State& bench, const BenchCase& which) {
  Scene scene(which);
  scene.Tables(64);
  scene.Remap();
  Screen screen(scene);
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
  Screen screen(scene);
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

void ReportPerPixel(benchmark::State& bench, const Picture& source) {
  ReportPerFrame(bench);
  const double pixels = static_cast<double>(source.Width()) * source.Height();
  bench.counters["pixel"] = benchmark::Counter(
      kFramesPerTurn * pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The 256-entry tables and remap over a whole turn, as row 2 measures them.
void Tables256(benchmark::State& bench, const BenchPictures& pictures) {
  auto state = std::make_unique<FormState>();
  FillAngleTables(*state);
  SilentMessages messages;
  const auto width = static_cast<float>(pictures.source->Width());
  const auto height = static_cast<float>(pictures.source->Height());
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      ComputeOffsetTables(*state, width, height, static_cast<int16_t>(angle));
      RemapFrame(*state, pictures.canvas->Handle(), pictures.source->Handle(), messages);
      benchmark::ClobberMemory();
    }
  }
  ReportPerPixel(bench, *pictures.source);
}

void WideTurnIn(benchmark::State& bench, const BenchPictures& pictures, CanvasBands bands) {
  auto angles = std::make_unique<FormState>();
  FillAngleTables(*angles);
  WideTables tables;
  tables.SizeFor(pictures.source->Width(), pictures.source->Height(), pictures.source->Stride());
  SilentMessages messages;
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      ComputeWideTables(tables, *angles, static_cast<int16_t>(angle));
      WideRemap(tables, pictures.canvas->Handle(), pictures.source->Handle(), messages, bands);
      benchmark::ClobberMemory();
    }
  }
  ReportPerPixel(bench, *pictures.source);
}

void WideTurn(benchmark::State& bench, const BenchPictures& pictures) { WideTurnIn(bench, pictures, kCanvasBands); }

// The same in one walk over the whole canvas, however large.
void WideTurnInOneWalk(benchmark::State& bench, const BenchPictures& pictures) {
  WideTurnIn(bench, pictures, {std::numeric_limits<int64_t>::max(), 0});
}

// The repaint of a wide turn's canvas by the real picture box, into a
// backing store of the window's size, after the frame's tables and remap
// when `draw`.
void WideRepaint(benchmark::State& bench, const BenchPictures& pictures, bool draw) {
  auto angles = std::make_unique<FormState>();
  FillAngleTables(*angles);
  WideTables tables;
  tables.SizeFor(pictures.source->Width(), pictures.source->Height(), pictures.source->Stride());
  SilentMessages messages;
  PictureBox box;
  box.SetPicture(pictures.canvas->Copy());
  const uint32_t canvas = box.PictureHandle();
  QImage backing(box.width() + 20, box.height() + 61, QImage::Format_ARGB32_Premultiplied);
  backing.fill(Qt::lightGray);
  ComputeWideTables(tables, *angles, 64);
  WideRemap(tables, canvas, pictures.source->Handle(), messages);
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      if (draw) {
        ComputeWideTables(tables, *angles, static_cast<int16_t>(angle));
        WideRemap(tables, canvas, pictures.source->Handle(), messages);
      }
      box.render(&backing, QPoint(8, 4));
      benchmark::DoNotOptimize(backing.constBits());
    }
  }
  ReportPerPixel(bench, *pictures.source);
}

void WideRepaintAlone(benchmark::State& bench, const BenchPictures& pictures) { WideRepaint(bench, pictures, false); }
void WideWholeStep(benchmark::State& bench, const BenchPictures& pictures) { WideRepaint(bench, pictures, true); }

// The wide pictures in true colour: every source pixel the canvas's colour
// of its index, indices 0 and 1 (the background) transparent, and a 32-bit
// canvas of the same size.
BenchPictures TrueColourOf(const BenchPictures& indexed) {
  const Picture& source = *indexed.source;
  Picture::Palette colours = indexed.canvas->Colors();
  colours[0] = colours[1] = 0;
  BenchPictures pictures;
  pictures.source = Picture::Create(source.Width(), source.Height(), 32);
  pictures.canvas = Picture::Create(indexed.canvas->Width(), indexed.canvas->Height(), 32);
  for (int32_t y = 0; y < source.Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pictures.source->Row(y));
    for (int32_t x = 0; x < source.Width(); ++x) row[x] = colours[source.Row(y)[x]];
  }
  return pictures;
}

void TrueColourTurnIn(benchmark::State& bench, const BenchPictures& pictures, CanvasBands bands) {
  auto angles = std::make_unique<FormState>();
  FillAngleTables(*angles);
  WideTables tables;
  tables.SizeFor(pictures.source->Width(), pictures.source->Height(), pictures.source->Width());
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      ComputeWideTables(tables, *angles, static_cast<int16_t>(angle));
      WideRemapTrueColour(tables, pictures.canvas->Handle(), pictures.source->Handle(), bands);
      benchmark::ClobberMemory();
    }
  }
  ReportPerPixel(bench, *pictures.source);
}

void TrueColourTurn(benchmark::State& bench, const BenchPictures& pictures) {
  TrueColourTurnIn(bench, pictures, kCanvasBands);
}

// In bands of 256 canvas rows whatever the source's rows.
void TrueColourTurnInBands(benchmark::State& bench, const BenchPictures& pictures) {
  TrueColourTurnIn(bench, pictures, {0, kCanvasBands.rows});
}

// The repaint of the true-colour canvas by the real picture box, after the
// frame's turn when `draw`.
void TrueColourRepaint(benchmark::State& bench, const BenchPictures& pictures, bool draw) {
  auto angles = std::make_unique<FormState>();
  FillAngleTables(*angles);
  WideTables tables;
  tables.SizeFor(pictures.source->Width(), pictures.source->Height(), pictures.source->Width());
  PictureBox box;
  box.SetPicture(pictures.canvas->Copy());
  const uint32_t canvas = box.PictureHandle();
  QImage backing(box.width() + 20, box.height() + 61, QImage::Format_ARGB32_Premultiplied);
  backing.fill(Qt::lightGray);
  ComputeWideTables(tables, *angles, 64);
  WideRemapTrueColour(tables, canvas, pictures.source->Handle());
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      if (draw) {
        ComputeWideTables(tables, *angles, static_cast<int16_t>(angle));
        WideRemapTrueColour(tables, canvas, pictures.source->Handle());
      }
      box.render(&backing, QPoint(8, 4));
      benchmark::DoNotOptimize(backing.constBits());
    }
  }
  ReportPerPixel(bench, *pictures.source);
}

void TrueColourRepaintAlone(benchmark::State& bench, const BenchPictures& pictures) {
  TrueColourRepaint(bench, pictures, false);
}
void TrueColourWholeStep(benchmark::State& bench, const BenchPictures& pictures) {
  TrueColourRepaint(bench, pictures, true);
}

double Minimum(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void RegisterWide() {
  struct WideRow {
    std::string name;
    void (*run)(benchmark::State&, const BenchPictures&);
    std::function<BenchPictures()> make;
  };
  const BenchCase& largest = BenchCases().back();  // 256 into 384
  const std::vector<WideRow> rows = {
      {"wide/" + largest.name + "/16_bit", Tables256, [&largest] { return MakeBenchPictures(largest); }},
      {"wide/" + largest.name + "/wide", WideTurn, [&largest] { return MakeBenchPictures(largest); }},
      {"wide/made_256", WideTurn, [] { return MakeWidePictures(256); }},
      {"wide/made_1024", WideTurn, [] { return MakeWidePictures(1024); }},
      {"wide/made_2048", WideTurn, [] { return MakeWidePictures(2048); }},
      {"wide/made_2048_on_3072", WideTurn, [] { return MakeWidePictures(2048, 3072); }},
      {"wide/made_1024/one_walk", WideTurnInOneWalk, [] { return MakeWidePictures(1024); }},
      {"wide/made_2048/one_walk", WideTurnInOneWalk, [] { return MakeWidePictures(2048); }},
      {"wide/made_1024/repaint", WideRepaintAlone, [] { return MakeWidePictures(1024); }},
      {"wide/made_1024/whole_step", WideWholeStep, [] { return MakeWidePictures(1024); }},
      {"wide/made_2048/repaint", WideRepaintAlone, [] { return MakeWidePictures(2048); }},
      {"wide/made_2048/whole_step", WideWholeStep, [] { return MakeWidePictures(2048); }},
      {"wide/made_256/true_colour", TrueColourTurn, [] { return TrueColourOf(MakeWidePictures(256)); }},
      {"wide/made_1024/true_colour", TrueColourTurn, [] { return TrueColourOf(MakeWidePictures(1024)); }},
      {"wide/made_2048/true_colour", TrueColourTurn, [] { return TrueColourOf(MakeWidePictures(2048)); }},
      {"wide/made_1024/true_colour/in_bands", TrueColourTurnInBands,
       [] { return TrueColourOf(MakeWidePictures(1024)); }},
      {"wide/made_1024/true_colour/repaint", TrueColourRepaintAlone,
       [] { return TrueColourOf(MakeWidePictures(1024)); }},
      {"wide/made_1024/true_colour/whole_step", TrueColourWholeStep,
       [] { return TrueColourOf(MakeWidePictures(1024)); }},
      {"wide/made_2048/true_colour/repaint", TrueColourRepaintAlone,
       [] { return TrueColourOf(MakeWidePictures(2048)); }},
      {"wide/made_2048/true_colour/whole_step", TrueColourWholeStep,
       [] { return TrueColourOf(MakeWidePictures(2048)); }},
  };
  for (const WideRow& row : rows) {
    benchmark::RegisterBenchmark(row.name.c_str(), [row](benchmark::State& bench) { row.run(bench, row.make()); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->ComputeStatistics("min", Minimum);
  }
}

void RegisterAll() {
  using Row = void (*)(benchmark::State&, const BenchCase&);
  struct Entry {
    const char* name;
    Row row;
    bool processCpu;  // the CPU time of every thread of the process instead of wall-clock time
  };
  const std::vector<Entry> rows = {
      {"1_tables", TablesAlone, false},
      {"2_core", TurningCore, false},
      {"3_reference", ReferenceCore, false},
      {"4_qt_transformed", QtTransform, false},
      {"4_qt_transformed_all_threads_cpu", QtTransform, true},
      {"5_repaint", RepaintAlone, false},
      {"5_palette_draw_only", PaletteDraw, false},
      {"6_whole_step", WholeStep, false},
  };
  for (const BenchCase& which : BenchCases()) {
    for (const Entry& entry : rows) {
      auto* registered =
          benchmark::RegisterBenchmark((which.name + "/" + entry.name).c_str(),
                                       [row = entry.row, &which](benchmark::State& bench) { row(bench, which); });
      registered->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Minimum);
      if (entry.processCpu) {
        registered->MeasureProcessCPUTime();
      } else {
        registered->UseRealTime();
      }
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
  RegisterWide();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
