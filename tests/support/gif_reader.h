#pragma once
// A GIF file on disk decoded by the program's own loader, for the tests and
// the picture generator that read the shipped pictures.

#include <string>

#include "gif_loader.h"

// The file's picture, or a failure whose reason names the path when the
// file cannot be read.
LoadResult ReadGifFile(const std::string& path);
