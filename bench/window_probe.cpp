/*
 * Measures by the system's wall clock, so that NowNs() less StartNs() holds even when another
 * process took the start, and reads memory from Linux's /proc.
 */
#include "window_probe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace probe {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t StartNs() {
  static const int64_t start = [] {
    const char* given = std::getenv("RUOTA_PROBE_T0_NS");
    return given != nullptr ? std::atoll(given) : NowNs();
  }();
  return start;
}

long ResidentKib(long pid) {
  std::ifstream status(pid == 0 ? std::string("/proc/self/status") : "/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      // Past the six characters of "VmRSS:", "   5120 kB" gives 5120: extraction skips the blanks
      // and stops before the unit.
      std::istringstream fields(line.substr(6));
      long kib = -1;
      fields >> kib;
      return kib;
    }
  }
  // A process that has gone ends here too: its file does not open, so the loop never runs.
  return -1;
}

void Report(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Into a pipe, stdout would otherwise hold the line back until its buffer fills or the program
  // exits.
  std::fflush(stdout);
}

}  // namespace probe
