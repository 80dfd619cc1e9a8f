/*
 * Turns a key press on a watched slider into one slider action and consumes it, letting everything
 * else through untouched.
 */
#include "slider_keys.h"

#include <QAbstractSlider>
#include <QKeyEvent>

bool SliderKeys::eventFilter(QObject* watched, QEvent* event) {
  auto* slider = qobject_cast<QAbstractSlider*>(watched);
  // The type test must precede the cast to QKeyEvent below.
  if (slider == nullptr || event->type() != QEvent::KeyPress) return false;
  QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
  // Modifiers are not looked at, so Shift+Right steps like Right.
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      action = QAbstractSlider::SliderSingleStepAdd;
      break;
    case Qt::Key_Left:
    case Qt::Key_Up:
      action = QAbstractSlider::SliderSingleStepSub;
      break;
    case Qt::Key_PageDown:
      action = QAbstractSlider::SliderPageStepAdd;
      break;
    case Qt::Key_PageUp:
      action = QAbstractSlider::SliderPageStepSub;
      break;
    case Qt::Key_Home:
      action = QAbstractSlider::SliderToMinimum;
      break;
    case Qt::Key_End:
      action = QAbstractSlider::SliderToMaximum;
      break;
    default:
      return false;
  }
  slider->triggerAction(action);
  event->accept();
  // True stops delivery; with false the slider would handle the key as well.
  return true;
}
