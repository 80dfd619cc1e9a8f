// What a stream of 2-byte stores costs by where the stores land, the floor
// under the remap's walk: it makes one such store per foreground pixel, and
// the angle decides whether the next store of a column falls in the same
// cache line or in the next canvas row.
//
//   build/<dir>/bench/ruota_store_stream_bench
//
// Every buffer stays in the first-level cache; only the order of the lines
// the stores touch differs. The `store` counter is the time of one store.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kStores = 8192;
constexpr int32_t kBufferBytes = 16000;  // well inside a 32 KiB cache

struct Pattern {
  const char* name;
  int32_t (*offset)(int32_t store);
};

// Canvas rows of 200 bytes, as in the 200 x 200 canvas: a column of the
// picture turned upright goes down the canvas, one row per store.
int32_t DownTheCanvas(int32_t k) { return (k * 200) % (kBufferBytes - 8) + (k / 80) % 2; }
// A new cache line for every store, lines in order.
int32_t NewLineEachStore(int32_t k) { return (k * 64) % kBufferBytes; }
// Two stores to a line, then the next line.
int32_t TwoStoresALine(int32_t k) { return ((k / 2) * 64) % kBufferBytes + (k % 2) * 2; }
// A column turned on its side: the stores go along one canvas row.
int32_t AlongTheRow(int32_t k) { return (k * 2) % kBufferBytes; }

const Pattern kPatterns[] = {
    {"down_the_canvas", DownTheCanvas},
    {"new_line_each_store", NewLineEachStore},
    {"two_stores_a_line", TwoStoresALine},
    {"along_the_row", AlongTheRow},
};

void Stores(benchmark::State& bench, const Pattern& pattern) {
  std::vector<uint32_t> offsets(kStores);
  for (int32_t k = 0; k < kStores; ++k) offsets[static_cast<size_t>(k)] = static_cast<uint32_t>(pattern.offset(k));
  std::vector<uint8_t> buffer(kBufferBytes + 8);
  const uint16_t pair = 0x0505;
  for (auto _ : bench) {
    uint8_t* const bytes = buffer.data();
    for (const uint32_t offset : offsets) std::memcpy(bytes + offset, &pair, sizeof pair);
    benchmark::ClobberMemory();
  }
  bench.counters["store"] =
      benchmark::Counter(kStores, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
  for (const Pattern& pattern : kPatterns) {
    benchmark::RegisterBenchmark(pattern.name, [&pattern](benchmark::State& bench) { Stores(bench, pattern); });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
