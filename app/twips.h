#pragma once
// The window is laid out in twips, 1440 to the inch, and placed in pixels at
// the screen's logical resolution: 15 twips a pixel at 96 dots per inch.
// Each edge is rounded to the nearest pixel on its own (left and right, top
// and bottom), so controls that share an edge in twips share it in pixels.

#include <cmath>

#include <QRect>
#include <QSize>

inline constexpr double kTwipsPerInch = 1440.0;

inline int TwipsToPixels(int twips, double dotsPerInch) {
  return static_cast<int>(std::lround(twips * dotsPerInch / kTwipsPerInch));
}

// A rectangle given as left, top, width and height in twips.
inline QRect TwipsRect(int left, int top, int width, int height, double dpiX, double dpiY) {
  const int x0 = TwipsToPixels(left, dpiX);
  const int y0 = TwipsToPixels(top, dpiY);
  const int x1 = TwipsToPixels(left + width, dpiX);
  const int y1 = TwipsToPixels(top + height, dpiY);
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

inline QSize TwipsSize(int width, int height, double dpiX, double dpiY) {
  return QSize(TwipsToPixels(width, dpiX), TwipsToPixels(height, dpiY));
}
