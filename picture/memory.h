#pragma once
#include <cstddef>

// Sets `length` bytes from `destination` to 0.
void RtlZeroMemory(void* destination, std::size_t length);
