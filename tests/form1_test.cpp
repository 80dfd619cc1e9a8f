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

#include "form1.h"
#include "form1_peer.h"
#include "gif_writer.h"
#include "picture_box.h"
#include "window_fixture.h"

namespace {

// At 96 dpi one pixel is 1440 / 96 = 15 twips, so the 3060 twips of Pictbox come to 204 pixels.
constexpr double kTwipsPerInch = 1440.0;

// Twips to pixels at `dpi`, each edge rounded on its own.
QRect FromTwips(QRect twips, double dpiX, double dpiY) {
  // The position and the far edge go through the same rounding, and the size is the difference
  // between them. Command1 at 96 dpi: its top 3490 / 15 = 232.67 rounds to 233, its bottom (3490 +
  // 485) / 15 is 265, so it is 32 pixels high.
  const auto x = [dpiX](int t) { return qRound(t * dpiX / kTwipsPerInch); };
  const auto y = [dpiY](int t) { return qRound(t * dpiY / kTwipsPerInch); };
  // QRect built from two points includes its second corner, hence the 1 taken off the far edge.
  // The edge is computed as left plus width, since QRect::right() is already one less than that.
  return QRect(QPoint(x(twips.left()), y(twips.top())),
               QPoint(x(twips.left() + twips.width()) - 1, y(twips.top() + twips.height()) - 1));
}

// Turns the control name of a test row into the widget. A name outside these five gives a null
// pointer, which designedLayout dereferences, so a new row needs its control added here first.
QWidget* Control(Form1& form, const QString& name) {
  if (name == "Command1") return Parts(form).Command1;
  if (name == "HScroll1") return Parts(form).HScroll1;
  if (name == "Pictbox") return Parts(form).Pictbox;
  if (name == "Pictbuf") return Parts(form).Pictbuf;
  if (name == "Label1") return Parts(form).Label1;
  return nullptr;
}

// How a row of sliderMoves moves the slider. It also decides how the row's "what" number is read:
// as a Qt::Key for Key, as a BarPart for Click.
enum class Move { Key, Click };

}  // namespace

// Qt Test runs the private slots as tests in the order they are declared, and a slot ending in
// _data supplies the rows for the slot it is named after. The tests build their own windows, so
// what they share is the application object and its settings; a test that changes those has to put
// them back.
class Form1Test : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the first test. The critical box is expected to have this name as its title;
  // with no name set, Qt would fall back to the name of the test executable.
  void initTestCase() { QApplication::setApplicationName("Ruota"); }  // as the program's main does
  void designedLayout_data();
  void designedLayout();
  void windowTextsAndSettings();
  void labelTooWideEvenAtTheSmallestSizeGrowsDownward();
  void focusStartsOnPictboxAndTabSkipsHiddenBoxAndLabel();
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

// The pixel column is the twips column worked out by hand at 15 twips to the pixel. Command1 and
// Label1 both end at 3975 twips, which is the height designedLayout expects of the window's inner
// area.
void Form1Test::designedLayout_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<QRect>("pixelsAt96");
  QTest::newRow("Command1") << "Command1" << QRect(1560, 3490, 1790, 485) << QRect(104, 233, 119, 32);
  QTest::newRow("HScroll1") << "HScroll1" << QRect(30, 3180, 3060, 300) << QRect(2, 212, 204, 20);
  QTest::newRow("Pictbox") << "Pictbox" << QRect(120, 60, 3060, 3060) << QRect(8, 4, 204, 204);
  QTest::newRow("Pictbuf") << "Pictbuf" << QRect(120, 75, 3000, 3060) << QRect(8, 5, 200, 204);
  QTest::newRow("Label1") << "Label1" << QRect(0, 3510, 1650, 465) << QRect(0, 234, 110, 31);
}

