// The window on Qt's offscreen platform: its layout, its pictures, the first
// frame, and what each way of moving the slider draws.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "gif_writer.h"
#include "main_window.h"
#include "main_window_peer.h"
#include "picture_box.h"
#include "window_fixture.h"

namespace {

// Builds real MainWindow objects and checks them from outside: widgets are reached through Parts,
// input goes in as key and mouse events, and results are read back as geometry, signals and canvas
// bytes. Tests that need pictures have WritePictures make them, load them, and compare CanvasBytes
// with ExpectedFrame for an angle index. A QSignalSpy on frameDrawn counts redraws, so it is
// attached after any setup that draws and before the step under test. Slots ending in _data supply
// the rows for the test of the same name. Windows are never shared between tests; the
// application's name and, during one test, the label font are global.
constexpr double kTwipsPerInch = 1440.0;

// Twips to pixels at `dpi`, each edge rounded on its own.
QRect FromTwips(QRect twips, double dpiX, double dpiY) {
  // At 96 dpi a pixel is 15 twips, so a top of 3490 gives 232.67 and rounds to 233.
  const auto x = [dpiX](int t) { return qRound(t * dpiX / kTwipsPerInch); };
  const auto y = [dpiY](int t) { return qRound(t * dpiY / kTwipsPerInch); };
  // QRect's two-point constructor takes inclusive corners, hence the - 1 after rounding the far
  // edge. That edge is left + width, since QRect::right() would fall one twip short of it.
  return QRect(QPoint(x(twips.left()), y(twips.top())),
               QPoint(x(twips.left() + twips.width()) - 1, y(twips.top() + twips.height()) - 1));
}

// Turns the control name of a designedLayout row into the widget. An unknown name gives nullptr,
// which the test would dereference, so a new row needs its name added here.
QWidget* Control(MainWindow& form, const QString& name) {
  if (name == "sweepButton") return Parts(form).sweepButton;
  if (name == "angleSlider") return Parts(form).angleSlider;
  if (name == "pictureBox") return Parts(form).pictureBox;
  if (name == "sourceBox") return Parts(form).sourceBox;
  if (name == "creditLabel") return Parts(form).creditLabel;
  return nullptr;
}

// Says which input a sliderMoves row sends, and so whether its `what` number is read as a Qt::Key
// or as a BarPart.
enum class Move { Key, Click };

}  // namespace

// Qt Test calls the private slots in the order declared, with initTestCase once before the rest. A
// failing QCOMPARE or QVERIFY returns from its slot at once, so anything global that a test
// changes must be put back before its checks.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The title of the message box in canvasNotEightBitsIsRefusedWithACriticalBox is compared with
  // this name.
  void initTestCase() { QApplication::setApplicationName("Ruota"); }  // as the program's main does
  void designedLayout_data();
  void designedLayout();
  void windowTextsAndSettings();
  void labelTooWideEvenAtTheSmallestSizeGrowsDownward();
  void focusStartsOnPictureBoxAndTabSkipsHiddenBoxAndLabel();
  void accessibleNamesAndTooltips();
  void pictureBoxesFitTheirPictures_data();
  void pictureBoxesFitTheirPictures();
  void firstFrameIsAngleIndexOne();
  void sliderMoves_data();
  void sliderMoves();
  void dragDrawsEachMoveAndOnceMoreAtRelease_data();
  void dragDrawsEachMoveAndOnceMoreAtRelease();
  void resizeAndRepaintShowTheLastFrameWithoutDrawing();
  void loadFailures_data();
  void loadFailures();
  void largestSourceLoadsAndTurns();
  void canvasNotEightBitsIsRefusedWithACriticalBox();
  void iconComesFromThePictureDirectory();
};

