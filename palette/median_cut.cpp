#include "median_cut.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <utility>

namespace {

// The whole level below a cell's mean in one channel.
size_t LevelOf(const HistogramCell& cell, size_t channel) { return cell.sums[channel] / cell.pixels; }

struct Box {
  std::vector<uint32_t> cells;  // indices into the histogram
  HistogramCell total;
  double error = 0;  // the sum over its pixels of the squared distance to their mean

  void Measure(const std::vector<HistogramCell>& histogram) {
    total = HistogramCell{};
    for (const uint32_t c : cells) total.Merge(histogram[c]);
    error = total.Error();
  }
};

// Where to split `box`: the cells by their mean's whole level in a channel,
// the one of widest spread where its cells hold more than one level, and
// the split between two levels that leaves the least error, the cells of
// levels up to `split` and those above. False when no channel has two.
bool BestSplit(const std::vector<HistogramCell>& cells, const Box& box, size_t& channel, size_t& split) {
  std::array<size_t, 3> order{0, 1, 2};
  std::stable_sort(order.begin(), order.end(),
                   [&box](size_t a, size_t b) { return box.total.Spread(a) > box.total.Spread(b); });
  for (const size_t c : order) {
    std::array<HistogramCell, 256> levels{};
    for (const uint32_t n : box.cells) levels[LevelOf(cells[n], c)].Merge(cells[n]);
    HistogramCell front;
    double least = std::numeric_limits<double>::max();
    for (size_t level = 0; level + 1 < levels.size(); ++level) {
      if (levels[level].pixels == 0) continue;
      front.Merge(levels[level]);
      if (front.pixels == box.total.pixels) break;
      const double error = front.Error() + box.total.Less(front).Error();
      if (error < least) {
        least = error;
        split = level;
      }
    }
    if (least != std::numeric_limits<double>::max()) {
      channel = c;
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<uint32_t> CutIntoBoxes(const std::vector<HistogramCell>& cells, int wanted) {
  std::vector<Box> boxes(1);
  for (uint32_t c = 0; c < cells.size(); ++c) {
    if (cells[c].pixels > 0) boxes[0].cells.push_back(c);
  }
  if (boxes[0].cells.empty()) return {};
  boxes[0].Measure(cells);
  while (static_cast<int>(boxes.size()) < wanted) {
    size_t chosen = boxes.size();
    for (size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].cells.size() > 1 && boxes[b].error > 0 &&
          (chosen == boxes.size() || boxes[b].error > boxes[chosen].error)) {
        chosen = b;
      }
    }
    if (chosen == boxes.size()) break;
    Box& box = boxes[chosen];
    size_t channel = 0, split = 0;
    if (!BestSplit(cells, box, channel, split)) {
      box.error = 0;  // every cell of it has one mean, level for level
      continue;
    }
    std::vector<uint32_t> low, high;
    for (const uint32_t c : box.cells) (LevelOf(cells[c], channel) <= split ? low : high).push_back(c);
    box.cells = std::move(low);
    Box second;
    second.cells = std::move(high);
    box.Measure(cells);
    second.Measure(cells);
    boxes.push_back(std::move(second));
  }
  std::vector<uint32_t> palette;
  palette.reserve(boxes.size());
  for (const Box& box : boxes) palette.push_back(box.total.Mean());
  return palette;
}