// Before the load event: the controls where the design puts them, empty boxes.
void Form1Test::designedLayout() {
  QFETCH(QString, control);
  QFETCH(QRect, twips);
  QFETCH(QRect, pixelsAt96);
  // Form_Load is not called here, so no picture has resized the boxes yet and they still have
  // their designed geometry.
  Form1 form(QStringLiteral("/nonexistent"));
  const QScreen* screen = form.screen();
  const double dpiX = screen->logicalDotsPerInchX();
  const double dpiY = screen->logicalDotsPerInchY();
  // The expectation is computed from the screen's own dpi, so this comparison holds on a screen of
  // another resolution too.
  QCOMPARE(Control(form, control)->geometry(), FromTwips(twips, dpiX, dpiY));
  QCOMPARE(form.size(), FromTwips(QRect(0, 0, 3360, 3975), dpiX, dpiY).size());
  // The written-out figures check FromTwips as well: a rounding mistake made alike in the window
  // and in the helper would pass the comparison above but not this one. They hold at 96 dpi alone,
  // so elsewhere a warning takes their place.
  if (dpiX == 96.0 && dpiY == 96.0) {
    QCOMPARE(Control(form, control)->geometry(), pixelsAt96);
    QCOMPARE(form.size(), QSize(224, 265));
  } else {
    qWarning("screen at %g x %g dpi: the 96 dpi figures are not compared", dpiX, dpiY);
  }
}

// Checks what the constructor alone sets up. The window is neither loaded nor shown, so these are
// the captions, ranges and values in place before any picture or frame.
void Form1Test::windowTextsAndSettings() {
  Form1 form(QStringLiteral("/nonexistent"));
  QCOMPARE(form.windowTitle(), QStringLiteral("Ruota"));
  QCOMPARE(Parts(form).Command1->text(), QStringLiteral("Ruota da solo"));
  QCOMPARE(Parts(form).Label1->text(), QStringLiteral("Rotazione immagini          by Team Ruota"));
  // Pins the run of spaces inside the caption: 18 characters, 10 spaces and 13 characters make 41.
  QCOMPARE(Parts(form).Label1->text().size(), 41);
  QVERIFY(Parts(form).Label1->wordWrap());
  // The button lies over the right end of the label.
  QVERIFY(Parts(form).Command1->geometry().intersects(Parts(form).Label1->geometry()));
  // The label spans x 0 to 109 and the button starts at 104, so at 96 dpi the point tested, (108,
  // 239), lies in both. childAt returns the topmost child, which shows that the button is stacked
  // above the label.
  QCOMPARE(form.childAt(Parts(form).Label1->geometry().topRight() + QPoint(-1, 5)), Parts(form).Command1);
  // isHidden tells whether a widget was itself hidden. isVisible would be false for both boxes
  // here, as their window has not been shown.
  QVERIFY(Parts(form).Pictbuf->isHidden());
  QVERIFY(!Parts(form).Pictbox->isHidden());
  QCOMPARE(Parts(form).HScroll1->orientation(), Qt::Horizontal);
  QCOMPARE(Parts(form).HScroll1->minimum(), 1);
  QCOMPARE(Parts(form).HScroll1->maximum(), 255);
  QCOMPARE(Parts(form).HScroll1->value(), 1);
  // The slider already stands at 1 while the state's index is still 0; the two agree once
  // Form_Load has drawn the first frame.
  QCOMPARE(form.State().AngleIdx, uint8_t{0});
}

// With a font whose smallest size still does not fit beside the button (the
// default family spaced out, as some machine's font might be), the label
// keeps its width and grows downward to show every line once the window is
// shown and its captions fitted, and the window's inner area and least size
// grow with it; the other controls stay.
void Form1Test::labelTooWideEvenAtTheSmallestSizeGrowsDownward() {
  if (QApplication::primaryScreen()->logicalDotsPerInchY() != 96.0) QSKIP("the figures are those of 96 dpi");
  // The application's label font is changed before the window is built, so that its label starts
  // out with the wide one. Letters spaced at 250 percent make the caption too wide at any size the
  // fitting tries.
  const QFont standard = QApplication::font("QLabel");
  QFont wide = standard;
  wide.setLetterSpacing(QFont::PercentageSpacing, 250);
  QApplication::setFont(wide, "QLabel");
  Form1 form(QStringLiteral("/nonexistent"));
  form.show();
  // Put back before the first check, because a failing QCOMPARE returns from the function at once
  // and would leave the wide font to the tests that follow.
  QApplication::setFont(standard, "QLabel");

  const QLabel& label = *Parts(form).Label1;
  // 7 points is the smallest size the caption is fitted down to. Reaching it shows that shrinking
  // was tried to the end before the label was made taller.
  QCOMPARE(label.font().pointSizeF(), 7.0);
  const QRect designed(0, 234, 110, 31);
  QCOMPARE(label.geometry().topLeft(), designed.topLeft());
  QCOMPARE(label.width(), designed.width());
  // Measures the caption wrapped to the label's own width, which gives the height that all its
  // lines need.
  const QRect text =
      QFontMetrics(label.font())
          .boundingRect(label.contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label.text());
  QVERIFY2(label.height() > designed.height() && text.height() <= label.contentsRect().height(),
           qPrintable(QStringLiteral("label %1 high, its text %2").arg(label.height()).arg(text.height())));
  // QRect::bottom() is the last row inside the rectangle, so 1 is added to get a height. With the
  // designed label that would be 264 + 1 = 265, the window's designed height.
  QCOMPARE(form.size(), QSize(224, label.geometry().bottom() + 1));
  QCOMPARE(form.minimumSize(), form.size());
  QCOMPARE(Parts(form).Command1->geometry(), QRect(104, 233, 119, 32));
}