// Gives each rectangle twice, in twips and in pixels at 96 dpi. The pixel figures are written out
// by hand so that an error in FromTwips cannot cancel itself out.
void MainWindowTest::designedLayout_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<QRect>("pixelsAt96");
  // The bottom edge is (3490 + 485) / 15 = 265 and the top rounds to 233, which leaves a height of
  // 32. The right edge is 3350 / 15 = 223.33, so 223 - 104 gives a width of 119.
  QTest::newRow("sweepButton") << "sweepButton" << QRect(1560, 3490, 1790, 485) << QRect(104, 233, 119, 32);
  QTest::newRow("angleSlider") << "angleSlider" << QRect(30, 3180, 3060, 300) << QRect(2, 212, 204, 20);
  QTest::newRow("pictureBox") << "pictureBox" << QRect(120, 60, 3060, 3060) << QRect(8, 4, 204, 204);
  QTest::newRow("sourceBox") << "sourceBox" << QRect(120, 75, 3000, 3060) << QRect(8, 5, 200, 204);
  QTest::newRow("creditLabel") << "creditLabel" << QRect(0, 3510, 1650, 465) << QRect(0, 234, 110, 31);
}

// Before the load event: the controls where the design puts them, empty boxes.
void MainWindowTest::designedLayout() {
  QFETCH(QString, control);
  QFETCH(QRect, twips);
  QFETCH(QRect, pixelsAt96);
  // LoadPictures is not called here, so the boxes still have their designed sizes; loading would
  // fit them to their pictures.
  MainWindow form(QStringLiteral("/nonexistent"));
  const QScreen* screen = form.screen();
  const double dpiX = screen->logicalDotsPerInchX();
  const double dpiY = screen->logicalDotsPerInchY();
  QCOMPARE(Control(form, control)->geometry(), FromTwips(twips, dpiX, dpiY));
  // At 96 dpi, 3360 / 15 by 3975 / 15 comes to 224 x 265.
  QCOMPARE(form.size(), FromTwips(QRect(0, 0, 3360, 3975), dpiX, dpiY).size());
  // The written figures hold at 96 dpi alone. On another screen the comparison through FromTwips
  // still runs, and the warning records that the second one did not.
  if (dpiX == 96.0 && dpiY == 96.0) {
    QCOMPARE(Control(form, control)->geometry(), pixelsAt96);
    QCOMPARE(form.size(), QSize(224, 265));
  } else {
    qWarning("screen at %g x %g dpi: the 96 dpi figures are not compared", dpiX, dpiY);
  }
}

// Checks the state the constructor leaves, before any picture is loaded or the window is shown.
void MainWindowTest::windowTextsAndSettings() {
  MainWindow form(QStringLiteral("/nonexistent"));
  QCOMPARE(form.windowTitle(), QStringLiteral("Ruota"));
  QCOMPARE(Parts(form).sweepButton->text(), QStringLiteral("Ruota da solo"));
  QCOMPARE(Parts(form).creditLabel->text(), QStringLiteral("Rotazione immagini          by Team Ruota"));
  // 18 characters, 10 spaces and 13 characters make 41, so a change in the run of spaces shows up
  // as a plain number.
  QCOMPARE(Parts(form).creditLabel->text().size(), 41);
  QVERIFY(Parts(form).creditLabel->wordWrap());
  // The button lies over the right end of the label.
  QVERIFY(Parts(form).sweepButton->geometry().intersects(Parts(form).creditLabel->geometry()));
  // At 96 dpi the label's top right pixel is (109, 234), so the point asked about is (108, 239).
  // It lies in both widgets, and childAt returns the one on top, which must be the button.
  QCOMPARE(form.childAt(Parts(form).creditLabel->geometry().topRight() + QPoint(-1, 5)), Parts(form).sweepButton);
  // isHidden tells whether the widget itself was hidden. isVisible would be false for both boxes
  // here, because their window has not been shown.
  QVERIFY(Parts(form).sourceBox->isHidden());
  QVERIFY(!Parts(form).pictureBox->isHidden());
  QCOMPARE(Parts(form).angleSlider->orientation(), Qt::Horizontal);
  QCOMPARE(Parts(form).angleSlider->minimum(), 1);
  QCOMPARE(Parts(form).angleSlider->maximum(), 255);
  QCOMPARE(Parts(form).angleSlider->value(), 1);
  // The slider already stands at 1, but no frame has been drawn, so the angle index is still 0.
  // The first load makes it 1.
  QCOMPARE(form.State().AngleIdx, uint8_t{0});
}

