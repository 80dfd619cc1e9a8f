// A picture of one's own in the window on Qt's offscreen platform: its first
// frame at the degrees asked for, the slider's angle in degrees to
// assistive technology and in its tooltip, and a photo drawn for speed
// while the slider moves and again at rest once it rests, and at the
// sweep's end: each frame the one the files hold.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "main_window.h"
#include "main_window_peer.h"
#include "photo.h"
#include "picture_box.h"
#include "picture_turn.h"
#include "turn_frames.h"
#include "window_fixture.h"

namespace {

std::vector<uint8_t> Bytes(const Picture& picture) {
  return std::vector<uint8_t>(picture.Bits(), picture.Bits() + picture.ByteCount());
}

// The frame in the box as it should be at `angle`: the files' frame of the
// window's own pictures, in colours for a photo.
std::vector<uint8_t> FilesFrame(const MainWindow& form, const TurnOrigin& origin, const FrameAngle& angle) {
  const TurnFrames frames(MainWindowPeer::FileCanvas(form), MainWindowPeer::FileSource(form), origin);
  if (!frames.InColours()) {
    const std::unique_ptr<Picture> frame = frames.NewFrame();
    TurnFrames::Room room;
    return frames.DrawIndexed(angle, *frame, room) ? Bytes(*frame) : std::vector<uint8_t>{};
  }
  const std::unique_ptr<Picture> frame = frames.NewColourFrame();
  return frames.DrawColours(angle, *frame) ? Bytes(*frame) : std::vector<uint8_t>{};
}

// The photo in the box as it should be at rest at `angle`: the box's own
// source (at its device pixels) turned at rest on a transparent canvas of
// the box's.
std::vector<uint8_t> AtRestInTheBox(const MainWindow& form, const FrameAngle& angle) {
  const Picture& shown = *Parts(form).pictureBox->GetPicture();
  const std::unique_ptr<Picture> canvas = Picture::Create(shown.Width(), shown.Height(), 32);
  if (!PictureTurn(*Parts(form).sourceBox->GetPicture()).Draw(*canvas, angle, TurnQuality::kResting)) return {};
  return Bytes(*canvas);
}

TurnOrigin MadeFor(TurnOrigin::Turn turn) {
  TurnOrigin origin;
  origin.canvas = TurnOrigin::Canvas::kMade;
  origin.turn = turn;
  origin.colours = 256;
  return origin;
}

}  // namespace

class MainWindowTurnTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QApplication::setApplicationName("Ruota");
    QVERIFY(dir_.isValid());
    few_ = dir_.filePath("poche.png");
    photo_ = dir_.filePath("foto.png");
    smallPhoto_ = dir_.filePath("fotina.png");
    QVERIFY(WritePhoto(few_, 90, 60));
    QVERIFY(WriteManyColoursPhoto(photo_, 120, 80));
    // 600 pixels of as many colours: a photo, whose sweep of 612 redraws
    // stays short under the sanitizers too.
    QVERIFY(WriteManyColoursPhoto(smallPhoto_, 30, 20));
  }
  void firstFrameAtTheDegreesAskedFor();
  void sliderSaysItsAngleInDegrees();
  void photoIsDrawnAtRestOnceTheSliderRests();
  void photoIsDrawnAtRestAtTheSweepsEnd();

 private:
  QTemporaryDir dir_;
  QString few_;
  QString photo_;
  QString smallPhoto_;
};

// --degrees 90: the first frame is the exact quarter turn the files hold,
// the slider at the position nearest to it (64); the slider's first move
// takes the turn back to its positions.
void MainWindowTurnTest::firstFrameAtTheDegreesAskedFor() {
  TurnRequest request = TurnRequest::Shipped(QStringLiteral("/nonexistent"));
  request.source = few_;
  MainWindow form(request);
  form.SetStartAngle(FrameAngle::Degrees(90));
  QVERIFY(!form.LoadPictures());
  QCOMPARE(Parts(form).angleSlider->value(), 64);
  QCOMPARE(form.ShownAngle(), FrameAngle::Degrees(90));
  const TurnOrigin exact = MadeFor(TurnOrigin::Turn::kExact);
  QVERIFY(CanvasBytes(form) == FilesFrame(form, exact, FrameAngle::Degrees(90)));
  // The angle on show, then how to open a picture, as the box's tooltip says.
  const QString hint = Parts(form).pictureBox->toolTip();
  QVERIFY(!hint.isEmpty());
  QCOMPARE(Parts(form).pictureBox->accessibleDescription(), "ruotata di 90 gradi. " + hint);
  const QString saved = dir_.filePath("novanta.png");
  QVERIFY(form.SaveFrame(saved));
  QImage frame(saved);
  QCOMPARE(frame.size(),
           QSize(Parts(form).pictureBox->GetPicture()->Width(), Parts(form).pictureBox->GetPicture()->Height()));

  Parts(form).angleSlider->setValue(65);
  QCOMPARE(form.ShownAngle(), FrameAngle::Position(65));
  QVERIFY(CanvasBytes(form) == FilesFrame(form, exact, FrameAngle::Position(65)));
  QCOMPARE(Parts(form).pictureBox->accessibleDescription(), "ruotata all'indice 65 di 255. " + hint);
}