// Follows the keyboard focus from the start once round the window. Three presses of Tab lead back
// to Pictbox, so the hidden Pictbuf and the label have no place in the cycle.
void Form1Test::focusStartsOnPictboxAndTabSkipsHiddenBoxAndLabel() {
  auto pictures = WritePictures();
  QVERIFY(pictures);
  Form1 form(pictures->Path());
  QVERIFY(!form.Form_Load());
  form.show();
  // Until the window is active the application has no focus widget, and the comparison below would
  // meet a null pointer.
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QCOMPARE(QApplication::focusWidget(), Parts(form).Pictbox);
  const QList<QWidget*> order{Parts(form).HScroll1, Parts(form).Command1, Parts(form).Pictbox};
  for (QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
}

// What assistive technology is told, in Italian; the picture's description
// follows the frame on show.
void Form1Test::accessibleNamesAndTooltips() {
  auto pictures = WritePictures();
  QVERIFY(pictures);
  Form1 form(pictures->Path());
  QVERIFY(!form.Form_Load());
  QCOMPARE(Parts(form).Pictbox->accessibleName(), QStringLiteral("Immagine"));
  // How a picture comes in, which nothing else on screen says.
  const QString hint = QStringLiteral("Trascina qui un'immagine, o aprine una dal menu (tasto destro o tasto Menu)");
  QCOMPARE(Parts(form).Pictbox->toolTip(), hint);
  // Form_Load has already drawn its frame, so the description gives index 1, followed by the same
  // hint as the tooltip.
  QCOMPARE(Parts(form).Pictbox->accessibleDescription(), "ruotata all'indice 1 di 255. " + hint);
  QCOMPARE(Parts(form).HScroll1->accessibleName(), QStringLiteral("Angolo"));
  QCOMPARE(Parts(form).Command1->accessibleName(), QStringLiteral("Ruota da solo"));
  QVERIFY(!Parts(form).HScroll1->toolTip().isEmpty());
  QVERIFY(Parts(form).Command1->toolTip().contains(QStringLiteral("Esc")));
  Parts(form).HScroll1->setValue(64);
  QCOMPARE(Parts(form).Pictbox->accessibleDescription(), "ruotata all'indice 64 di 255. " + hint);
}

// The first row's pictures fill the designed boxes exactly: Pictbox is 204 pixels square with a
// frame of 2 on each side, which leaves 200, and Pictbuf at 200 x 204 leaves 196 x 200. The other
// rows make the boxes grow or shrink.
void Form1Test::pictureBoxesFitTheirPictures_data() {
  QTest::addColumn<QSize>("canvas");
  QTest::addColumn<QSize>("source");
  QTest::newRow("pictures of the designed sizes") << QSize(200, 200) << QSize(196, 200);
  QTest::newRow("canvas larger than its box") << QSize(310, 290) << QSize(61, 47);
  QTest::newRow("small pictures") << QSize(40, 30) << QSize(7, 9);
}

// Each box takes its picture's size from its top-left corner; nothing else
// moves, and the window keeps its size.
void Form1Test::pictureBoxesFitTheirPictures() {
  QFETCH(QSize, canvas);
  QFETCH(QSize, source);
  auto pictures = WritePictures(canvas.width(), canvas.height(), source.width(), source.height());
  QVERIFY(pictures);
  Form1 form(pictures->Path());
  // The geometry is noted before Form_Load, as it is the load that fits the boxes to their
  // pictures.
  const QRect boxBefore = Parts(form).Pictbox->geometry();
  const QRect bufBefore = Parts(form).Pictbuf->geometry();
  const QRect bar = Parts(form).HScroll1->geometry();
  const QRect button = Parts(form).Command1->geometry();
  const QRect label = Parts(form).Label1->geometry();
  const QSize window = form.size();
  QVERIFY(!form.Form_Load());

  QCOMPARE(Parts(form).Pictbox->geometry().topLeft(), boxBefore.topLeft());
  QCOMPARE(Parts(form).Pictbox->contentsRect().size(), canvas);
  QCOMPARE(Parts(form).Pictbuf->geometry().topLeft(), bufBefore.topLeft());
  QCOMPARE(Parts(form).Pictbuf->contentsRect().size(), source);
  QCOMPARE(Parts(form).Pictbuf->InnerWidth(), static_cast<float>(source.width()));
  QCOMPARE(Parts(form).Pictbuf->InnerHeight(), static_cast<float>(source.height()));
  QCOMPARE(Parts(form).HScroll1->geometry(), bar);
  QCOMPARE(Parts(form).Command1->geometry(), button);
  QCOMPARE(Parts(form).Label1->geometry(), label);
  QCOMPARE(form.size(), window);
  // Where a large canvas overlaps them, the slider and the button stay on top.
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // In the row with the 310 x 290 canvas the box reaches down over both controls. childAt gives
  // the topmost widget at a point, so this fails if the box is stacked above either of them.
  QCOMPARE(form.childAt(bar.center()), Parts(form).HScroll1);
  QCOMPARE(form.childAt(button.center()), Parts(form).Command1);
}

void Form1Test::firstFrameIsAngleIndexOne() {
  auto pictures = WritePictures();
  QVERIFY(pictures);
  Form1 form(pictures->Path());
  // Connected before Form_Load, since the first frame is drawn during that call. The count below
  // also catches a load that draws twice.
  QSignalSpy frames(&form, &Form1::frameDrawn);
  QVERIFY(!form.Form_Load());
  QCOMPARE(frames.count(), 1);
  QCOMPARE(form.State().AngleIdx, uint8_t{1});
  const std::vector<uint8_t> canvas = CanvasBytes(form);
  QVERIFY(canvas == ExpectedFrame(*pictures, 1));
  // Makes sure that frames 0 and 1 differ for these pictures; otherwise the check above would also
  // pass for a window that drew index 0.
  QVERIFY(canvas != ExpectedFrame(*pictures, 0));
  // The box paints those very bytes through the canvas's palette.
  QCOMPARE(PaintedCanvas(form), CanvasThroughPalette(*pictures, canvas));
}

// Arrows and arrow keys step by 1, the trough and the page keys by 5, and the result is held to 1
// to 255. From 253 a Page Down would reach 258 and stops at 255; from 3 a Page Up would reach -2
// and stops at 1.
void Form1Test::sliderMoves_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<Move>("how");
  QTest::addColumn<int>("what");  // a key, or a BarPart
  QTest::addColumn<int>("end");
  // Keys and bar parts are both stored as int, so that one column serves the two kinds of move;
  // sliderMoves casts them back according to "how".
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
  key("Page Up stops at 1", 3, Qt::Key_PageUp, 1);
  key("Page Down stops at 255", 253, Qt::Key_PageDown, 255);
  click("right arrow adds 1", 1, BarPart::AddLine, 2);
  click("left arrow takes 1", 64, BarPart::SubLine, 63);
  click("trough right of the thumb adds 5", 1, BarPart::AddPage, 6);
  click("trough left of the thumb takes 5", 64, BarPart::SubPage, 59);
  click("left arrow at 1 stays", 1, BarPart::SubLine, 1);
  click("right arrow at 255 stays", 255, BarPart::AddLine, 255);
  click("trough stops at 255", 252, BarPart::AddPage, 255);
  click("trough stops at 1", 4, BarPart::SubPage, 1);
}