// With a font whose smallest size still does not fit beside the button (the
// default family spaced out, as some machine's font might be), the label
// keeps its width and grows downward to show every line once the window is
// shown and its captions fitted, and the window's inner area and least size
// grow with it; the other controls stay.
void MainWindowTest::labelTooWideEvenAtTheSmallestSizeGrowsDownward() {
  if (QApplication::primaryScreen()->logicalDotsPerInchY() != 96.0) QSKIP("the figures are those of 96 dpi");
  const QFont standard = QApplication::font("QLabel");
  QFont wide = standard;
  wide.setLetterSpacing(QFont::PercentageSpacing, 250);
  // Set for the QLabel class alone, so the button's font and its expected geometry are not
  // affected. It has to be in place before the window is built.
  QApplication::setFont(wide, "QLabel");
  MainWindow form(QStringLiteral("/nonexistent"));
  form.show();
  // Restored before the first check, because a failing check leaves the function and later tests
  // would then run with the wide font.
  QApplication::setFont(standard, "QLabel");

  const QLabel& label = *Parts(form).creditLabel;
  QCOMPARE(label.font().pointSizeF(), 7.0);
  const QRect designed(0, 234, 110, 31);
  QCOMPARE(label.geometry().topLeft(), designed.topLeft());
  QCOMPARE(label.width(), designed.width());
  // Measures the wrapped text at the label's own inner width, so the height found is the one all
  // its lines need at the font finally chosen.
  const QRect text =
      QFontMetrics(label.font())
          .boundingRect(label.contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label.text());
  QVERIFY2(label.height() > designed.height() && text.height() <= label.contentsRect().height(),
           qPrintable(QStringLiteral("label %1 high, its text %2").arg(label.height()).arg(text.height())));
  // QRect::bottom() is the last row inside the rectangle, so + 1 gives the height that just holds
  // the label. For the designed label that would be 264 + 1 = 265.
  QCOMPARE(form.size(), QSize(224, label.geometry().bottom() + 1));
  QCOMPARE(form.minimumSize(), form.size());
  QCOMPARE(Parts(form).sweepButton->geometry(), QRect(104, 233, 119, 32));
}

