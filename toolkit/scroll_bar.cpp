/*
 * Draws the focus mark after the bar itself, which would otherwise paint over it.
 */
#include "scroll_bar.h"

#include <QPainter>

#include "focus_frame.h"

void ScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  QPainter painter(this);
  DrawFocusFrame(painter, *this, rect());
}
