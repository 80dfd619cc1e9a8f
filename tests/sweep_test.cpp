// The button's sweep on the real window (offscreen): the positions it sets
// and draws, re-entry through the events it lets run, its pace, Esc, and
// closing the window in the middle of it, in this process and in a real
// program run. The cases that follow a whole sweep run it unpaced
// (RUOTA_SWEEP_PACE=none); the others run it paced as well.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "language_environment.h"
#include "main_window.h"
#include "main_window_peer.h"
#include "photo.h"
#include "picture_box.h"
#include "session_bus.h"
#include "startup.h"
#include "sweep_pace.h"
#include "window_fixture.h"

namespace {

// A position set on the slider, by the sweep or by the user.
struct Move {
  int position;
  bool bySweep;
};

// The sweep's own positions, forwards by 5 then backwards by 1.
QList<Move> SweepMoves() {
  QList<Move> moves;
  for (int p = 1; p <= 255; p += 5) moves.push_back({p, true});
  for (int p = 255; p >= 1; --p) moves.push_back({p, true});
  return moves;
}

// The frames that a run of moves draws, slider standing at `start`: a
// sweep step draws once itself and once more through the slider's change
// notification when the position changes; a user's move draws through the
// notification alone, and only when the position changes.
QList<int> FramesOf(const QList<Move>& moves, int start) {
  QList<int> frames;
  int standing = start;
  for (const Move& move : moves) {
    const bool changes = move.position != standing;
    if (changes) frames.push_back(move.position);
    if (move.bySweep) frames.push_back(move.position);
    standing = move.position;
  }
  return frames;
}

QList<int> Angles(const QSignalSpy& frames) {
  QList<int> angles;
  for (const QList<QVariant>& frame : frames) angles.push_back(frame.at(0).toInt());
  return angles;
}

// A user's click on the button, queued so that it arrives when the sweep
// lets pending events run.
void PostClick(QPushButton* button) {
  const QPointF centre(button->rect().center());
  const QPointF global(button->mapToGlobal(button->rect().center()));
  QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                      Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                      Qt::NoButton, Qt::NoModifier));
}

// A key pressed on a widget, queued like a user's.
void PostKey(QWidget* widget, Qt::Key key) {
  QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
  QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// Sweeps paced by the display in the windows made while it lives; the test
// program's own setting comes back after it.
class PacedSweeps {
 public:
  explicit PacedSweeps(bool paced) : saved_(qgetenv("RUOTA_SWEEP_PACE")) {
    if (paced) qunsetenv("RUOTA_SWEEP_PACE");
  }
  ~PacedSweeps() { qputenv("RUOTA_SWEEP_PACE", saved_); }

 private:
  const QByteArray saved_;
};

// Calls `action` once, at the first frame that satisfies `when`.
template <typename When, typename Action>
void AtFrame(MainWindow& form, When when, Action action) {
  auto done = std::make_shared<bool>(false);
  QObject::connect(&form, &MainWindow::frameDrawn, &form, [done, when, action](int angle) {
    if (*done || !when(angle)) return;
    *done = true;
    action();
  });
}

// Counts the paints of a widget.
class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// Counts frames and marks the one at which the window received its close.
class CloseWatch : public QObject {
 public:
  explicit CloseWatch(MainWindow& form) {
    form.installEventFilter(this);
    connect(&form, &MainWindow::frameDrawn, this, [this] { ++frames; });
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close && framesAtClose < 0) framesAtClose = frames;
    return false;
  }
  int frames = 0;
  int framesAtClose = -1;
};

// Child mode: the real start-up and event loop with the pictures of `dir`.
// Once the loop runs, the button is clicked; at frame `clickAt` (0: never)
// a second click is queued, at frame `closeAt` the window is closed, and at
// frame `failAt` the source box is given a picture so wide that the next
// redraw fails (its last column index leaves 16 bits). Prints the exit
// status and the frames drawn after the close, then returns the status.
int RunChild(const QString& dir, int clickAt, int closeAt, int failAt) {
  int frames = 0;
  int framesAfterClose = 0;
  bool closed = false;
  QTimer::singleShot(0, [&] {
    MainWindow* form = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<MainWindow*>(widget)) form = found;
    }
    if (form == nullptr) return;
    QObject::connect(form, &MainWindow::frameDrawn, form, [&, form] {
      ++frames;
      if (closed) ++framesAfterClose;
      if (frames == clickAt) PostClick(Parts(*form).sweepButton);
      if (frames == failAt) Parts(*form).sourceBox->SetPicture(Picture::Create(40000, 1, 8));
      if (frames == closeAt)
        QMetaObject::invokeMethod(
            form,
            [&closed, form] {
              closed = true;
              form->close();
            },
            Qt::QueuedConnection);
    });
    Parts(*form).sweepButton->click();
  });
  const BoxCloser boxes;
  const int status = RunWindow(TurnRequest::Shipped(dir));
  std::printf("status %d frames %d after-close %d\n", status, frames, framesAfterClose);
  std::fflush(stdout);
  return status;
}

