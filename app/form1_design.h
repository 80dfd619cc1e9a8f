#pragma once
// The window's design: the inner area and each control's box in twips (left,
// top, width, height within the inner area) and the texts. Form1 is laid out
// from it, and so is the bare window the start-up benchmark compares it with.

inline constexpr const char* kForm1Caption = "Ruota";
inline constexpr const char* kCommand1Caption = "Ruota da solo";
// Ten spaces between "immagini" and "by": 41 characters in all.
inline constexpr const char* kLabel1Caption = "Rotazione immagini          by Team Ruota";

struct TwipsBox {
  int left, top, width, height;
};
inline constexpr int kInnerWidth = 3360;
inline constexpr int kInnerHeight = 3975;
inline constexpr TwipsBox kCommand1{1560, 3490, 1790, 485};
inline constexpr TwipsBox kHScroll1{30, 3180, 3060, 300};
inline constexpr TwipsBox kPictbox{120, 60, 3060, 3060};
inline constexpr TwipsBox kPictbuf{120, 75, 3000, 3060};
inline constexpr TwipsBox kLabel1{0, 3510, 1650, 465};
