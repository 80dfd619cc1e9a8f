#pragma once
// The colours of a picture's pixels and how many pixels each has, counted
// in an open-addressing hash table that grows as colours come; afterwards
// it hands each colour the palette index it was given. Plain C++; colours
// are 0xRRGGBB.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour_reduction.h"

class ColourHistogram {
 public:
  ColourHistogram();

  void Count(uint32_t colour);
  // Every colour counted with its pixels, in ascending order of colour.
  std::vector<ColourCount> Colours() const;
  // The index of each colour, in the order Colours() gave them.
  void GiveIndices(const std::vector<ColourCount>& colours, const std::vector<uint8_t>& indices);
  // The index given to `colour`, one that was counted.
  uint8_t IndexOf(uint32_t colour) const { return slots_[Find(colour)].value; }

 private:
  struct Slot {
    uint32_t key = 0;  // 0xFF000000 | colour; 0 for an empty slot
    uint32_t count = 0;
    uint8_t value = 0;
  };
  size_t Find(uint32_t colour) const;
  void Grow();

  std::vector<Slot> slots_;  // a power of two, at most half full
  int shift_ = 0;            // 32 less the log of the size
  size_t used_ = 0;
  uint32_t lastKey_ = 0;     // runs of one colour are counted without a search
  size_t lastSlot_ = 0;
};