// Every move draws exactly one frame, for the new position; a move that
// cannot go further draws nothing.
void Form1Test::sliderMoves() {
  QFETCH(int, start);
  QFETCH(Move, how);
  QFETCH(int, what);
  QFETCH(int, end);
  auto pictures = WritePictures();
  QVERIFY(pictures);
  Form1 form(pictures->Path());
  QVERIFY(LoadAndShow(form));
  // Placed before the spy is created, so that the frame drawn in getting to the start is not
  // counted.
  Parts(form).HScroll1->setValue(start);
  QCOMPARE(Parts(form).HScroll1->value(), start);

  QSignalSpy frames(&form, &Form1::frameDrawn);
  if (how == Move::Key) {
    Parts(form).HScroll1->setFocus();
    QTest::keyClick(Parts(form).HScroll1, static_cast<Qt::Key>(what));
  } else {
    const QPoint at = PartCentre(*Parts(form).HScroll1, static_cast<BarPart>(what));
    // Guards the test itself: a point outside the bar would move nothing, and the rows that expect
    // no movement would pass for the wrong reason.
    QVERIFY(Parts(form).HScroll1->rect().contains(at));
    MousePress(Parts(form).HScroll1, at);
    // Released straight after the press, as an arrow or trough held down repeats its step and
    // would take the slider past the expected end.
    MouseRelease(Parts(form).HScroll1, at);
  }
  QCOMPARE(Parts(form).HScroll1->value(), end);
  QCOMPARE(Parts(form).HScroll1->sliderPosition(), end);
  QCOMPARE(frames.count(), end == start ? 0 : 1);
  // The signal's first argument is the position drawn. It is read only where a frame is expected,
  // because the spy's list is empty otherwise.
  if (end != start) QCOMPARE(frames.at(0).at(0).toInt(), end);
  QCOMPARE(int{form.State().AngleIdx}, end);
  QVERIFY(CanvasBytes(form) == ExpectedFrame(*pictures, end));
}

