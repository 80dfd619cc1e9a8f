#pragma once
// Frames of the shipped pictures as the window would show them, for a
// person to look at while working on the pictures.

#include <string>
#include <vector>

// Loads rotate2.gif and rotate1.Gif from `assetsDir`, draws the frame for
// each angle index with the turning core, and writes them side by side,
// each at twice its size, to the PNG file `outPath`. Returns an error text,
// empty on success.
std::string WritePreview(const std::string& assetsDir, const std::string& outPath, const std::vector<int>& angles);
