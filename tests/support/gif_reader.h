#pragma once
// A GIF file on disk decoded by the program's own loader, for the tests and
// the picture generator that read the shipped pictures.

#include <string>

#include "gif_loader.h"

// The file's picture, or a failure; a file that cannot be read gives no
// bytes (kEmpty).
LoadResult ReadGifFile(const std::string& path);

// What a failed load met, for a test's or a tool's own message: the
// loader's reason by its number, with the figures it names; empty for a
// load that went through.
std::string Describe(const LoadResult& result);
