// Ten thousand seeded random user events on the real window: clicks on the
// slider's arrows and trough, keys, drags of the thumb, and clicks on the
// button, whose sweeps take more events from a timer while they run, so
// sweeps nest in sweeps and slider moves land between their steps. Half-way
// the window is closed inside a nested sweep, destroyed once everything has
// unwound, and a new window goes on. After every event outside a sweep the
// canvas must hold the turning core's frame for the slider's position. The
// sanitizer build runs this under AddressSanitizer and LeakSanitizer.

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "main_window.h"
#include "main_window_peer.h"
#include "window_fixture.h"

namespace {

constexpr int kEvents = 10000;
constexpr uint32_t kSeed = 20261222;
// The events that are clicks on the button. Each sweep takes one event per
// step (306), so 1100 and 5000 fall inside the sweeps begun at 1000 and
// 4900, and 7150 inside the one begun at 7000.
constexpr int kClicks[] = {1000, 1100, 3000, 4900, 5000, 7000, 7150};
// Inside the nested sweep begun at 5000: the first window closes.
constexpr int kCloseAt = 5100;

const Qt::Key kKeys[] = {Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,   Qt::Key_Down,
                         Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};

class Stress {
 public:
  explicit Stress(const TestPictures& pictures) : pictures_(pictures) { Open(); }

  void Run() {
    while (events_ < kEvents && !QTest::currentTestFailed()) {
      OneEvent();
      if (closedInSweep_) {
        // Everything of the closed window has unwound: it goes, a new one
        // takes over.
        QVERIFY(window_->isHidden());
        QCOMPARE(depth_, 0);
        Open();
        closedInSweep_ = false;
      }
      QCoreApplication::processEvents();
      const int position = Parts(*window_).angleSlider->sliderPosition();
      QVERIFY(position >= 1 && position <= 255);
      if (CanvasBytes(*window_) != ExpectedFrame(pictures_, position)) {
        QFAIL(qPrintable(
            QStringLiteral("after event %1 the canvas is not the frame for position %2").arg(events_).arg(position)));
      }
    }
    QCOMPARE(sweeps_, static_cast<int>(std::size(kClicks)));
    QCOMPARE(nestedSweeps_, 3);
    QCOMPARE(windows_, 2);
    // The events did move the slider, over its whole range.
    QVERIFY2(frames_ > kEvents, qPrintable(QString::number(frames_)));
    QVERIFY(reachedFirst_ && reachedLast_);
  }

 private:
  void Open() {
    window_ = std::make_unique<MainWindow>(pictures_.Path());
    QVERIFY(!window_->LoadPictures());
    QObject::connect(window_.get(), &MainWindow::frameDrawn, [this](int angle) {
      ++frames_;
      reachedFirst_ = reachedFirst_ || angle == 1;
      reachedLast_ = reachedLast_ || angle == 255;
    });
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    ++windows_;
  }

  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

  // One user event. A click on the button runs a whole sweep before it
  // returns; the sweep's event processing takes the next events from the
  // timer, one per step.
  void OneEvent() {
    ++events_;
    QScrollBar* bar = Parts(*window_).angleSlider;
    if (std::find(std::begin(kClicks), std::end(kClicks), events_) != std::end(kClicks)) {
      ++sweeps_;
      if (depth_ > 0) ++nestedSweeps_;
      ++depth_;
      if (depth_ == 1) QTimer::singleShot(0, [this] { DuringSweep(); });
      QTest::mouseClick(Parts(*window_).sweepButton, Qt::LeftButton);
      --depth_;
      return;
    }
    const int kind = Pick(100);
    if (kind < 30) {
      const BarPart arrows[] = {BarPart::SubLine, BarPart::AddLine};
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, PartCentre(*bar, arrows[Pick(2)]));
    } else if (kind < 55) {
      const BarPart trough[] = {BarPart::SubPage, BarPart::AddPage};
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, PartCentre(*bar, trough[Pick(2)]));
    } else if (kind < 85) {
      QTest::keyClick(bar, kKeys[Pick(8)]);
    } else {
      // A drag along the bar, sometimes past either end of it.
      QPoint at = PartCentre(*bar, BarPart::Thumb);
      MousePress(bar, at);
      for (int moves = 1 + Pick(6); moves > 0; --moves) {
        at.setX(std::uniform_int_distribution<int>(-20, bar->width() + 20)(random_));
        MouseMove(bar, at);
      }
      MouseRelease(bar, at);
    }
  }

  // Runs inside a sweep's event processing, one event per firing, until
  // every sweep has returned. Half-way it closes the window instead.
  void DuringSweep() {
    if (depth_ == 0 || closedInSweep_ || events_ >= kEvents) return;
    // The next step's event, pending before this one runs, so that a sweep
    // that this event starts takes its events from the same chain.
    QTimer::singleShot(0, [this] { DuringSweep(); });
    if (events_ + 1 == kCloseAt) {
      ++events_;
      QCOMPARE(depth_, 2);
      closedInSweep_ = true;
      window_->close();
      return;
    }
    OneEvent();
  }

  const TestPictures& pictures_;
  std::unique_ptr<MainWindow> window_;
  std::mt19937 random_{kSeed};
  int events_ = 0;
  int sweeps_ = 0;
  int nestedSweeps_ = 0;
  int depth_ = 0;
  int windows_ = 0;
  bool closedInSweep_ = false;
  int frames_ = 0;
  bool reachedFirst_ = false;
  bool reachedLast_ = false;
};

}  // namespace

class StressTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qputenv("RUOTA_SWEEP_PACE", "none"); }
  void randomEventsSweepsAndACloseEndOnTheRightFrame() {
    const std::unique_ptr<TestPictures> pictures = WritePictures();
    QVERIFY(pictures != nullptr);
    Stress stress(*pictures);
    stress.Run();
  }
};

QTEST_MAIN(StressTest)
#include "stress_test.moc"
