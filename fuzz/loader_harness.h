#pragma once
// One run of the loader on arbitrary bytes, shared by the libFuzzer target
// (clang) and the corpus replay (every compiler). The bytes are decoded as a
// GIF; when a picture comes back, a few frames are drawn with it as canvas
// and as source, and each frame is checked against the plain reference
// remap. Any broken promise aborts the process, so a fuzzer or a test run
// stops right there with the input that caused it.

#include <cstddef>
#include <cstdint>

// True when the bytes decoded to a picture.
bool RunLoaderInput(const uint8_t* data, std::size_t size);