void MainWindowTest::focusStartsOnPictureBoxAndTabSkipsHiddenBoxAndLabel() {
  auto pictures = WritePictures();
  QVERIFY(pictures);
  MainWindow form(pictures->Path());
  // LoadPictures returns the failure, if there is one, so an empty result means that the pictures
  // were loaded.
  QVERIFY(!form.LoadPictures());
  form.show();
  // QApplication::focusWidget() is null until a window of the program is active, so the focus
  // cannot be read before this wait.
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QCOMPARE(QApplication::focusWidget(), Parts(form).pictureBox);
  // The box that starts with the focus comes last, so the third Tab also proves that the chain
  // closes without stopping at the label or the hidden box.
  const QList<QWidget*> order{Parts(form).angleSlider, Parts(form).sweepButton, Parts(form).pictureBox};
  for (QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
}

// What assistive technology is told, in Italian; the picture's description
// follows the frame on show.
void MainWindowTest::accessibleNamesAndTooltips() {
  auto pictures = WritePictures();
  QVERIFY(pictures);
  MainWindow form(pictures->Path());
  QVERIFY(!form.LoadPictures());
  QCOMPARE(Parts(form).pictureBox->accessibleName(), QStringLiteral("Immagine"));
  // How a picture comes in, which nothing else on screen says.
  const QString hint = QStringLiteral("Trascina qui un'immagine, o aprine una dal menu (tasto destro o tasto Menu)");
  QCOMPARE(Parts(form).pictureBox->toolTip(), hint);
  QCOMPARE(Parts(form).pictureBox->accessibleDescription(), "ruotata all'indice 1 di 255. " + hint);
  QCOMPARE(Parts(form).angleSlider->accessibleName(), QStringLiteral("Angolo"));
  QCOMPARE(Parts(form).sweepButton->accessibleName(), QStringLiteral("Ruota da solo"));
  QVERIFY(!Parts(form).angleSlider->toolTip().isEmpty());
  QVERIFY(Parts(form).sweepButton->toolTip().contains(QStringLiteral("Esc")));
  // Setting the value draws the frame within the call, so the new description can be read on the
  // next line without running the event loop.
  Parts(form).angleSlider->setValue(64);
  QCOMPARE(Parts(form).pictureBox->accessibleDescription(), "ruotata all'indice 64 di 255. " + hint);
}

void MainWindowTest::pictureBoxesFitTheirPictures_data() {
  QTest::addColumn<QSize>("canvas");
  QTest::addColumn<QSize>("source");
  QTest::newRow("pictures of the designed sizes") << QSize(200, 200) << QSize(196, 200);
  // From its corner at (8, 4), a canvas of 310 x 290 reaches past the 224 x 265 window and covers
  // the places of the slider and the button. This is the row that puts the stacking order to the
  // test.
  QTest::newRow("canvas larger than its box") << QSize(310, 290) << QSize(61, 47);
  QTest::newRow("small pictures") << QSize(40, 30) << QSize(7, 9);
}

// Each box takes its picture's size from its top-left corner; nothing else
// moves, and the window keeps its size.
void MainWindowTest::pictureBoxesFitTheirPictures() {
  QFETCH(QSize, canvas);
  QFETCH(QSize, source);
  auto pictures = WritePictures(canvas.width(), canvas.height(), source.width(), source.height());
  QVERIFY(pictures);
  MainWindow form(pictures->Path());
  const QRect boxBefore = Parts(form).pictureBox->geometry();
  const QRect bufBefore = Parts(form).sourceBox->geometry();
  const QRect bar = Parts(form).angleSlider->geometry();
  const QRect button = Parts(form).sweepButton->geometry();
  const QRect label = Parts(form).creditLabel->geometry();
  const QSize window = form.size();
  QVERIFY(!form.LoadPictures());

  QCOMPARE(Parts(form).pictureBox->geometry().topLeft(), boxBefore.topLeft());
  // contentsRect leaves out any frame around the box, so it is the area for the picture that must
  // equal the picture's size, not the whole widget.
  QCOMPARE(Parts(form).pictureBox->contentsRect().size(), canvas);
  QCOMPARE(Parts(form).sourceBox->geometry().topLeft(), bufBefore.topLeft());
  QCOMPARE(Parts(form).sourceBox->contentsRect().size(), source);
  QCOMPARE(Parts(form).sourceBox->InnerWidth(), static_cast<float>(source.width()));
  QCOMPARE(Parts(form).sourceBox->InnerHeight(), static_cast<float>(source.height()));
  QCOMPARE(Parts(form).angleSlider->geometry(), bar);
  QCOMPARE(Parts(form).sweepButton->geometry(), button);
  QCOMPARE(Parts(form).creditLabel->geometry(), label);
  QCOMPARE(form.size(), window);
  // Where a large canvas overlaps them, the slider and the button stay on top.
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.childAt(bar.center()), Parts(form).angleSlider);
  QCOMPARE(form.childAt(button.center()), Parts(form).sweepButton);
}

// Checks that loading alone draws one frame, at index 1, without the slider being touched.
void MainWindowTest::firstFrameIsAngleIndexOne() {
  auto pictures = WritePictures();
  QVERIFY(pictures);
  MainWindow form(pictures->Path());
  // Attached before the load, since the frame to be counted is drawn inside LoadPictures.
  QSignalSpy frames(&form, &MainWindow::frameDrawn);
  QVERIFY(!form.LoadPictures());
  QCOMPARE(frames.count(), 1);
  QCOMPARE(form.State().AngleIdx, uint8_t{1});
  const std::vector<uint8_t> canvas = CanvasBytes(form);
  QVERIFY(canvas == ExpectedFrame(*pictures, 1));
  // Shows that the frames at 0 and 1 differ for these pictures; otherwise the check above could
  // pass with the wrong angle.
  QVERIFY(canvas != ExpectedFrame(*pictures, 0));
  // The box paints those very bytes through the canvas's palette.
  QCOMPARE(PaintedCanvas(form), CanvasThroughPalette(*pictures, canvas));
}

