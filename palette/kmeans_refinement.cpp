#include "kmeans_refinement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "nearest_colour.h"

namespace {

// The cell's error drawn with `colour`: the sum over its pixels of
// (p - c)^2 = p^2 - 2 p c + c^2, channel by channel.
uint64_t CellError(const HistogramCell& cell, uint32_t colour) {
  int64_t error = 0;
  for (size_t c = 0; c < 3; ++c) {
    const int64_t level = ChannelLevel(colour, c);
    error += static_cast<int64_t>(cell.squares[c]) + static_cast<int64_t>(cell.pixels) * level * level -
             2 * level * static_cast<int64_t>(cell.sums[c]);
  }
  return static_cast<uint64_t>(error);
}

// The cell's mean in sixteenths of a level, for the search.
int Mean16(const HistogramCell& cell, size_t channel) {
  return static_cast<int>((32 * cell.sums[channel] + cell.pixels) / (2 * cell.pixels));
}

using Mean = std::array<int, 3>;

}  // namespace

Refinement RefinePalette(const std::vector<HistogramCell>& cells, std::vector<uint32_t>& palette, double leastGain,
                         int mostSteps) {
  Refinement refinement;
  std::vector<int>& entryOf = refinement.entryOf;
  entryOf.assign(cells.size(), 0);
  if (palette.empty()) {
    refinement.error.push_back(0);
    return refinement;
  }
  std::vector<uint64_t> cellError(cells.size());
  std::vector<Mean> means(cells.size());
  // For each cell, a distance (in sixteenths) that no entry but its own is
  // nearer to its mean than: set by a search, lowered by the most any entry
  // moves in a step. While its own entry is no farther, the cell cannot move.
  std::vector<double> others(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].pixels > 0) means[i] = {Mean16(cells[i], 0), Mean16(cells[i], 1), Mean16(cells[i], 2)};
  }
  const auto away = [&means, &palette](size_t cell, size_t entry) {
    int64_t distance = 0;
    for (size_t c = 0; c < 3; ++c) {
      const int64_t d = means[cell][c] - 16 * ChannelLevel(palette[entry], c);
      distance += d * d;
    }
    return distance;
  };
  uint64_t error = 0;
  {
    const NearestColourSearch search(palette);
    for (size_t i = 0; i < cells.size(); ++i) {
      if (cells[i].pixels == 0) continue;
      int64_t second = 0;
      entryOf[i] = search.Nearest16(means[i][0], means[i][1], means[i][2], i > 0 ? entryOf[i - 1] : -1, &second);
      others[i] = std::sqrt(static_cast<double>(second));
      cellError[i] = CellError(cells[i], palette[static_cast<size_t>(entryOf[i])]);
      error += cellError[i];
    }
  }
  refinement.error.push_back(error);

  struct Sums {
    uint64_t pixels = 0;
    uint64_t sums[3] = {0, 0, 0};
  };
  std::vector<Sums> entries(palette.size());
  std::vector<size_t> costliest;
  std::vector<uint32_t> before;
  for (int step = 0; step < mostSteps && error > 0; ++step) {
    before = palette;
    std::fill(entries.begin(), entries.end(), Sums{});
    for (size_t i = 0; i < cells.size(); ++i) {
      Sums& e = entries[static_cast<size_t>(entryOf[i])];
      e.pixels += cells[i].pixels;
      for (size_t c = 0; c < 3; ++c) e.sums[c] += cells[i].sums[c];
    }
    size_t empty = 0;
    for (size_t n = 0; n < palette.size(); ++n) {
      if (entries[n].pixels > 0) {
        palette[n] = MeanColour(entries[n].sums, entries[n].pixels);
      } else {
        ++empty;
      }
    }
    if (empty > 0) {
      // The cells that cost the most, one for each entry without cells, in
      // a fixed order (cost, then place); an entry without cells changes no
      // error by moving.
      costliest.resize(cells.size());
      for (size_t i = 0; i < cells.size(); ++i) costliest[i] = i;
      const size_t taken = std::min(empty, cells.size());
      std::partial_sort(costliest.begin(), costliest.begin() + static_cast<std::ptrdiff_t>(taken), costliest.end(),
                        [&cellError](size_t a, size_t b) {
                          return cellError[a] != cellError[b] ? cellError[a] > cellError[b] : a < b;
                        });
      size_t next = 0;
      for (size_t n = 0; n < palette.size() && next < taken; ++n) {
        if (entries[n].pixels > 0) continue;
        if (cellError[costliest[next]] == 0) break;  // every cell left is drawn exactly
        const HistogramCell& cell = cells[costliest[next++]];
        palette[n] = MeanColour(cell.sums, cell.pixels);
      }
    }
    double moved = 0;
    for (size_t n = 0; n < palette.size(); ++n) {
      int64_t distance = 0;
      for (size_t c = 0; c < 3; ++c) {
        const int64_t d = 16 * (ChannelLevel(palette[n], c) - ChannelLevel(before[n], c));
        distance += d * d;
      }
      moved = std::max(moved, std::sqrt(static_cast<double>(distance)));
    }
    const NearestColourSearch search(palette);
    uint64_t stepError = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (cells[i].pixels == 0) continue;
      const auto held = static_cast<size_t>(entryOf[i]);
      uint64_t cost = CellError(cells[i], palette[held]);
      others[i] -= moved;
      if (std::sqrt(static_cast<double>(away(i, held))) > others[i]) {
        int64_t second = 0;
        const int nearest = search.Nearest16(means[i][0], means[i][1], means[i][2], entryOf[i], &second);
        others[i] = std::sqrt(static_cast<double>(second));
        if (static_cast<size_t>(nearest) != held) {
          const uint64_t there = CellError(cells[i], palette[static_cast<size_t>(nearest)]);
          if (there < cost) {
            cost = there;
            entryOf[i] = nearest;
          } else {
            // Kept: the nearer entry is now the nearest of the others.
            others[i] = std::sqrt(static_cast<double>(away(i, static_cast<size_t>(nearest))));
          }
        }
      }
      cellError[i] = cost;
      stepError += cost;
    }
    refinement.error.push_back(stepError);
    const double gain = static_cast<double>(error - stepError);
    error = stepError;
    if (gain < leastGain * static_cast<double>(error)) break;
  }
  return refinement;
}
