#pragma once
// A scroll bar that shows when it has the keyboard focus, with the style's
// focus mark around its edge: Qt's own scroll bar shows none under most
// styles, so a user tabbing through a window loses track of the focus there.

#include <QScrollBar>

class ScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