struct ChildRun {
  QProcess::ExitStatus exitStatus = QProcess::CrashExit;
  int exitCode = -1;
  QByteArray out, err;
};

// Runs this test program in child mode (RunChild), where every message box
// closes itself (BoxCloser).
ChildRun RunChildProcess(const QString& dir, int clickAt, int closeAt, int failAt, bool paced = false) {
  QProcess child;
  QProcessEnvironment environment = WithoutSessionBus(WithLanguage(QProcessEnvironment::systemEnvironment()));
  if (paced) environment.remove("RUOTA_SWEEP_PACE");
  child.setProcessEnvironment(environment);
  child.setProgram(QCoreApplication::applicationFilePath());
  child.setArguments(
      {"--run-program", dir, QString::number(clickAt), QString::number(closeAt), QString::number(failAt)});
  child.start();
  ChildRun run;
  if (!child.waitForFinished(120000)) {
    child.kill();
    child.waitForFinished();
  }
  run.exitStatus = child.exitStatus();
  run.exitCode = child.exitCode();
  run.out = child.readAllStandardOutput();
  run.err = child.readAllStandardError();
  return run;
}

}  // namespace

class SweepTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void sweepSetsEachPositionAndDrawsIt_data();
  void sweepSetsEachPositionAndDrawsIt();
  void clickDuringSweepRunsANestedSweepThenTheOuterGoesOn();
  void sliderMoveDuringSweepIsDrawnThenOverridden();
  void refreshPeriod_data();
  void refreshPeriod();
  void pacedStepsBeginARefreshApart();
  void escStopsEverySweepAtItsNextStep_data();
  void escStopsEverySweepAtItsNextStep();
  void closingStopsTheSweep_data();
  void closingStopsTheSweep();
  void windowShownAgainAfterACloseSweepsAgain();
  void programEndsNormallyWhenClosedMidSweep_data();
  void programEndsNormallyWhenClosedMidSweep();
  void errorInASweepStepEndsTheProgramWithTheReport_data();
  void errorInASweepStepEndsTheProgramWithTheReport();
  void pictureOpenedDuringASweepIsWhatItsNextStepsDraw_data();
  void pictureOpenedDuringASweepIsWhatItsNextStepsDraw();
  void aDialogHoldsTheSweepUntilItCloses_data();
  void aDialogHoldsTheSweepUntilItCloses();

 private:
  std::unique_ptr<TestPictures> pictures_;
  QString photo_;  // a picture of one's own, larger than the fixture's source
};

void SweepTest::initTestCase() {
  // The window closes in some cases here; the test goes on after that.
  QApplication::setQuitOnLastWindowClosed(false);
  qputenv("RUOTA_SWEEP_PACE", "none");
  pictures_ = WritePictures();
  QVERIFY(pictures_);
  photo_ = pictures_->dir.filePath("photo.png");
  QVERIFY(WritePhoto(photo_, 120, 90));
}

void SweepTest::sweepSetsEachPositionAndDrawsIt_data() {
  QTest::addColumn<int>("start");
  QTest::newRow("from the starting position 1, which the first step sets again") << 1;
  QTest::newRow("from 200") << 200;
}

