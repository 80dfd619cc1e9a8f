// The 16-bit remap of several versions of render/remap.cpp in one process,
// frame by frame in turns, so that a shared machine's noise falls on all of
// them alike. bench/remap_versions.sh builds it: each version's RemapFrame
// is compiled under the name RemapFrame_<n>, n = 0, 1, ...
//
// For both benchmark pictures, it prints per version the least, the tenth
// and the middle of ROUNDS timings of a whole turn, per frame.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "angle_tables.h"
#include "bench_pictures.h"
#include "form_state.h"
#include "message_box.h"
#include "offset_tables.h"

#ifndef RUOTA_VERSIONS
#error "RUOTA_VERSIONS: the number of versions linked"
#endif

#define RUOTA_DECLARE(n) void RemapFrame_##n(const FormState&, uint32_t, uint32_t, MessageBox&);
RUOTA_DECLARE(0)
RUOTA_DECLARE(1)
RUOTA_DECLARE(2)
RUOTA_DECLARE(3)

namespace {

class SilentMessages : public MessageBox {
 public:
  void Show(std::string_view, MessageStyle) override {}
};

using Remap = void (*)(const FormState&, uint32_t, uint32_t, MessageBox&);
const Remap kRemaps[] = {RemapFrame_0, RemapFrame_1, RemapFrame_2, RemapFrame_3};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  for (const BenchCase& which : BenchCases()) {
    BenchPictures pictures = MakeBenchPictures(which);
    FormState angles;
    FillAngleTables(angles);
    std::vector<FormState> frames(256, angles);
    for (int angle = 1; angle <= 255; ++angle) {
      ComputeOffsetTables(frames[static_cast<size_t>(angle)], static_cast<float>(which.sourceSize),
                          static_cast<float>(which.sourceSize), static_cast<int16_t>(angle));
    }
    SilentMessages messages;
    std::vector<std::vector<double>> times(RUOTA_VERSIONS);
    for (int round = 0; round < rounds; ++round) {
      for (int k = 0; k < RUOTA_VERSIONS; ++k) {
        const int version = (k + round) % RUOTA_VERSIONS;  // each goes first in turn
        const auto start = std::chrono::steady_clock::now();
        for (int angle = 1; angle <= 255; ++angle) {
          kRemaps[version](frames[static_cast<size_t>(angle)], pictures.canvas->Handle(), pictures.source->Handle(),
                           messages);
        }
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        times[static_cast<size_t>(version)].push_back(took.count() / 255);
      }
    }
    for (int version = 0; version < RUOTA_VERSIONS; ++version) {
      std::vector<double>& t = times[static_cast<size_t>(version)];
      std::sort(t.begin(), t.end());
      std::printf("%s version %d: least %.2f us, tenth %.2f us, middle %.2f us a frame\n", which.name.c_str(), version,
                  t.front(), t[t.size() / 10], t[t.size() / 2]);
    }
  }
  return 0;
}
