// The window at the scale factor it runs at (CTest runs this program at
// QT_SCALE_FACTOR 1, 1.25, 1.5, 1.75, 2 and 3, on the offscreen platform):
// every canvas pixel a square block of one size, captions whole and clear of
// the button, a window that cannot shrink past its controls, and a focus mark
// at every focus stop.
#include <cmath>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextLayout>

#include "form1.h"
#include "form1_layout.h"
#include "picture_box.h"
#include "window_fixture.h"

namespace {

// A widget as it paints, in device pixels.
QImage Painted(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The lines a word-wrapping label makes of its text in its own text area.
QStringList LabelLines(const QLabel& label) {
  QTextLayout layout(label.text(), label.font());
  QTextOption option(label.alignment());
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(label.contentsRect().width());
    lines.push_back(label.text().mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

bool SameColumns(const QImage& a, const QImage& b, int fromX, int toX) {
  for (int y = 0; y < a.height(); ++y) {
    for (int x = fromX; x < toX; ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
    }
  }
  return true;
}

}  // namespace

class WindowScaleTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void canvasPixelsAreSquareBlocksOfOneSize();
  void captionsReadWholeBesideTheButton();
  void windowCannotShrinkPastItsControls();
  void everyFocusStopShowsItsFocus();

 private:
  std::unique_ptr<TestPictures> pictures_;
  double ratio_ = 1;
  int block_ = 1;
};

void WindowScaleTest::initTestCase() {
  pictures_ = WritePictures();
  QVERIFY(pictures_);
  ratio_ = QApplication::primaryScreen()->devicePixelRatio();
  QCOMPARE(ratio_, qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").toDouble() : 1.0);
  // The whole factor itself, a fractional one rounded down.
  block_ = static_cast<int>(std::floor(ratio_));
  QCOMPARE(PictureBox::BlockSize(ratio_), block_);
  qInfo("device pixel ratio %g: blocks of %d x %d", ratio_, block_, block_);
}

// Every device pixel of the canvas's area is the colour of the canvas pixel
// whose block holds it; the box's inner area is as large as the blocks, in
// whole units rounded up, and the redraw still reads the source's own size.
void WindowScaleTest::canvasPixelsAreSquareBlocksOfOneSize() {
  Form1 form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  QTest::keyClick(form.HScroll1, Qt::Key_End);  // a frame with more edges in it than the first
  const std::vector<uint8_t> canvas = CanvasBytes(form);
  QVERIFY(canvas == ExpectedFrame(*pictures_, 255));
  QCOMPARE(form.Pictbuf->InnerWidth(), static_cast<float>(pictures_->sourceWidth));
  QCOMPARE(form.Pictbuf->InnerHeight(), static_cast<float>(pictures_->sourceHeight));
  const int span = static_cast<int>(std::ceil(pictures_->canvasWidth * block_ / ratio_ - 1e-9));
  QCOMPARE(form.Pictbox->contentsRect().size(), QSize(span, span));

  const QImage painted = Painted(form.Pictbox);
  const QImage frame = CanvasThroughPalette(*pictures_, canvas);
  const int corner = static_cast<int>(std::round(form.Pictbox->contentsRect().left() * ratio_));
  int wrong = 0;
  for (int y = 0; y < frame.height() * block_; ++y) {
    for (int x = 0; x < frame.width() * block_; ++x) {
      wrong += painted.pixel(corner + x, corner + y) != frame.pixel(x / block_, y / block_);
    }
  }
  QCOMPARE(wrong, 0);
}

// The label's caption in two whole lines, breaking at the ten spaces, no
// glyph of it under the button, at a legible size; the button's caption
// within its box.
void WindowScaleTest::captionsReadWholeBesideTheButton() {
  Form1 form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  const QLabel& label = *form.Label1;
  QCOMPARE(LabelLines(label), (QStringList{"Rotazione immagini", "by Team Ruota"}));
  QVERIFY(label.font().pointSizeF() >= kSmallestPointSize);
  QCOMPARE(label.font().family(), QApplication::font(&label).family());
  QCOMPARE(label.mapTo(&form, label.contentsRect().topRight()).x() + 1, form.Command1->x());
  const int textHeight = QFontMetrics(label.font())
                             .boundingRect(label.contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                           label.text())
                             .height();
  QVERIFY2(textHeight <= label.contentsRect().height(),
           qPrintable(QStringLiteral("%1 of %2").arg(textHeight).arg(label.contentsRect().height())));

  // Painted with the button out of the way, the label's end under the button is bare.
  form.Command1->hide();
  const QImage withText = Painted(form.Label1);
  form.Label1->setText(QString());
  const QImage bare = Painted(form.Label1);
  form.Command1->show();
  const int underButton = static_cast<int>(std::floor((form.Command1->x() - label.x()) * ratio_));
  QVERIFY(SameColumns(withText, bare, underButton, withText.width()));
  QVERIFY(!SameColumns(withText, bare, 0, underButton));

  QStyleOptionButton option;
  option.initFrom(form.Command1);
  option.text = form.Command1->text();
  const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, option.text);
  const QSize needed = form.Command1->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, form.Command1);
  QVERIFY(needed.width() <= form.Command1->width() && needed.height() <= form.Command1->height());
}

// The window's least size holds every control whole; a larger window keeps
// them where they were, at its top left.
void WindowScaleTest::windowCannotShrinkPastItsControls() {
  Form1 form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  const QList<QWidget*> controls{form.Pictbox, form.HScroll1, form.Label1, form.Command1};
  QList<QRect> placed;
  for (QWidget* control : controls) placed.push_back(control->geometry());
  form.resize(40, 30);
  QCOMPARE(form.size(), form.minimumSize());
  for (QWidget* control : controls) {
    QVERIFY2(form.rect().contains(control->geometry()), control->metaObject()->className());
  }
  form.resize(form.minimumSize() + QSize(300, 200));
  for (int k = 0; k < controls.size(); ++k) QCOMPARE(controls[k]->geometry(), placed[k]);
}

// Tab by Tab, each stop paints differently with the focus than without it;
// the picture box only on its frame, never on the canvas.
void WindowScaleTest::everyFocusStopShowsItsFocus() {
  Form1 form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  const QList<QWidget*> stops{form.HScroll1, form.Command1, form.Pictbox};
  for (QWidget* stop : stops) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), stop);
    const QImage focused = Painted(stop);
    stop->clearFocus();
    const QImage unfocused = Painted(stop);
    stop->setFocus(Qt::TabFocusReason);
    QVERIFY2(focused != unfocused, stop->metaObject()->className());
    if (stop == form.Pictbox) {
      const QRect inner = form.Pictbox->contentsRect();
      const QRect device(QPoint(static_cast<int>(std::ceil(inner.left() * ratio_)),
                                static_cast<int>(std::ceil(inner.top() * ratio_))),
                         QPoint(static_cast<int>(std::floor((inner.right() + 1) * ratio_)) - 1,
                                static_cast<int>(std::floor((inner.bottom() + 1) * ratio_)) - 1));
      QCOMPARE(focused.copy(device), unfocused.copy(device));
    }
  }
}

QTEST_MAIN(WindowScaleTest)
#include "window_scale_test.moc"