void SweepTest::sweepSetsEachPositionAndDrawsIt() {
  QFETCH(int, start);
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  Parts(form).angleSlider->setValue(start);
  QSignalSpy changed(Parts(form).angleSlider, &QScrollBar::valueChanged);
  QSignalSpy frames(&form, &MainWindow::frameDrawn);
  Parts(form).sweepButton->setFocus();  // the click's focus change would repaint the box once more
  QCoreApplication::processEvents();
  const PaintCount canvasPaints(Parts(form).pictureBox);

  QTest::mouseClick(Parts(form).sweepButton, Qt::LeftButton);

  const QList<Move> moves = SweepMoves();
  QCOMPARE(moves.size(), 306);
  QCOMPARE(Angles(frames), FramesOf(moves, start));
  // The events let through after each step include the canvas's repaint.
  QCOMPARE(canvasPaints.paints, 306);
  // The slider's own notifications: one for every position that changed.
  QList<int> changes;
  for (const QList<QVariant>& change : changed) changes.push_back(change.at(0).toInt());
  QList<int> expectedChanges;
  for (const Move& move : moves) {
    if (move.position != (expectedChanges.isEmpty() ? start : expectedChanges.back())) {
      expectedChanges.push_back(move.position);
    }
  }
  QCOMPARE(changes, expectedChanges);
  QCOMPARE(Parts(form).angleSlider->value(), 1);
  QCOMPARE(form.State().AngleIdx, uint8_t{1});
  QVERIFY(CanvasBytes(form) == ExpectedFrame(*pictures_, 1));
  QVERIFY(Parts(form).sweepButton->isEnabled() && Parts(form).angleSlider->isEnabled());
}

void SweepTest::clickDuringSweepRunsANestedSweepThenTheOuterGoesOn() {
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  QSignalSpy frames(&form, &MainWindow::frameDrawn);
  AtFrame(
      form, [](int angle) { return angle == 11; }, [&form] { PostClick(Parts(form).sweepButton); });

  QTest::mouseClick(Parts(form).sweepButton, Qt::LeftButton);

  // Outer 1, 6, 11; then a whole sweep; then the outer from 16 on.
  const QList<Move> sweep = SweepMoves();
  QList<Move> moves = sweep.mid(0, 3);
  moves += sweep;
  moves += sweep.mid(3);
  QCOMPARE(Angles(frames), FramesOf(moves, 1));
  QCOMPARE(Parts(form).angleSlider->value(), 1);
  QVERIFY(CanvasBytes(form) == ExpectedFrame(*pictures_, 1));
}

void SweepTest::sliderMoveDuringSweepIsDrawnThenOverridden() {
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  QSignalSpy frames(&form, &MainWindow::frameDrawn);
  AtFrame(
      form, [](int angle) { return angle == 31; },
      [&form] {
        QCoreApplication::postEvent(Parts(form).angleSlider,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier));
      });

  QTest::mouseClick(Parts(form).sweepButton, Qt::LeftButton);

  const QList<Move> sweep = SweepMoves();
  QList<Move> moves = sweep.mid(0, 7);  // 1 .. 31
  QCOMPARE(moves.back().position, 31);
  moves.push_back({255, false});
  moves += sweep.mid(7);  // 36 ...
  QCOMPARE(Angles(frames), FramesOf(moves, 1));
  QCOMPARE(Parts(form).angleSlider->value(), 1);
}

void SweepTest::refreshPeriod_data() {
  QTest::addColumn<double>("hertz");
  QTest::addColumn<qint64>("periodNs");
  QTest::newRow("60 Hz") << 60.0 << qint64{16'666'667};
  QTest::newRow("144 Hz") << 144.0 << qint64{6'944'444};
  QTest::newRow("20 Hz, the lowest taken as it is") << 20.0 << qint64{50'000'000};
  QTest::newRow("19.9 Hz counts as 60") << 19.9 << qint64{16'666'667};
  QTest::newRow("0, as a virtual server may say, counts as 60") << 0.0 << qint64{16'666'667};
  QTest::newRow("not a number counts as 60") << std::nan("") << qint64{16'666'667};
}

void SweepTest::refreshPeriod() {
  QFETCH(double, hertz);
  QFETCH(qint64, periodNs);
  QCOMPARE(SweepPace::RefreshPeriodNs(hertz), periodNs);
}

