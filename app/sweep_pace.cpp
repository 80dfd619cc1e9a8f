#include "sweep_pace.h"

#include <cmath>

#include <QByteArray>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "error_report.h"
#include "file_name.h"

namespace {

constexpr double kFallbackHertz = 60.0;
constexpr double kLowestHertz = 20.0;

// RUOTA_SWEEP_PACE: "none" turns the pace off; unset or empty keeps it. Any
// other value is a mistake worth a line on standard error, and keeps it too.
bool PacedByEnvironment() {
  const QByteArray pace = qgetenv("RUOTA_SWEEP_PACE");
  if (pace == "none") return false;
  if (!pace.isEmpty()) {
    Complain(Text(QT_TRANSLATE_NOOP("ruota",
                                    "RUOTA_SWEEP_PACE=%1 is not known (only \"none\" is); the sweep keeps to the "
                                    "display's refresh"))
                 .Arg(QuotedName(NameFromBytes(pace))));
  }
  return true;
}

}  // namespace

SweepPace::SweepPace(QWidget* window) : QObject(window), window_(window), paced_(PacedByEnvironment()) {}

qint64 SweepPace::RefreshPeriodNs(double hertz) {
  if (!(hertz >= kLowestHertz)) hertz = kFallbackHertz;  // NaN too
  return std::llround(1e9 / hertz);
}

void SweepPace::StepBegins() { sinceStep_.start(); }

bool SweepPace::AwaitNextStep() {
  if (!paced_ || !sinceStep_.isValid()) return true;
  const QPointer<SweepPace> self(this);
  for (;;) {
    const QScreen* screen = window_->screen();
    const qint64 periodNs = RefreshPeriodNs(screen != nullptr ? screen->refreshRate() : 0.0);
    const qint64 leftNs = periodNs - sinceStep_.nsecsElapsed();
    if (leftNs <= 0) return true;

    QEventLoop loop;
    QTimer timer;
    bool timeUp = false;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, [&timeUp, &loop] {
      timeUp = true;
      loop.quit();
    });
    connect(this, &SweepPace::interrupted, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>((leftNs + 999'999) / 1'000'000));  // whole milliseconds, never short
    loop.exec();
    if (self.isNull()) return false;
    // Interrupted, or the application is leaving its event loops: no more
    // waiting. When the time is up, a nested sweep may have stepped
    // meanwhile, so the period is counted again from its latest step.
    if (!timeUp) return true;
  }
}

void SweepPace::Interrupt() { emit interrupted(); }