// Position K is K * 360 / 255 degrees, as assistive technology reads the
// slider's value and sets it, and as its tooltip says, in Italian.
void MainWindowTurnTest::sliderSaysItsAngleInDegrees() {
  TurnRequest request = TurnRequest::Shipped(QStringLiteral("/nonexistent"));
  request.source = few_;
  MainWindow form(request);
  QVERIFY(!form.LoadPictures());
  QScrollBar* slider = Parts(form).angleSlider;
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(slider);
  QVERIFY(accessible != nullptr && accessible->valueInterface() != nullptr);
  QAccessibleValueInterface* value = accessible->valueInterface();
  QCOMPARE(value->currentValue().toDouble(), 360.0 / 255.0);
  QCOMPARE(value->minimumValue().toDouble(), 360.0 / 255.0);
  QCOMPARE(value->maximumValue().toDouble(), 360.0);
  QVERIFY(slider->toolTip().contains(QStringLiteral("1,41 gradi")));
  slider->setValue(64);
  QCOMPARE(value->currentValue().toDouble(), 64 * 360.0 / 255.0);
  QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("90,353 gradi"));
  QVERIFY(slider->toolTip().contains(QStringLiteral("90,35 gradi (posizione 64 di 255)")));
  value->setCurrentValue(180.0);  // 127.5 positions: the nearer half up
  QCOMPARE(slider->value(), 128);
  QCOMPARE(form.State().AngleIdx, 128);
}

// A move draws the photo for speed; kRestMs after the last move it is drawn
// again at rest, once, as the files draw it; a move meanwhile puts that
// off. The first frame is drawn at rest at once.
void MainWindowTurnTest::photoIsDrawnAtRestOnceTheSliderRests() {
  TurnRequest request = TurnRequest::Shipped(QStringLiteral("/nonexistent"));
  request.source = photo_;
  MainWindow form(request);
  QVERIFY(!form.LoadPictures());
  QCOMPARE(Parts(form).pictureBox->GetPicture()->BitsPerPixel(), 32);
  const TurnOrigin filtered = MadeFor(TurnOrigin::Turn::kFiltered);
  QVERIFY(CanvasBytes(form) == FilesFrame(form, filtered, FrameAngle::Position(1)));

  QSignalSpy rested(&form, &MainWindow::frameAtRest);
  Parts(form).angleSlider->setValue(40);
  Parts(form).angleSlider->setValue(41);
  const std::vector<uint8_t> atRest = FilesFrame(form, filtered, FrameAngle::Position(41));
  QVERIFY(CanvasBytes(form) != atRest);  // drawn for speed
  QCOMPARE(rested.count(), 0);
  QVERIFY(rested.wait(5000));
  QCOMPARE(rested.count(), 1);
  QCOMPARE(rested.front().front().toInt(), 41);
  QVERIFY(CanvasBytes(form) == atRest);
  QTest::qWait(3 * MainWindow::kRestMs);
  QCOMPARE(rested.count(), 1);
}

// The sweep draws every step for speed and its last frame at rest at once
// (a photo this small is shown at the device pixels of its blocks, 5 x 5 on
// the design's box).
void MainWindowTurnTest::photoIsDrawnAtRestAtTheSweepsEnd() {
  const QByteArray pace = qgetenv("RUOTA_SWEEP_PACE");
  qputenv("RUOTA_SWEEP_PACE", "none");
  TurnRequest request = TurnRequest::Shipped(QStringLiteral("/nonexistent"));
  request.source = smallPhoto_;
  MainWindow form(request);
  QVERIFY(!form.LoadPictures());
  QCOMPARE(Parts(form).pictureBox->GetPicture()->BitsPerPixel(), 32);
  QSignalSpy drawn(&form, &MainWindow::frameDrawn);
  QSignalSpy rested(&form, &MainWindow::frameAtRest);
  // The rest at the end comes with the sweep's last step (each step draws
  // twice: the slider's change, and the step itself), before any timer.
  constexpr int kDraws = 2 * 306;
  QObject::connect(&form, &MainWindow::frameAtRest, &form, [&] { QCOMPARE(drawn.count(), kDraws); });
  Parts(form).sweepButton->click();
  QCOMPARE(drawn.count(), kDraws);
  QCOMPARE(rested.count(), 1);
  QCOMPARE(rested.front().front().toInt(), 1);
  QVERIFY(CanvasBytes(form) == AtRestInTheBox(form, FrameAngle::Position(1)));
  qputenv("RUOTA_SWEEP_PACE", pace);
}

QTEST_MAIN(MainWindowTurnTest)
#include "main_window_turn_test.moc"
