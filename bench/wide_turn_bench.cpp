// What the wide turn costs: its tables and remap next to the 256-entry
// tables and remap on the same pictures, and at sizes those cannot take,
// each measured over a whole turn (the 255 angle indices of the slider).
//
//   taskset -c 3 build/<dir>/bench/ruota_wide_turn_bench --benchmark_repetitions=10
//       --benchmark_report_aggregates_only=true
//
// `frame` is the mean time of one frame of that turn, `pixel` that time per
// pixel of the source. Rows:
//
// - 256_into_384/16_bit and 256_into_384/wide: ComputeOffsetTables and
//   DoImagePro, then ComputeWideTables and WideRemap, on the 256 x 256 disc
//   of the frame benchmark and its 384 x 384 canvas.
// - made_N/wide: a disc picture of N x N pixels in the source FitWideTurn
//   makes for it, on the canvas it makes, for N = 256, 1024 and 2048: what a
//   picture of one's own costs at its own size. Their `pixel` figures
//   compare the walk across a large canvas with the walk across a small one.
// - made_2048_on_3072/wide: the same source on a canvas whose rows take
//   3 x 2^10 bytes, where the canvas lines a column turned on its side goes
//   down share a few cache sets: what FitWideTurn's odd words are for.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "angle_tables.h"
#include "bench_pictures.h"
#include "form_state.h"
#include "message_box.h"
#include "offset_tables.h"
#include "remap.h"
#include "wide_tables.h"

namespace {

constexpr int kFirstAngle = 1;
constexpr int kLastAngle = 255;
constexpr int kFramesPerTurn = kLastAngle - kFirstAngle + 1;

class SilentMessages : public MessageBox {
 public:
  void Show(std::string_view, MessageStyle) override {}
};

void Report(benchmark::State& bench, const Picture& source) {
  using benchmark::Counter;
  const double pixels = static_cast<double>(source.Width()) * source.Height();
  bench.counters["frame"] = Counter(kFramesPerTurn, Counter::kIsIterationInvariantRate | Counter::kInvert);
  bench.counters["pixel"] = Counter(kFramesPerTurn * pixels, Counter::kIsIterationInvariantRate | Counter::kInvert);
}

void Tables256(benchmark::State& bench, BenchPictures pictures) {
  auto state = std::make_unique<FormState>();
  FillAngleTables(*state);
  SilentMessages messages;
  const auto width = static_cast<float>(pictures.source->Width());
  const auto height = static_cast<float>(pictures.source->Height());
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      ComputeOffsetTables(*state, width, height, static_cast<int16_t>(angle));
      DoImagePro(*state, pictures.canvas->Handle(), pictures.source->Handle(), messages);
      benchmark::ClobberMemory();
    }
  }
  Report(bench, *pictures.source);
}

void Wide(benchmark::State& bench, BenchPictures pictures) {
  auto angles = std::make_unique<FormState>();
  FillAngleTables(*angles);
  WideTables tables;
  tables.SizeFor(pictures.source->Width(), pictures.source->Height(), pictures.source->Stride());
  SilentMessages messages;
  for (auto _ : bench) {
    for (int angle = kFirstAngle; angle <= kLastAngle; ++angle) {
      ComputeWideTables(tables, *angles, static_cast<int16_t>(angle));
      WideRemap(tables, pictures.canvas->Handle(), pictures.source->Handle(), messages);
      benchmark::ClobberMemory();
    }
  }
  Report(bench, *pictures.source);
}

double Minimum(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void RegisterAll() {
  const BenchCase& largest = BenchCases().back();  // 256 into 384
  struct Row {
    std::string name;
    void (*run)(benchmark::State&, BenchPictures);
    BenchPictures (*make)();
  };
  const std::vector<Row> rows = {
      {largest.name + "/16_bit", Tables256, [] { return MakeBenchPictures(BenchCases().back()); }},
      {largest.name + "/wide", Wide, [] { return MakeBenchPictures(BenchCases().back()); }},
      {"made_256/wide", Wide, [] { return MakeWidePictures(256); }},
      {"made_1024/wide", Wide, [] { return MakeWidePictures(1024); }},
      {"made_2048/wide", Wide, [] { return MakeWidePictures(2048); }},
      {"made_2048_on_3072/wide", Wide, [] { return MakeWidePictures(2048, 3072); }},
  };
  for (const Row& row : rows) {
    benchmark::RegisterBenchmark(row.name.c_str(),
                                 [row](benchmark::State& bench) { row.run(bench, row.make()); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->ComputeStatistics("min", Minimum);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
