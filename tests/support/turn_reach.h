#pragma once
// Where the wide turn of a source writes, on a canvas without edges: what a
// frame must hold whole for nothing of the picture to be cut, and what
// shows whether it is centred.

#include <cstdint>

struct TurnReach {
  // Inclusive; the right-hand writes included. Empty (right < left) for a
  // source with nothing to draw.
  int left = 0, top = 0, right = -1, bottom = -1;

  bool Empty() const { return right < left; }
  bool Within(int canvasWidth, int canvasHeight) const {
    return left >= 0 && top >= 0 && right < canvasWidth && bottom < canvasHeight;
  }
  // How far the turn lies from the canvas's middle: the difference between
  // its margins on the left and the right, and on the top and the bottom.
  int OffCentreX(int canvasWidth) const { return left - (canvasWidth - 1 - right); }
  int OffCentreY(int canvasHeight) const { return top - (canvasHeight - 1 - bottom); }
};

// The writes of every byte above 1 of `source` (its rows `stride` bytes
// apart) at slider position `position`, by the wide tables.
TurnReach WideTurnReach(const uint8_t* source, int32_t stride, int32_t width, int32_t height, int16_t position);