// The first two drags travel 40 x 7 = 280 and 30 x 9 = 270 pixels, more than the bar's designed
// width of 204, so they end beyond the trough wherever the thumb began. The last row has no
// movement, so its release has nothing new to draw.
void Form1Test::dragDrawsEachMoveAndOnceMoreAtRelease_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("pixelsPerMove");
  QTest::addColumn<int>("moves");
  QTest::addColumn<int>("end");
  QTest::newRow("from the start to past the right end") << 1 << 7 << 40 << 255;
  QTest::newRow("from the end to past the left end") << 255 << -9 << 30 << 1;
  QTest::newRow("press and let go without moving") << 100 << 0 << 0 << 100;
}

void Form1Test::dragDrawsEachMoveAndOnceMoreAtRelease() {
  QFETCH(int, start);
  QFETCH(int, pixelsPerMove);
  QFETCH(int, moves);
  QFETCH(int, end);
  auto pictures = WritePictures();
  QVERIFY(pictures);
  Form1 form(pictures->Path());
  QVERIFY(LoadAndShow(form));
  Parts(form).HScroll1->setValue(start);

  QScrollBar* bar = Parts(form).HScroll1;
  QSignalSpy moved(bar, &QScrollBar::sliderMoved);
  QSignalSpy changed(bar, &QScrollBar::valueChanged);
  QSignalSpy frames(&form, &Form1::frameDrawn);

  // Found after the start value is set, since the thumb's place depends on it.
  QPoint at = PartCentre(*bar, BarPart::Thumb);
  MousePress(bar, at);
  QVERIFY(bar->isSliderDown());
  for (int i = 0; i < moves; ++i) {
    // The pointer's position accumulates and leaves the bar in the long drags; the slider position
    // must stay in range all the same.
    MouseMove(bar, at += QPoint(pixelsPerMove, 0));
    QVERIFY(bar->sliderPosition() >= 1 && bar->sliderPosition() <= 255);
  }
  QCOMPARE(changed.count(), 0);  // nothing but moves while the thumb is held
  QCOMPARE(frames.count(), moved.count());
  // Each frame is drawn for the thumb's place at its move, while the value
  // still stands where the drag began.
  for (int i = 0; i < moved.count(); ++i) QCOMPARE(frames.at(i).at(0).toInt(), moved.at(i).at(0).toInt());
  QCOMPARE(bar->value(), start);
  // Keeps the comparisons above from passing on an empty list. It is a lower bound and not the
  // number of moves, because a thumb already at the end has no new position to report.
  if (moves > 0) QVERIFY(moved.count() > 10);
  MouseRelease(bar, at);

  QCOMPARE(bar->value(), end);
  QCOMPARE(bar->sliderPosition(), end);
  // Letting go commits the thumb's place as the value. From 1 to 255 that is one valueChanged and
  // one more frame, though the last move already drew 255; with end equal to start there is
  // neither.
  const int atRelease = end != start ? 1 : 0;
  QCOMPARE(changed.count(), atRelease);
  QCOMPARE(frames.count(), moved.count() + atRelease);
  QVERIFY(CanvasBytes(form) == ExpectedFrame(*pictures, end));
}

