#pragma once
// How the turning core speaks to the user: a modal message box that the
// window implements with a real one and tests implement with a recorder.

#include <string_view>

// The refusal of a canvas that is not 8 bits per pixel. The leading space
// is part of the text.
inline constexpr std::string_view kEightBitOnly = " 8-bit bitmaps only";

// The style of a box, by its classic style number (icon and buttons). The
// core has one: the refusal is a critical stop with a single OK button and
// no title of its own, so the application's name shows.
enum class MessageStyle : int {
  CriticalStop = 16,
};

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // Returns when the user has closed the box.
  virtual void Show(std::string_view text, MessageStyle style) = 0;
};