// Each step of a paced sweep begins a refresh after the one before it, and
// the sweep draws what an unpaced one draws. A step's beginning is seen only
// through what comes before and after it: the events the test's own timer
// handles while the sweep lets events run come before the next step begins,
// its slider's change after. From the last such event before one step's
// change to the next step's change, at least a refresh has passed, however
// late this process runs at either end.
void SweepTest::pacedStepsBeginARefreshApart() {
  const PacedSweeps paced(true);
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  const qint64 periodNs = SweepPace::RefreshPeriodNs(form.screen()->refreshRate());
  QElapsedTimer clock;
  clock.start();
  qint64 lastTick = 0;
  QTimer ticks;
  connect(&ticks, &QTimer::timeout, [&] { lastTick = clock.nsecsElapsed(); });
  ticks.start(0);
  // When each step set its position (every step but the first changes it),
  // and the last tick before then.
  QList<qint64> stepTimes;
  QList<qint64> ticksBefore;
  connect(Parts(form).angleSlider, &QScrollBar::valueChanged, &form, [&] {
    stepTimes.push_back(clock.nsecsElapsed());
    ticksBefore.push_back(lastTick);
  });
  QSignalSpy frames(&form, &MainWindow::frameDrawn);
  AtFrame(
      form, [](int angle) { return angle == 61; }, [&form] { PostKey(Parts(form).angleSlider, Qt::Key_Escape); });

  QTest::mouseClick(Parts(form).sweepButton, Qt::LeftButton);
  ticks.stop();

  QCOMPARE(Angles(frames), FramesOf(SweepMoves().mid(0, 13), 1));  // 1, 6, ..., 61
  QCOMPARE(stepTimes.size(), 12);
  for (int k = 1; k < stepTimes.size(); ++k) {
    QVERIFY2(stepTimes[k] - ticksBefore[k - 1] >= periodNs,
             qPrintable(QStringLiteral("steps %1 and %2 began within %3 ns")
                            .arg(k)
                            .arg(k + 1)
                            .arg(stepTimes[k] - ticksBefore[k - 1])));
  }
}

void SweepTest::escStopsEverySweepAtItsNextStep_data() {
  QTest::addColumn<bool>("paced");
  QTest::addColumn<bool>("nested");
  QTest::newRow("a sweep") << false << false;
  QTest::newRow("a sweep and the one nested in it") << false << true;
  QTest::newRow("a paced sweep") << true << false;
  QTest::newRow("a paced sweep and the one nested in it") << true << true;
}

// Esc, pressed while a step's events run, ends every running sweep there: the
// slider stays at that step's position, and a slider move that came before
// Esc is drawn as usual. A sweep begun after Esc runs.
void SweepTest::escStopsEverySweepAtItsNextStep() {
  QFETCH(bool, paced);
  QFETCH(bool, nested);
  const PacedSweeps pace(paced);
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  QSignalSpy frames(&form, &MainWindow::frameDrawn);
  const QList<Move> sweep = SweepMoves();
  QList<Move> moves = sweep.mid(0, 3);  // 1, 6, 11
  if (nested) {
    AtFrame(
        form, [](int angle) { return angle == 11; }, [&form] { PostClick(Parts(form).sweepButton); });
    moves += sweep.mid(0, 5);  // the nested sweep's 1 .. 21
  } else {
    AtFrame(
        form, [](int angle) { return angle == 11; }, [&form] { PostKey(Parts(form).angleSlider, Qt::Key_Right); });
    moves.push_back({12, false});
    moves += sweep.mid(3, 2);  // 16, 21
  }
  AtFrame(
      form, [&frames](int angle) { return angle == 21 && frames.size() > 5; },
      [&form] { PostKey(Parts(form).angleSlider, Qt::Key_Escape); });

  QTest::mouseClick(Parts(form).sweepButton, Qt::LeftButton);

  QCOMPARE(Angles(frames), FramesOf(moves, 1));
  QCOMPARE(Parts(form).angleSlider->value(), 21);
  QVERIFY(CanvasBytes(form) == ExpectedFrame(*pictures_, 21));

  // Esc again with no sweep running does nothing; the next click sweeps.
  QTest::keyClick(Parts(form).angleSlider, Qt::Key_Escape);
  AtFrame(
      form, [](int angle) { return angle == 36; }, [&form] { PostKey(Parts(form).pictureBox, Qt::Key_Escape); });
  frames.clear();
  QTest::mouseClick(Parts(form).sweepButton, Qt::LeftButton);
  QCOMPARE(Angles(frames), FramesOf(sweep.mid(0, 8), 21));
}

