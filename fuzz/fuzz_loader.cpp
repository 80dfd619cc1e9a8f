// libFuzzer entry: every input goes through the loader harness.
#include <cstddef>
#include <cstdint>

#include "loader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunLoaderInput(data, size);
  return 0;
}