// The rows cover a step of 1, a page of 5 and the range 1 to 255, by key and by mouse. `what` is
// stored as an int so that keys and bar parts can share one column.
void MainWindowTest::sliderMoves_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<Move>("how");
  QTest::addColumn<int>("what");  // a key, or a BarPart
  QTest::addColumn<int>("end");
  const auto key = [](const char* name, int start, Qt::Key k, int end) {
    QTest::newRow(name) << start << Move::Key << static_cast<int>(k) << end;
  };
  const auto click = [](const char* name, int start, BarPart part, int end) {
    QTest::newRow(name) << start << Move::Click << static_cast<int>(part) << end;
  };
  key("Right adds 1", 10, Qt::Key_Right, 11);
  key("Down adds 1", 10, Qt::Key_Down, 11);
  key("Left takes 1", 10, Qt::Key_Left, 9);
  key("Up takes 1", 10, Qt::Key_Up, 9);
  key("Page Down adds 5", 10, Qt::Key_PageDown, 15);
  key("Page Up takes 5", 10, Qt::Key_PageUp, 5);
  key("Home goes to 1", 100, Qt::Key_Home, 1);
  key("End goes to 255", 100, Qt::Key_End, 255);
  key("Left at 1 stays", 1, Qt::Key_Left, 1);
  key("Right at 255 stays", 255, Qt::Key_Right, 255);
  // 3 - 5 would be -2, so the position is held at 1. It still moves, and the test expects one
  // frame.
  key("Page Up stops at 1", 3, Qt::Key_PageUp, 1);
  key("Page Down stops at 255", 253, Qt::Key_PageDown, 255);
  click("right arrow adds 1", 1, BarPart::AddLine, 2);
  click("left arrow takes 1", 64, BarPart::SubLine, 63);
  click("trough right of the thumb adds 5", 1, BarPart::AddPage, 6);
  click("trough left of the thumb takes 5", 64, BarPart::SubPage, 59);
  click("left arrow at 1 stays", 1, BarPart::SubLine, 1);
  click("right arrow at 255 stays", 255, BarPart::AddLine, 255);
  // 252 + 5 would be 257, held at 255.
  click("trough stops at 255", 252, BarPart::AddPage, 255);
  click("trough stops at 1", 4, BarPart::SubPage, 1);
}

// Every move draws exactly one frame, for the new position; a move that
// cannot go further draws nothing.
void MainWindowTest::sliderMoves() {
  QFETCH(int, start);
  QFETCH(Move, how);
  QFETCH(int, what);
  QFETCH(int, end);
  auto pictures = WritePictures();
  QVERIFY(pictures);
  MainWindow form(pictures->Path());
  QVERIFY(LoadAndShow(form));
  // Done before the spy is attached, so the frame this may draw is not counted as part of the
  // move.
  Parts(form).angleSlider->setValue(start);
  QCOMPARE(Parts(form).angleSlider->value(), start);

  QSignalSpy frames(&form, &MainWindow::frameDrawn);
  if (how == Move::Key) {
    Parts(form).angleSlider->setFocus();
    QTest::keyClick(Parts(form).angleSlider, static_cast<Qt::Key>(what));
  } else {
    // Worked out after the start value is set, because the thumb's place decides where the trough
    // on either side of it lies.
    const QPoint at = PartCentre(*Parts(form).angleSlider, static_cast<BarPart>(what));
    QVERIFY(Parts(form).angleSlider->rect().contains(at));
    MousePress(Parts(form).angleSlider, at);
    MouseRelease(Parts(form).angleSlider, at);
  }
  QCOMPARE(Parts(form).angleSlider->value(), end);
  // value and sliderPosition can differ while the thumb is held; after a finished key press or
  // click they must agree.
  QCOMPARE(Parts(form).angleSlider->sliderPosition(), end);
  // A move stopped by the end of the range, such as Left at 1, changes no value and must draw
  // nothing.
  QCOMPARE(frames.count(), end == start ? 0 : 1);
  if (end != start) QCOMPARE(frames.at(0).at(0).toInt(), end);
  QCOMPARE(int{form.State().AngleIdx}, end);
  QVERIFY(CanvasBytes(form) == ExpectedFrame(*pictures, end));
}

