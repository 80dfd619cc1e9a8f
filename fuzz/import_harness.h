#pragma once
// One run of the conversion on arbitrary bytes, as a picture file given on
// the command line reaches it: the bytes are read as a picture of any format
// Qt knows (a GIF through the program's own reader), converted for the turn
// onto a made canvas and onto a given one, plain and dithered, at its own
// size and scaled down and up, and a few frames are drawn. A
// picture that cannot be read must come with a reason; any broken promise
// aborts the process, so the fuzzer or the replay stops on its input.

#include <cstddef>
#include <cstdint>

// True when the bytes were read as a picture.
bool RunImportInput(const uint8_t* data, std::size_t size);
