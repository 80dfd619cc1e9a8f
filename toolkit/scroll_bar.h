#pragma once
// A scroll bar that shows when it has the keyboard focus, with the style's
// focus mark around its edge: Qt's own scroll bar shows none under most
// styles, so a user tabbing through a window loses track of the focus there.
//
// It may show its value to assistive technology in another unit than its
// positions (ShowValueAs): position K is then K * units / steps of it, as
// its accessible value, its least and largest value and its step; setting
// the value there sets the nearest position, halves up.

#include <QScrollBar>
#include <QString>

class ScrollBar : public QScrollBar {
 public:
  explicit ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  // `steps` positions are `units` of `unit` ("gradi") to assistive
  // technology: 255 positions to 360 degrees.
  void ShowValueAs(double units, int steps, const QString& unit);
  // Position `position` in the unit, and the nearest position to `value`.
  double InUnits(int position) const { return position * units_ / steps_; }
  int NearestTo(double value) const;
  // The value as assistive technology reads it in words: "90,35 gradi".
  QString ValueInWords() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double units_ = 1;
  int steps_ = 1;
  QString unit_;
};