// The first two rows drag further than the bar is wide at 96 dpi (204 pixels): 40 moves of 7 make
// 280 pixels, and 30 of -9 make -270. The thumb therefore reaches the end wherever in it the press
// fell.
void MainWindowTest::dragDrawsEachMoveAndOnceMoreAtRelease_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("pixelsPerMove");
  QTest::addColumn<int>("moves");
  QTest::addColumn<int>("end");
  QTest::newRow("from the start to past the right end") << 1 << 7 << 40 << 255;
  QTest::newRow("from the end to past the left end") << 255 << -9 << 30 << 1;
  QTest::newRow("press and let go without moving") << 100 << 0 << 0 << 100;
}

// Follows a drag in two stages, first with the button held, then after release. While it is held
// only sliderMoved and sliderPosition follow the thumb; the value catches up at release.
void MainWindowTest::dragDrawsEachMoveAndOnceMoreAtRelease() {
  QFETCH(int, start);
  QFETCH(int, pixelsPerMove);
  QFETCH(int, moves);
  QFETCH(int, end);
  auto pictures = WritePictures();
  QVERIFY(pictures);
  MainWindow form(pictures->Path());
  QVERIFY(LoadAndShow(form));
  Parts(form).angleSlider->setValue(start);

  QScrollBar* bar = Parts(form).angleSlider;
  QSignalSpy moved(bar, &QScrollBar::sliderMoved);
  QSignalSpy changed(bar, &QScrollBar::valueChanged);
  QSignalSpy frames(&form, &MainWindow::frameDrawn);

  QPoint at = PartCentre(*bar, BarPart::Thumb);
  MousePress(bar, at);
  QVERIFY(bar->isSliderDown());
  for (int i = 0; i < moves; ++i) {
    // Adds to the same point each time, so the moves build up from the place of the press.
    MouseMove(bar, at += QPoint(pixelsPerMove, 0));
    // The pointer runs on past the end of the bar, but the position must stay within 1 to 255.
    QVERIFY(bar->sliderPosition() >= 1 && bar->sliderPosition() <= 255);
  }
  QCOMPARE(changed.count(), 0);  // nothing but moves while the thumb is held
  QCOMPARE(frames.count(), moved.count());
  // Each frame is drawn for the thumb's place at its move, while the value
  // still stands where the drag began.
  for (int i = 0; i < moved.count(); ++i) QCOMPARE(frames.at(i).at(0).toInt(), moved.at(i).at(0).toInt());
  QCOMPARE(bar->value(), start);
  // Without this the equal counts above could both be 0 and prove nothing. The count stays below
  // `moves` once the thumb is at the end, since a position that does not change sends no signal.
  if (moves > 0) QVERIFY(moved.count() > 10);
  MouseRelease(bar, at);

  QCOMPARE(bar->value(), end);
  QCOMPARE(bar->sliderPosition(), end);
  // Release changes the value only if the thumb ended somewhere else. From 1 to 255 that draws
  // frame 255 a second time; a press and release at 100 adds nothing.
  const int atRelease = end != start ? 1 : 0;
  QCOMPARE(changed.count(), atRelease);
  QCOMPARE(frames.count(), moved.count() + atRelease);
  QVERIFY(CanvasBytes(form) == ExpectedFrame(*pictures, end));
}

// The box paints from the canvas as it stands: uncovering, hiding and
// showing, or resizing shows the last frame, and the program draws nothing.
void MainWindowTest::resizeAndRepaintShowTheLastFrameWithoutDrawing() {
  auto pictures = WritePictures();
  QVERIFY(pictures);
  MainWindow form(pictures->Path());
  QVERIFY(LoadAndShow(form));
  // Moves away from the first frame, so that a window that fell back to index 1 on showing again
  // would be noticed.
  QTest::keyClick(Parts(form).angleSlider, Qt::Key_End);
  const std::vector<uint8_t> frame = ExpectedFrame(*pictures, 255);
  QVERIFY(CanvasBytes(form) == frame);

  QSignalSpy frames(&form, &MainWindow::frameDrawn);
  const QRect box = Parts(form).pictureBox->geometry();
  const QRect bar = Parts(form).angleSlider->geometry();
  form.resize(form.width() + 150, form.height() + 90);
  form.showMinimized();
  form.showNormal();
  form.hide();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // repaint() paints before it returns, while update() would only queue the painting for the event
  // loop.
  Parts(form).pictureBox->repaint();
  QCOMPARE(frames.count(), 0);
  QCOMPARE(Parts(form).pictureBox->geometry(), box);
  QCOMPARE(Parts(form).angleSlider->geometry(), bar);
  QVERIFY(CanvasBytes(form) == frame);
  QCOMPARE(PaintedCanvas(form), CanvasThroughPalette(*pictures, frame));
}

