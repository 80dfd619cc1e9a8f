#pragma once
// The window's design: the inner area and each control's box in twips (left,
// top, width, height within the inner area) and the texts. Form1 is laid out
// from it, and so is the bare window the start-up benchmark compares it with.

#include <QScreen>
#include <QWidget>

#include "twips.h"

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

// Sizes `window`'s inner area and places the five controls, in pixels at the
// logical resolution of the window's screen.
inline void LayOutForm1(QWidget* window, QWidget* command1, QWidget* hscroll1, QWidget* pictbox, QWidget* pictbuf,
                        QWidget* label1) {
  const QScreen* display = window->screen();
  const double dpiX = display->logicalDotsPerInchX();
  const double dpiY = display->logicalDotsPerInchY();
  const auto place = [dpiX, dpiY](QWidget* control, const TwipsBox& box) {
    control->setGeometry(TwipsRect(box.left, box.top, box.width, box.height, dpiX, dpiY));
  };
  window->resize(TwipsSize(kInnerWidth, kInnerHeight, dpiX, dpiY));
  place(command1, kCommand1);
  place(hscroll1, kHScroll1);
  place(pictbox, kPictbox);
  place(pictbuf, kPictbuf);
  place(label1, kLabel1);
}
