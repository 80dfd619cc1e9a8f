#pragma once
// How the turning core speaks to the user: a modal message box that the
// window implements with a real one and tests implement with a recorder.

#include <string_view>

// The refusal of a canvas that is not 8 bits per pixel. The leading space
// is part of the text.
inline constexpr std::string_view kEightBitOnly = " 8-bit bitmaps only";

// Style of that box: the critical-stop icon and a single OK button, no
// title of its own (the application's name shows).
inline constexpr int kCriticalStyle = 16;

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // Returns when the user has closed the box.
  virtual void Show(std::string_view text, int style) = 0;
};