// Each row changes the scratch directory or the source's size, then names the kind of failure and
// the message expected. The error text begins with the file name because the test puts the
// directory's path in front of it.
void MainWindowTest::loadFailures_data() {
  using Kind = TurnFailure::Kind;
  QTest::addColumn<QStringList>("remove");
  QTest::addColumn<QString>("lowerCaseCopy");  // a file copied in under this name
  QTest::addColumn<QSize>("source");
  QTest::addColumn<Kind>("kind");
  QTest::addColumn<QString>("error");  // after the scratch directory's path
  QTest::newRow("canvas missing") << QStringList{"rotate2.gif"} << QString() << QSize(61, 47) << Kind::kNotFound
                                  << "rotate2.gif: file not found";
  QTest::newRow("source missing") << QStringList{"rotate1.Gif"} << QString() << QSize(61, 47) << Kind::kNotFound
                                  << "rotate1.Gif: file not found";
  QTest::newRow("source only in lower case")
      << QStringList{"rotate1.Gif"} << "rotate1.gif" << QSize(61, 47) << Kind::kNotFound
      << "rotate1.Gif: file not found; did you mean rotate1.gif?";
  // 257 is one past the limit of 256. This row tests the width and the next one the height, each
  // with the other side small, so neither check can stand in for the other.
  QTest::newRow("source one column too wide")
      << QStringList{} << QString() << QSize(257, 10) << Kind::kTooLarge
      << "rotate1.Gif: the picture is 257x10 pixels; the largest source this program turns as stored is 256x256";
  QTest::newRow("source one row too high")
      << QStringList{} << QString() << QSize(12, 257) << Kind::kTooLarge
      << "rotate1.Gif: the picture is 12x257 pixels; the largest source this program turns as stored is 256x256";
}

// A picture that cannot be taken stops the load there, with the file and
// the reason; nothing after it is tried, and nothing of the window changes.
void MainWindowTest::loadFailures() {
  QFETCH(QStringList, remove);
  QFETCH(QString, lowerCaseCopy);
  QFETCH(QSize, source);
  QFETCH(TurnFailure::Kind, kind);
  QFETCH(QString, error);
  auto pictures = WritePictures(200, 200, source.width(), source.height());
  QVERIFY(pictures);
  // The copy is made before the removals, as the file it copies from is the one this row removes.
  // The row depends on a file system that tells upper from lower case.
  if (!lowerCaseCopy.isEmpty()) {
    QVERIFY(QFile::copy(pictures->dir.filePath("rotate1.Gif"), pictures->dir.filePath(lowerCaseCopy)));
  }
  for (const QString& name : remove) QVERIFY(QFile::remove(pictures->dir.filePath(name)));

  MainWindow form(pictures->Path());
  QSignalSpy frames(&form, &MainWindow::frameDrawn);
  const std::optional<TurnFailure> failure = form.LoadPictures();
  QVERIFY(failure);
  QCOMPARE(failure->kind, kind);
  QCOMPARE(failure->Message().English(), pictures->dir.filePath(error));
  // Both boxes must be empty even when just one picture is bad: a canvas that could be read is not
  // shown if the source then fails.
  QVERIFY(Parts(form).pictureBox->GetPicture() == nullptr);
  QVERIFY(Parts(form).sourceBox->GetPicture() == nullptr);
  QCOMPARE(frames.count(), 0);
  QCOMPARE(form.State().SinTab[1], 0.0);  // the angle tables were never filled
}

