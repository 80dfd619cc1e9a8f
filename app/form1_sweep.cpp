// The Click handler of Command1: the slider sweeps through its range by
// itself, forwards 1, 6, ..., 251 in steps of 5, then backwards 255, 254,
// ..., 1: 306 steps (sweep_positions.h). Each step sets the slider through its ordinary setter
// (its change notification draws as usual), draws, and lets pending events
// run. There is no timer, no flag and no disabled control, so a slider move
// in between is drawn and then overridden by the next step, and a click runs
// a whole second sweep inside this one, after which this one goes on from its
// own counter.
#include <cstdint>

#include <QCoreApplication>
#include <QPointer>
#include <QScrollBar>

#include "error_report.h"
#include "form1.h"
#include "sweep_positions.h"

void Form1::Command1_Click() {
  RunHandler([this] {
    // Pending events may close the window and, where it lives on the heap,
    // destroy it. After they have run, the sweep looks at nothing but this
    // guard before touching the window again, and stops once the window is
    // closed or gone.
    const QPointer<Form1> window(this);
    const auto step = [&window](int16_t counter) {
      window->HScroll1->setValue(counter);
      window->dorotate();
      QCoreApplication::processEvents();
      return !window.isNull() && !window->closed_;
    };
    for (const int16_t counter : SweepPositions()) {
      if (!step(counter)) return;
    }
  });
}
