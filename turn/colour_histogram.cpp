/*
 * Counts pixels per colour in an open-addressed hash table that doubles as it fills. Count
 * gathers, Colours lists the result sorted, and GiveIndices stores an index beside each listed
 * colour.
 */
#include "colour_histogram.h"

#include <algorithm>

namespace {

constexpr int kFirstLog = 12;

}  // namespace

ColourHistogram::ColourHistogram() : slots_(size_t{1} << kFirstLog), shift_(32 - kFirstLog) {}

// Returns the colour's slot, or the empty one where it belongs. Key 0 means empty; the 0xFF top
// byte keeps black distinct from it. Probing ends because Count leaves half the slots free.
size_t ColourHistogram::Find(uint32_t colour) const {
  const uint32_t key = 0xFF000000u | colour;
  const size_t mask = slots_.size() - 1;
  // Fibonacci hashing: the top bits of the product spread neighbouring colours.
  size_t at = (key * 0x9E3779B1u) >> shift_;
  while (slots_[at].key != key && slots_[at].key != 0) at = (at + 1) & mask;
  return at;
}

void ColourHistogram::Count(uint32_t colour) {
  const uint32_t key = 0xFF000000u | colour;
  if (key == lastKey_) {
    ++slots_[lastSlot_].count;
    return;
  }
  size_t at = Find(colour);
  if (slots_[at].key == 0) {
    // With 4096 slots, the 2049th colour triggers growth, which makes `at` stale.
    if (2 * (used_ + 1) > slots_.size()) {
      Grow();
      at = Find(colour);
    }
    slots_[at].key = key;
    ++used_;
  }
  ++slots_[at].count;
  lastKey_ = key;
  lastSlot_ = at;
}

void ColourHistogram::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  // Doubled slots need one more hash bit, before Find runs again.
  --shift_;
  for (const Slot& slot : old) {
    if (slot.key != 0) slots_[Find(slot.key & 0xFFFFFFu)] = slot;
  }
  // Slots have moved, so lastSlot_ must not be reused.
  lastKey_ = 0;
}

std::vector<ColourCount> ColourHistogram::Colours() const {
  std::vector<ColourCount> colours;
  colours.reserve(used_);
  for (const Slot& slot : slots_) {
    if (slot.key != 0) colours.push_back({slot.key & 0xFFFFFFu, slot.count});
  }
  std::sort(colours.begin(), colours.end(),
            [](const ColourCount& a, const ColourCount& b) { return a.colour < b.colour; });
  return colours;
}

void ColourHistogram::GiveIndices(const std::vector<ColourCount>& colours, const std::vector<uint8_t>& indices) {
  for (size_t n = 0; n < colours.size(); ++n) slots_[Find(colours[n].colour)].value = indices[n];
}
