// The quantizer's stages: the nearest-entry search against trying every
// entry, the k-means steps on random histograms, and the dither.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dither.h"
#include "kmeans_refinement.h"
#include "nearest_colour.h"
#include "nearest_entry.h"
#include "palette_lookup.h"

namespace {

uint32_t RandomColour(std::mt19937& random) { return random() & 0xFFFFFFu; }

// A colour near `centre`, each channel within `spread` of it.
uint32_t Near(std::mt19937& random, uint32_t centre, int spread) {
  uint32_t colour = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const int level = static_cast<int>(centre >> shift & 0xFF) + static_cast<int>(random() % (2 * spread + 1)) - spread;
    colour |= static_cast<uint32_t>(std::clamp(level, 0, 255)) << shift;
  }
  return colour;
}

TEST(NearestColourSearch, FindsWhatTryingEveryEntryFinds) {
  std::mt19937 random(7);
  // Palettes spread over the cube, bunched along the grey diagonal or one
  // channel, with entries repeated (the first of equals wins), and tiny.
  for (int round = 0; round < 40; ++round) {
    std::vector<uint32_t> palette;
    const int size = round % 5 == 4 ? 1 + round % 3 : 254;
    for (int n = 0; n < size; ++n) {
      switch (round % 4) {
        case 0:
          palette.push_back(RandomColour(random));
          break;
        case 1:
          palette.push_back(Near(random, 0x010101u * (random() % 256), 6));
          break;
        case 2:
          palette.push_back(static_cast<uint32_t>(random() % 256) << 8 | 0x400040u);
          break;
        default:
          palette.push_back(n % 3 == 0 || palette.empty() ? RandomColour(random) : palette[n / 2]);
          break;
      }
    }
    const NearestColourSearch search(palette);
    for (int query = 0; query < 3000; ++query) {
      const uint32_t colour = query % 2 == 0 ? RandomColour(random) : Near(random, palette[query % palette.size()], 3);
      const auto level16 = [colour](int shift) { return static_cast<int>(colour >> shift & 0xFF) * 16; };
      ASSERT_EQ(search.Nearest16(level16(16), level16(8), level16(0), -1, nullptr), NearestEntry(palette, colour))
          << "round " << round << " colour " << colour;
    }
  }
}

TEST(PaletteRefinement, ErrorNeverGrowsFromOneStepToTheNext) {
  std::mt19937 random(11);
  for (int round = 0; round < 30; ++round) {
    // Clusters of colours with random counts; some palettes start with
    // repeated entries, which leaves entries without cells.
    std::vector<HistogramCell> cells(200 + random() % 3000);
    std::vector<uint32_t> centres;
    centres.reserve(12);
    for (int n = 0; n < 12; ++n) centres.push_back(RandomColour(random));
    for (HistogramCell& cell : cells) {
      const int parts = 1 + static_cast<int>(random() % 3);
      for (int p = 0; p < parts; ++p) cell.Add(Near(random, centres[random() % centres.size()], 40), 1 + random() % 50);
    }
    std::vector<uint32_t> palette;
    const int size = 2 + static_cast<int>(random() % 80);
    palette.reserve(static_cast<size_t>(size));
    for (int n = 0; n < size; ++n) palette.push_back(round % 3 == 0 ? centres[0] : RandomColour(random));
    const Refinement refinement = RefinePalette(cells, palette, 0, 50);
    ASSERT_GE(refinement.error.size(), 2u);
    for (size_t step = 1; step < refinement.error.size(); ++step) {
      ASSERT_LE(refinement.error[step], refinement.error[step - 1]) << "round " << round << " step " << step;
    }
    EXPECT_LT(refinement.error.back(), refinement.error.front()) << "round " << round;
    // The error it gives is the error of the palette it leaves.
    uint64_t error = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      const uint32_t entry = palette[static_cast<size_t>(refinement.entryOf[i])];
      for (size_t c = 0; c < 3; ++c) {
        const auto level = static_cast<int64_t>(entry >> (16 - 8 * c) & 0xFF);
        error += static_cast<uint64_t>(static_cast<int64_t>(cells[i].squares[c]) -
                                       2 * level * static_cast<int64_t>(cells[i].sums[c]) +
                                       level * level * static_cast<int64_t>(cells[i].pixels));
      }
    }
    EXPECT_EQ(error, refinement.error.back()) << "round " << round;
  }
}

TEST(Dither, BackgroundNeitherGivesNorTakesError) {
  // Two opaque halves apart by a background column, on a fixed palette
  // looked up: whatever the left half holds, the right half comes out the
  // same, and the background keeps the index it had.
  const int width = 41, height = 30;
  std::vector<uint32_t> palette;
  palette.reserve(16);
  for (int n = 0; n < 16; ++n) palette.push_back(0x111111u * static_cast<uint32_t>(n));
  const PaletteLookup lookup(palette, 2);
  std::mt19937 random(3);
  std::vector<uint32_t> right(static_cast<size_t>(width * height));
  for (uint32_t& pixel : right) pixel = 0xFF000000u | Near(random, 0x808080u, 60);
  std::vector<uint8_t> first;
  for (int round = 0; round < 3; ++round) {
    std::vector<uint32_t> pixels = right;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x <= 20; ++x) {
        uint32_t& pixel = pixels[static_cast<size_t>(y * width + x)];
        pixel = x == 20 ? 0 : 0xFF000000u | (round == 0 ? 0 : RandomColour(random));
      }
    }
    std::vector<uint8_t> indices(pixels.size(), 77);
    DitherThroughLookup(pixels, width, lookup, indices);
    for (int y = 0; y < height; ++y) EXPECT_EQ(indices[static_cast<size_t>(y * width + 20)], 77);
    if (round == 0) {
      first = indices;
      continue;
    }
    for (int y = 0; y < height; ++y) {
      for (int x = 21; x < width; ++x) {
        const auto at = static_cast<size_t>(y * width + x);
        ASSERT_EQ(indices[at], first[at]) << "round " << round << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
