/*
 * Puts a focus mark on a stock scroll bar and presents its value to assistive technology in a unit
 * of the caller's choosing. Constructing the first bar installs a factory that wraps a ScrollBar
 * in an accessible interface. That interface keeps no value: reads convert the bar's position
 * through InUnits, writes return through NearestTo, and the bar itself holds whole positions.
 */
#include "scroll_bar.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QLocale>
#include <QPainter>

#include "focus_frame.h"

namespace {

// The scroll bar to assistive technology, its value in its unit.
class AccessibleScrollBar : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccessibleScrollBar(ScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters: the value interface is the second base, so its address differs from
    // `this`, and a void* would lose the adjustment.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text which) const override {
    if (which == QAccessible::Value) return Bar()->ValueInWords();
    return QAccessibleWidget::text(which);
  }
  QVariant currentValue() const override { return Bar()->InUnits(Bar()->value()); }
  void setCurrentValue(const QVariant& value) override { Bar()->setValue(Bar()->NearestTo(value.toDouble())); }
  QVariant maximumValue() const override { return Bar()->InUnits(Bar()->maximum()); }
  QVariant minimumValue() const override { return Bar()->InUnits(Bar()->minimum()); }
  QVariant minimumStepSize() const override { return Bar()->InUnits(Bar()->singleStep()); }

 private:
  ScrollBar* Bar() const { return static_cast<ScrollBar*>(widget()); }
};

QAccessibleInterface* AccessibleFor(const QString&, QObject* object) {
  // Null for other objects leaves them to Qt's other factories.
  auto* bar = dynamic_cast<ScrollBar*>(object);
  return bar != nullptr ? new AccessibleScrollBar(bar) : nullptr;
}

}  // namespace

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
  static const bool installed = [] {
    QAccessible::installFactory(AccessibleFor);
    return true;
  }();
  (void)installed;
}

void ScrollBar::ShowValueAs(double units, int steps, const QString& unit) {
  units_ = units;
  // At least 1, since InUnits divides by it; `units` must not be 0, as NearestTo divides by that.
  steps_ = std::max(steps, 1);
  unit_ = unit;
}

// With 360 units over 255 steps, 90 gives 63.75, so position 64.
int ScrollBar::NearestTo(double value) const {
  // value * steps / units rather than value / (units / steps), so that a
  // value half way between two positions is met exactly.
  return static_cast<int>(std::floor(value * steps_ / units_ + 0.5));
}

QString ScrollBar::ValueInWords() const {
  const QString number = locale().toString(InUnits(value()), 'g', 5);
  return unit_.isEmpty() ? number : number + QLatin1Char(' ') + unit_;
}

void ScrollBar::paintEvent(QPaintEvent* event) {
  // Drawn first, so that the frame lies on top.
  QScrollBar::paintEvent(event);
  QPainter painter(this);
  DrawFocusFrame(painter, *this, rect());
}
