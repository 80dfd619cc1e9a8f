// The Click handler of sweepButton: the slider sweeps through its range by
// itself, forwards 1, 6, ..., 251 in steps of 5, then backwards 255, 254,
// ..., 1: 306 steps (sweep_positions.h). Each step sets the slider through
// its ordinary setter (its change notification draws as usual), draws, and
// lets pending events run, going on waiting in the event loop until the
// frame has had one display refresh (sweep_pace.h). No control is disabled, so a slider move
// in between is drawn and then overridden by the next step, and a click runs
// a whole second sweep inside this one, after which this one goes on from its
// own counter.
//
// Esc stops every running sweep, nested ones included, at its next step; the
// slider stays where the last step put it. Closing the window stops them too.
// At its end a photo is drawn at rest at once (DrawAtRest); stopped, it is
// drawn at rest once the slider has rested, as after any other move.
#include <cstdint>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

#include "error_report.h"
#include "main_window.h"
#include "scroll_bar.h"
#include "sweep_pace.h"
#include "sweep_positions.h"

void MainWindow::OnSweepClicked() {
  RunHandler([this] {
    // Pending events may close the window and, where it lives on the heap,
    // destroy it. After they have run, the sweep looks at nothing but this
    // guard before touching the window again, and stops once the window is
    // closed or gone, or once Esc has been pressed since it began.
    const QPointer<MainWindow> window(this);
    const unsigned stopsAtStart = sweepStops_;
    const auto goesOn = [&window, stopsAtStart] {
      return !window.isNull() && !window->closed_ && window->sweepStops_ == stopsAtStart;
    };
    const auto step = [&window, &goesOn](int16_t counter) {
      window->pace_->StepBegins();
      window->angleSlider->setValue(counter);
      window->DrawFrame();
      QCoreApplication::processEvents();
      if (!goesOn()) return false;
      return window->pace_->AwaitNextStep() && goesOn();
    };
    for (const int16_t counter : SweepPositions()) {
      if (!step(counter)) return;
    }
    // A photo's last frame at rest, at once.
    window->DrawAtRest();
  });
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  ++sweepStops_;
  pace_->Interrupt();
  event->accept();
}
