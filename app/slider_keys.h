#pragma once
// The keys of a horizontal slider as a desktop user expects them: Right and
// Down add a small step, Left and Up take one away, Page Down and Page Up
// move by a large step, Home and End go to the ends. Qt's scroll bar has
// Left and Right the other way round by default, and turning its
// invertedControls off swaps Up, Down, Page Up and Page Down instead, so
// the keys are mapped here, each to the slider's own action (one change
// notification per key). Every other key keeps its ordinary handling.

#include <QObject>

class SliderKeys : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
