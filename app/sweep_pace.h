#pragma once
// The pace of the window's sweeps: one step a display refresh, so that every
// frame of a sweep reaches the screen and a person sees the picture turn.
//
// Each step marks its beginning (StepBegins). Once its pending events have
// run, the sweep goes on waiting in the event loop (AwaitNextStep), where
// input and repaints are handled at once, until one refresh has passed since
// the latest step of any sweep of the window began: a sweep nested in another
// counts too, so the outer one waits a refresh after the nested one's last
// step. Closing the window or stopping the sweeps ends every wait at once
// (Interrupt).
//
// The refresh is that of the window's screen; a screen that reports 0 or
// less than 20 Hz, as a virtual X server may, counts as 60 Hz. With
// RUOTA_SWEEP_PACE=none in the environment there is no wait: each step then
// follows the previous one as soon as its pending events have run.

#include <QElapsedTimer>
#include <QObject>

class QWidget;

class SweepPace : public QObject {
  Q_OBJECT

 public:
  // Paces the sweeps of `window`, whose child it becomes.
  explicit SweepPace(QWidget* window);

  // The refresh period, in nanoseconds, of a screen that reports `hertz`.
  static qint64 RefreshPeriodNs(double hertz);

  void StepBegins();

  // Waits as above. Returns false when the window went during the wait: the
  // pace went with it, and the caller must touch nothing of the window.
  bool AwaitNextStep();

  // Ends every wait now; their sweeps see why when they look.
  void Interrupt();

 signals:
  void interrupted();

 private:
  QWidget* const window_;
  const bool paced_;
  QElapsedTimer sinceStep_;  // since the latest step of any sweep began; invalid before the first
};
