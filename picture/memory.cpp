/*
 * Zeroes bytes, skipping a null destination, which ClearCanvas may pass.
 */
#include "memory.h"

#include <cstring>

void RtlZeroMemory(void* destination, std::size_t length) {
  if (destination != nullptr && length != 0) std::memset(destination, 0, length);
}