// The box paints from the canvas as it stands: uncovering, hiding and
// showing, or resizing shows the last frame, and the program draws nothing.
void Form1Test::resizeAndRepaintShowTheLastFrameWithoutDrawing() {
  auto pictures = WritePictures();
  QVERIFY(pictures);
  Form1 form(pictures->Path());
  QVERIFY(LoadAndShow(form));
  // Leaves frame 255 on the canvas before the spy is created. It differs from the frame drawn at
  // load, so a window that fell back to its first frame would be noticed.
  QTest::keyClick(Parts(form).HScroll1, Qt::Key_End);
  const std::vector<uint8_t> frame = ExpectedFrame(*pictures, 255);
  QVERIFY(CanvasBytes(form) == frame);

  QSignalSpy frames(&form, &Form1::frameDrawn);
  const QRect box = Parts(form).Pictbox->geometry();
  const QRect bar = Parts(form).HScroll1->geometry();
  form.resize(form.width() + 150, form.height() + 90);
  form.showMinimized();
  form.showNormal();
  form.hide();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // repaint() paints at once, without waiting for the event loop, so a frame drawn from within
  // painting would already show in the count below.
  Parts(form).Pictbox->repaint();
  QCOMPARE(frames.count(), 0);
  QCOMPARE(Parts(form).Pictbox->geometry(), box);
  QCOMPARE(Parts(form).HScroll1->geometry(), bar);
  QVERIFY(CanvasBytes(form) == frame);
  QCOMPARE(PaintedCanvas(form), CanvasThroughPalette(*pictures, frame));
}

// In the rows with a missing file the source is 61 x 47, well inside the limit, so the missing
// file is the one cause of failure. The last two rows go over 256 by a single pixel, each in one
// direction, which tests width and height separately.
void Form1Test::loadFailures_data() {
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
  QTest::newRow("source one column too wide")
      << QStringList{} << QString() << QSize(257, 10) << Kind::kTooLarge
      << "rotate1.Gif: the picture is 257x10 pixels; the largest source this program turns as stored is 256x256";
  QTest::newRow("source one row too high")
      << QStringList{} << QString() << QSize(12, 257) << Kind::kTooLarge
      << "rotate1.Gif: the picture is 12x257 pixels; the largest source this program turns as stored is 256x256";
}

// A picture that cannot be taken stops the load there, with the file and
// the reason; nothing after it is tried, and nothing of the window changes.
void Form1Test::loadFailures() {
  QFETCH(QStringList, remove);
  QFETCH(QString, lowerCaseCopy);
  QFETCH(QSize, source);
  QFETCH(TurnFailure::Kind, kind);
  QFETCH(QString, error);
  auto pictures = WritePictures(200, 200, source.width(), source.height());
  QVERIFY(pictures);
  // The lower-case copy is made from rotate1.Gif, so it has to come before the removal that
  // follows.
  if (!lowerCaseCopy.isEmpty()) {
    QVERIFY(QFile::copy(pictures->dir.filePath("rotate1.Gif"), pictures->dir.filePath(lowerCaseCopy)));
  }
  for (const QString& name : remove) QVERIFY(QFile::remove(pictures->dir.filePath(name)));

  Form1 form(pictures->Path());
  QSignalSpy frames(&form, &Form1::frameDrawn);
  const std::optional<TurnFailure> failure = form.Form_Load();
  QVERIFY(failure);
  QCOMPARE(failure->kind, kind);
  // filePath puts the directory in front of the whole expected text, which works because the
  // message begins with the file's path.
  QCOMPARE(failure->Message().English(), pictures->dir.filePath(error));
  // Holds for the source's failures too, where the canvas file itself is in order: neither box is
  // given a picture unless both can be taken.
  QVERIFY(Parts(form).Pictbox->GetPicture() == nullptr);
  QVERIFY(Parts(form).Pictbuf->GetPicture() == nullptr);
  QCOMPARE(frames.count(), 0);
  QCOMPARE(form.State().SinTab[1], 0.0);  // the angle tables were never filled
}