void SweepTest::closingStopsTheSweep_data() {
  QTest::addColumn<bool>("paced");
  QTest::addColumn<bool>("nested");
  QTest::addColumn<bool>("destroy");
  QTest::addColumn<int>("endAt");  // the frame at which the window goes
  QTest::newRow("closed during the sweep") << false << false << false << 100;
  QTest::newRow("closed during a nested sweep") << false << true << false << 400;
  QTest::newRow("destroyed during the sweep") << false << false << true << 100;
  QTest::newRow("destroyed during a nested sweep") << false << true << true << 400;
  QTest::newRow("closed during a paced sweep") << true << false << false << 20;
  QTest::newRow("closed during a paced nested sweep") << true << true << false << 30;
  QTest::newRow("destroyed during a paced sweep") << true << false << true << 20;
  QTest::newRow("destroyed during a paced nested sweep") << true << true << true << 30;
}

// The sweep draws nothing once the window has closed; a window destroyed
// under it is not touched again (AddressSanitizer would catch it).
void SweepTest::closingStopsTheSweep() {
  QFETCH(bool, paced);
  QFETCH(bool, nested);
  QFETCH(bool, destroy);
  QFETCH(int, endAt);
  const PacedSweeps pace(paced);
  QPointer<MainWindow> form = new MainWindow(pictures_->Path());
  QVERIFY(LoadAndShow(*form));
  CloseWatch watch(*form);
  if (nested)
    AtFrame(
        *form, [&watch](int) { return watch.frames == 10; }, [&form] { PostClick(Parts(*form).sweepButton); });
  int framesAtEnd = -1;
  AtFrame(
      *form, [&watch, endAt](int) { return watch.frames == endAt; },
      [&] {
        if (destroy) {
          QTimer::singleShot(0, [&] {
            framesAtEnd = watch.frames;
            delete form.data();
          });
        } else {
          QMetaObject::invokeMethod(form, "close", Qt::QueuedConnection);
        }
      });

  Parts(*form).sweepButton->click();

  QCoreApplication::processEvents();
  if (destroy) {
    QVERIFY(form.isNull());
    QCOMPARE(watch.frames, framesAtEnd);
  } else {
    QVERIFY(!form.isNull());
    QVERIFY(watch.framesAtClose >= endAt);
    QCOMPARE(watch.frames, watch.framesAtClose);
    QVERIFY(!form->isVisible());
    delete form.data();
  }
}

// A window closed (during a sweep or not) and shown again runs every step
// of its next sweep.
void SweepTest::windowShownAgainAfterACloseSweepsAgain() {
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  AtFrame(
      form, [](int angle) { return angle == 51; },
      [&form] { QMetaObject::invokeMethod(&form, "close", Qt::QueuedConnection); });
  Parts(form).sweepButton->click();
  QVERIFY(!form.isVisible());

  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form, 60000));  // a limit for a machine under load, not a pause
  Parts(form).angleSlider->setValue(1);
  QSignalSpy frames(&form, &MainWindow::frameDrawn);
  Parts(form).sweepButton->click();
  QCOMPARE(Angles(frames), FramesOf(SweepMoves(), 1));
  QVERIFY(CanvasBytes(form) == ExpectedFrame(*pictures_, 1));
}

void SweepTest::programEndsNormallyWhenClosedMidSweep_data() {
  QTest::addColumn<bool>("paced");
  QTest::addColumn<int>("clickAt");
  QTest::addColumn<int>("closeAt");
  QTest::newRow("closed during the sweep") << false << 0 << 100;
  QTest::newRow("closed during a nested sweep") << false << 10 << 400;
  QTest::newRow("closed during a paced sweep") << true << 0 << 20;
  QTest::newRow("closed during a paced nested sweep") << true << 10 << 30;
}

// The real start-up and event loop in a child process: the program ends
// with status 0 after the close, drawing nothing more.
void SweepTest::programEndsNormallyWhenClosedMidSweep() {
  QFETCH(bool, paced);
  QFETCH(int, clickAt);
  QFETCH(int, closeAt);
  const ChildRun run = RunChildProcess(pictures_->Path(), clickAt, closeAt, 0, paced);
  QVERIFY2(run.exitStatus == QProcess::NormalExit && run.exitCode == 0, run.err.constData());
  QVERIFY2(run.out.startsWith("status 0 frames "), run.out.constData());
  QVERIFY2(run.out.contains(" after-close 0"), run.out.constData());
  const int frames = run.out.split(' ').at(3).toInt();
  QVERIFY(frames >= closeAt && frames <= closeAt + 1);
}

