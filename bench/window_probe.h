#pragma once
// What the start-up and sweep measurements share: the clock, the moment the
// program was started, its resident memory, and the report line.
//
// A launcher that wants the time from its own start of the program sets
// RUOTA_PROBE_T0_NS to the wall clock in nanoseconds (date +%s%N) just
// before it starts it; otherwise the count starts at main().

#include <cstdint>
#include <string>

namespace probe {

// Wall clock, nanoseconds since the epoch.
int64_t NowNs();

// RUOTA_PROBE_T0_NS, or the time of the first call.
int64_t StartNs();

// The resident memory in KiB (VmRSS) of this process, or of process `pid`;
// -1 when it cannot be read.
long ResidentKib(long pid = 0);

// Prints "key=value key=value ..." on one line of standard output.
void Report(const std::string& line);

}  // namespace probe