// 256 x 256 is the largest source the tables hold; it loads and turns.
void Form1Test::largestSourceLoadsAndTurns() {
  auto pictures = WritePictures(300, 300, 256, 256);
  QVERIFY(pictures);
  Form1 form(pictures->Path());
  QVERIFY(!form.Form_Load());
  QVERIFY(CanvasBytes(form) == ExpectedFrame(*pictures, 1));
  // A second position besides the load's own frame, so that a source of the full size is also
  // checked on the slider's path.
  Parts(form).HScroll1->setValue(64);
  QVERIFY(CanvasBytes(form) == ExpectedFrame(*pictures, 64));
}

// A canvas of another depth is left as it is, and every redraw says so in
// a real modal box: critical icon, OK alone, the application's name as title.
void Form1Test::canvasNotEightBitsIsRefusedWithACriticalBox() {
  auto pictures = WritePictures();
  QVERIFY(pictures);
  Form1 form(pictures->Path());
  QVERIFY(!form.Form_Load());
  std::unique_ptr<Picture> canvas = Picture::Create(40, 30, 24);
  QVERIFY(canvas);
  // Fills the canvas with changing bytes, so that a redraw writing into it would show in the
  // comparison at the end.
  for (int64_t i = 0; i < canvas->ByteCount(); ++i) canvas->Bits()[i] = static_cast<uint8_t>(i * 7);
  // The box takes over the picture and the local pointer is null from here on; the bytes are read
  // back through the form.
  Parts(form).Pictbox->SetPicture(std::move(canvas));
  const std::vector<uint8_t> before = CanvasBytes(form);

  struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
  };
  QList<Seen> boxes;
  // Polls for the modal box while it waits for the user, and presses OK.
  QTimer poll;
  // The message box runs its own event loop, and the call that opened it does not return until it
  // is closed. The timer fires inside that loop, so it has to be running before dorotate is called
  // or the test would wait for ever.
  connect(&poll, &QTimer::timeout, &form, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    // The box's properties are copied before Return is sent, as that closes it; the list can then
    // be checked after both boxes are gone.
    boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
    QTest::keyClick(box, Qt::Key_Return);
  });
  poll.start(5);
  // Two ways to a redraw, a direct call and a move of the slider, each expected to bring up one
  // box.
  form.dorotate();
  QTest::keyClick(Parts(form).HScroll1, Qt::Key_Right);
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

// Builds icon files of two sizes and checks that the constructor picks them up, with no Form_Load
// needed; a directory without them leaves the window with no icon.
void Form1Test::iconComesFromThePictureDirectory() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  for (int size : {32, 16}) {
    std::vector<uint32_t> palette;
    // Entry i has red 16 * i, green 255 - 16 * i and blue 128. The images are filled with index 3,
    // which gives red 48 (0x30), green 207 and blue 128, the colour looked for below.
    for (uint32_t i = 0; i < 16; ++i) palette.push_back(i * 0x100000u + (255 - i * 16) * 0x100u + 128u);
    GifLayout icon = SimpleGif(size, size, std::vector<uint8_t>(static_cast<size_t>(size * size), 3), palette);
    // Index 0 is the transparent one and no pixel uses it, so the pixel read back is opaque.
    icon.frames[0].transparentIndex = 0;
    QVERIFY(WriteGifFile(dir.filePath(QStringLiteral("ruota-%1.gif").arg(size)).toStdString(), icon));
  }
  Form1 form(dir.path());
  const QList<QSize> sizes = form.windowIcon().availableSizes();
  QVERIFY(sizes.contains(QSize(32, 32)));
  QVERIFY(sizes.contains(QSize(16, 16)));
  QCOMPARE(form.windowIcon().pixmap(QSize(16, 16)).toImage().pixel(8, 8), qRgb(0x30, 255 - 48, 128));
  Form1 without(QStringLiteral("/nonexistent"));
  QVERIFY(without.windowIcon().isNull());
}

// Supplies main, which creates the application and runs the slots. The moc output is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