void SweepTest::errorInASweepStepEndsTheProgramWithTheReport_data() {
  QTest::addColumn<int>("clickAt");
  QTest::addColumn<int>("failAt");
  QTest::newRow("in the sweep") << 0 << 50;
  QTest::newRow("in a nested sweep") << 10 << 400;
}

// A redraw that fails inside a sweep ends the program on the spot: the
// report on standard error, and in its box in Italian, status 1, the event
// loop never returning.
void SweepTest::errorInASweepStepEndsTheProgramWithTheReport() {
  QFETCH(int, clickAt);
  QFETCH(int, failAt);
  const ChildRun run = RunChildProcess(pictures_->Path(), clickAt, 0, failAt);
  QCOMPARE(run.exitStatus, QProcess::NormalExit);
  QCOMPARE(run.exitCode, 1);
  QVERIFY2(
      run.err.contains("\nruota: overflow\n") && run.err.contains("\nmessage: valore fuori dai limiti (overflow)\n"),
      run.err.constData());
  QVERIFY2(run.out.isEmpty(), run.out.constData());
}

// Frames a sweep draws on with a picture opened in its course: its own up
// to the moment of the open, `framesAtOpen` of them; the frame for the
// slider's position once more, on the new picture; then the rest.
QList<int> FramesAroundAnOpen(qsizetype framesAtOpen) {
  QList<int> sweep = FramesOf(SweepMoves(), 1);
  if (framesAtOpen < 1) return sweep;
  QList<int> frames = sweep.mid(0, framesAtOpen);
  frames.push_back(frames.back());
  frames += sweep.mid(framesAtOpen);
  return frames;
}

// Esc, queued once `when` holds at a frame, and `frames` further on: a
// paced sweep need not run its five seconds to show that it goes on.
template <typename When>
void StopFramesAfter(MainWindow& form, int frames, When when) {
  auto left = std::make_shared<int>(-1);
  QObject::connect(&form, &MainWindow::frameDrawn, &form, [&form, left, frames, when] {
    if (*left < 0 && when()) *left = frames;
    if (*left > 0 && --*left == 0) PostKey(Parts(form).angleSlider, Qt::Key_Escape);
  });
}

void SweepTest::pictureOpenedDuringASweepIsWhatItsNextStepsDraw_data() {
  QTest::addColumn<bool>("paced");
  QTest::addColumn<bool>("dropped");
  QTest::newRow("opened") << false << false;
  QTest::newRow("dropped") << false << true;
  QTest::newRow("opened during a paced sweep") << true << false;
  QTest::newRow("dropped during a paced sweep") << true << true;
}

// A picture opened from the events a step lets run (or dropped there, and
// opened once the drop is over) takes the place of the old one, which is
// freed: the steps that follow draw the new one and touch nothing of the
// old (AddressSanitizer would catch it), and the sweep ends at 1 on it. A
// paced sweep is stopped 20 frames after the open.
void SweepTest::pictureOpenedDuringASweepIsWhatItsNextStepsDraw() {
  QFETCH(bool, paced);
  QFETCH(bool, dropped);
  const PacedSweeps pace(paced);
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  QSignalSpy frames(&form, &MainWindow::frameDrawn);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(photo_)});
  AtFrame(
      form, [](int angle) { return angle == 51; },
      [&] {
        QMetaObject::invokeMethod(
            &form,
            [&] {
              if (!dropped) {
                QVERIFY(form.OpenPicture(photo_));
                return;
              }
              const QPoint at = Parts(form).pictureBox->geometry().center();
              QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
              QApplication::sendEvent(&form, &enter);
              QVERIFY(enter.isAccepted());
              DeliverDrop(form, at, Qt::CopyAction, data);
            },
            Qt::QueuedConnection);
      });
  qsizetype framesAtOpen = -1;
  connect(&form, &QWidget::windowTitleChanged, [&] { framesAtOpen = frames.size(); });
  if (paced) StopFramesAfter(form, 20, [&framesAtOpen] { return framesAtOpen >= 0; });

  QTest::mouseClick(Parts(form).sweepButton, Qt::LeftButton);

  // Opened after the step at 51, or at the step after it for a drop.
  const qsizetype at51 = FramesOf(SweepMoves(), 1).indexOf(51);
  QVERIFY(framesAtOpen >= at51 + 2 && framesAtOpen <= at51 + 4);
  QCOMPARE(Angles(frames), FramesAroundAnOpen(framesAtOpen).mid(0, frames.size()));
  if (!paced) QCOMPARE(Parts(form).angleSlider->value(), 1);
  QCOMPARE(form.windowTitle(), QStringLiteral("Ruota \u2014 photo.png"));
  QVERIFY(CanvasBytes(form) == ConvertedFrame(photo_, Parts(form).angleSlider->value()));
}

