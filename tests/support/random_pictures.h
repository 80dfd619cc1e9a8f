#pragma once
// Seeded pictures for the remap tests: the same bytes from the same name on
// every run and every machine.

#include <cstdint>
#include <random>
#include <string_view>

#include "picture.h"

uint32_t SeedOf(std::string_view name);

// Every byte, padding included: background (0 or 1) with the given share,
// else 2..255.
void FillRandom(Picture& picture, double background, std::mt19937& random);
