// libFuzzer entry: every input goes through the conversion harness.
#include <cstddef>
#include <cstdint>

#include "import_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunImportInput(data, size);
  return 0;
}