void SweepTest::aDialogHoldsTheSweepUntilItCloses_data() {
  QTest::addColumn<QString>("entry");
  QTest::newRow("open") << "open";
  QTest::newRow("save a frame") << "save";
  QTest::newRow("export the sweep") << "export";
  QTest::newRow("about") << "about";
}

// The menu's entries during a paced sweep: while their dialog is open, and
// while the export's progress shows, no step is drawn and the canvas stays
// as the step left it; afterwards the sweep goes on (and is stopped 20
// frames later).
void SweepTest::aDialogHoldsTheSweepUntilItCloses() {
  QFETCH(QString, entry);
  const PacedSweeps pace(true);
  QTemporaryDir out;
  const QString output = out.filePath(entry == "save" ? "frame.gif" : "turn.gif");
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  MainWindowPeer::SetProgressDelay(form, 0);
  QAction* action = entry == "open"     ? Parts(form).openAction
                    : entry == "save"   ? Parts(form).saveAction
                    : entry == "export" ? Parts(form).exportAction
                                        : Parts(form).aboutAction;
  QSignalSpy frames(&form, &MainWindow::frameDrawn);
  AtFrame(
      form, [](int angle) { return angle == 51; },
      [action] { QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection); });
  qsizetype framesAtOpen = -1;
  connect(&form, &QWidget::windowTitleChanged, [&] { framesAtOpen = frames.size(); });

  // Watches the dialogs as they come, holding each open for a while.
  const QStringList dialogs = entry == "about"    ? QStringList{"QMessageBox"}
                              : entry == "export" ? QStringList{"QFileDialog", "QProgressDialog"}
                                                  : QStringList{"QFileDialog"};
  const std::vector<uint8_t> atStep = ExpectedFrame(*pictures_, 51);
  QStringList held;
  QElapsedTimer shown;
  qsizetype framesWhenShown = -1;
  QTimer poll;
  connect(&poll, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    auto* progress = form.findChild<QProgressDialog*>();
    if (progress != nullptr && progress->isVisible()) dialog = progress;
    if (dialog == nullptr) return;
    if (framesWhenShown < 0) {
      framesWhenShown = frames.size();
      shown.start();
    }
    QVERIFY2(frames.size() == framesWhenShown, qPrintable(dialog->metaObject()->className()));
    QVERIFY(CanvasBytes(form) == atStep);
    if (dialog == progress) {
      if (!held.contains("QProgressDialog")) held << "QProgressDialog";
      return;  // it goes by itself
    }
    if (shown.elapsed() < 200) return;  // a dozen refreshes
    held << dialog->metaObject()->className();
    framesWhenShown = -1;
    if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
      AnswerFileDialog(*files, entry == "open" ? photo_ : output);
    } else {
      QTest::keyClick(dialog, Qt::Key_Return);
    }
  });
  poll.start(2);
  StopFramesAfter(form, 20,
                  [&] { return held.size() == dialogs.size() && QApplication::activeModalWidget() == nullptr; });

  QTest::mouseClick(Parts(form).sweepButton, Qt::LeftButton);
  poll.stop();

  QCOMPARE(held, dialogs);
  const qsizetype at51 = FramesOf(SweepMoves(), 1).indexOf(51);
  QVERIFY(frames.size() >= at51 + 20);
  QCOMPARE(Angles(frames), FramesAroundAnOpen(framesAtOpen).mid(0, frames.size()));
  const int position = Parts(form).angleSlider->value();
  QVERIFY(CanvasBytes(form) ==
          (entry == "open" ? ConvertedFrame(photo_, position) : ExpectedFrame(*pictures_, position)));
  if (entry == "save" || entry == "export") QVERIFY(QFileInfo(output).size() > 0);
}

int main(int argc, char** argv) {
  // The folder the dialogs keep goes to a scratch directory, not the user's settings.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  QApplication application(argc, argv);
  QApplication::setApplicationName("Ruota");
  if (argc == 6 && std::strcmp(argv[1], "--run-program") == 0) {
    return RunChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  }
  SweepTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "sweep_test.moc"