// 256 x 256 is the largest source the tables hold; it loads and turns.
void MainWindowTest::largestSourceLoadsAndTurns() {
  // The canvas is larger than the source on purpose, which leaves room around it when it turns.
  auto pictures = WritePictures(300, 300, 256, 256);
  QVERIFY(pictures);
  MainWindow form(pictures->Path());
  QVERIFY(!form.LoadPictures());
  QVERIFY(CanvasBytes(form) == ExpectedFrame(*pictures, 1));
  Parts(form).angleSlider->setValue(64);
  QVERIFY(CanvasBytes(form) == ExpectedFrame(*pictures, 64));
}

// A canvas of another depth is left as it is, and every redraw says so in
// a real modal box: critical icon, OK alone, the application's name as title.
void MainWindowTest::canvasNotEightBitsIsRefusedWithACriticalBox() {
  auto pictures = WritePictures();
  QVERIFY(pictures);
  MainWindow form(pictures->Path());
  QVERIFY(!form.LoadPictures());
  std::unique_ptr<Picture> canvas = Picture::Create(40, 30, 24);
  QVERIFY(canvas);
  // The pattern wraps at 256 (byte 37 is 259 - 256 = 3), so neighbouring bytes differ and a stray
  // write is likely to show in the comparison at the end.
  for (int64_t i = 0; i < canvas->ByteCount(); ++i) canvas->Bits()[i] = static_cast<uint8_t>(i * 7);
  Parts(form).pictureBox->SetPicture(std::move(canvas));
  const std::vector<uint8_t> before = CanvasBytes(form);

  // Holds copies of what the box showed, because the box is closed before the checks run.
  struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
  };
  QList<Seen> boxes;
  // Polls for the modal box while it waits for the user, and presses OK.
  QTimer poll;
  connect(&poll, &QTimer::timeout, &form, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A tick may come when no box is open; the next one looks again.
    if (box == nullptr) return;
    boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
    QTest::keyClick(box, Qt::Key_Return);
  });
  // Started before DrawFrame, which does not return until its box is closed. The box's own event
  // loop keeps the timer running, and without it the test would hang.
  poll.start(5);
  form.DrawFrame();
  // Takes the slider from 1 to 2, which asks for a second redraw and so brings up a second box.
  QTest::keyClick(Parts(form).angleSlider, Qt::Key_Right);
  poll.stop();

  QCOMPARE(boxes.size(), 2);
  for (const Seen& box : boxes) {
    QCOMPARE(box.title, QStringLiteral("Ruota"));
    QCOMPARE(box.text, QStringLiteral(" 8-bit bitmaps only"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }
  QVERIFY(CanvasBytes(form) == before);
}

void MainWindowTest::iconComesFromThePictureDirectory() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  for (int size : {32, 16}) {
    std::vector<uint32_t> palette;
    // Entry i has red 16 * i, green 255 - 16 * i and blue 128. Entry 3 is therefore 0x30, 207,
    // 128, the colour looked for at the end.
    for (uint32_t i = 0; i < 16; ++i) palette.push_back(i * 0x100000u + (255 - i * 16) * 0x100u + 128u);
    GifLayout icon = SimpleGif(size, size, std::vector<uint8_t>(static_cast<size_t>(size * size), 3), palette);
    // The pixels all use entry 3, so making entry 0 transparent leaves the icon opaque, as the
    // comparison with qRgb requires.
    icon.frames[0].transparentIndex = 0;
    QVERIFY(WriteGifFile(dir.filePath(QStringLiteral("ruota-%1.gif").arg(size)).toStdString(), icon));
  }
  // The constructor alone has to find the icons; LoadPictures is not called, and the directory
  // holds no pictures to turn.
  MainWindow form(dir.path());
  const QList<QSize> sizes = form.windowIcon().availableSizes();
  QVERIFY(sizes.contains(QSize(32, 32)));
  QVERIFY(sizes.contains(QSize(16, 16)));
  QCOMPARE(form.windowIcon().pixmap(QSize(16, 16)).toImage().pixel(8, 8), qRgb(0x30, 255 - 48, 128));
  // A directory without icon files must leave the icon null and not stop the window from being
  // built.
  MainWindow without(QStringLiteral("/nonexistent"));
  QVERIFY(without.windowIcon().isNull());
}

// Supplies a main that creates the QApplication and runs the slots. The .moc file is included
// below because the Q_OBJECT class is declared in a .cpp file, not in a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
