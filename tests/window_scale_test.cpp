// The window at the scale factor it runs at (CTest runs this program at
// QT_SCALE_FACTOR 1, 1.25, 1.5, 1.75, 2 and 3, on the offscreen platform):
// every canvas pixel a square block of one size, the controls under the
// canvas's box at the design's gap from it and clear of each other, captions
// whole and clear of the button, a window that cannot shrink past its
// controls, and a focus mark at every focus stop, the picture box's one that
// can be seen against the window. Under a wide canvas the slider and the
// button take the window's width; a small one fills the design's box in
// larger blocks; the shipped pair's window is the same at every factor.
#include <cmath>
#include <map>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextLayout>

#include "focus_frame.h"
#include "main_window.h"
#include "main_window_layout.h"
#include "main_window_peer.h"
#include "photo.h"
#include "picture.h"
#include "picture_box.h"
#include "pixel_blocks.h"
#include "twips.h"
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

// The window's design at 96 dpi, in its units: where each control lies
// before a canvas is shown, and the window's inner area.
const std::map<QString, QRect> kDesigned{{"pictureBox", QRect(8, 4, 204, 204)},
                                         {"angleSlider", QRect(2, 212, 204, 20)},
                                         {"creditLabel", QRect(0, 234, 110, 31)},
                                         {"sweepButton", QRect(104, 233, 119, 32)}};
constexpr QSize kDesignedInner(224, 265);

// The side of the block each canvas pixel fills at each factor CTest runs:
// the factor rounded to the nearest whole number, halves up.
const std::map<double, int> kBlocks{{1.0, 1}, {1.25, 1}, {1.5, 2}, {1.75, 2}, {2.0, 2}, {3.0, 3}};

// The device pixels of a widget's grab that lie wholly within `units`, a
// rectangle in the widget's own units, at `ratio` device pixels a unit; or
// with `touching`, every one that any part of it covers.
QRect DevicePixels(const QRect& units, double ratio, bool touching = false) {
  const auto inwards = [ratio, touching](int edge) {
    return static_cast<int>(touching ? std::floor(edge * ratio) : std::ceil(edge * ratio));
  };
  const auto outwards = [ratio, touching](int edge) {
    return static_cast<int>(touching ? std::ceil(edge * ratio) : std::floor(edge * ratio));
  };
  return QRect(QPoint(inwards(units.left()), inwards(units.top())),
               QPoint(outwards(units.right() + 1) - 1, outwards(units.bottom() + 1) - 1));
}

// The shipped pair's window at each factor CTest runs, as it was before
// canvases of one's own took the window's width: the controls' places and
// the window's least size.
struct ShippedWindow {
  QRect pictureBox, angleSlider, creditLabel, sweepButton;
  QSize inner;
};
const std::map<double, ShippedWindow> kShipped{
    {1,
     {QRect(8, 4, 204, 204), QRect(2, 212, 204, 20), QRect(0, 234, 110, 31), QRect(104, 233, 119, 32),
      QSize(224, 265)}},
    {1.25,
     {QRect(8, 4, 164, 164), QRect(2, 172, 204, 20), QRect(0, 194, 110, 31), QRect(104, 193, 119, 32),
      QSize(224, 225)}},
    {1.5,
     {QRect(8, 4, 271, 271), QRect(2, 279, 204, 20), QRect(0, 301, 110, 31), QRect(104, 300, 119, 32),
      QSize(291, 332)}},
    {1.75,
     {QRect(8, 4, 233, 233), QRect(2, 241, 204, 20), QRect(0, 263, 110, 31), QRect(104, 262, 119, 32),
      QSize(253, 294)}},
    {2,
     {QRect(8, 4, 204, 204), QRect(2, 212, 204, 20), QRect(0, 234, 110, 31), QRect(104, 233, 119, 32),
      QSize(224, 265)}},
    {3,
     {QRect(8, 4, 204, 204), QRect(2, 212, 204, 20), QRect(0, 234, 110, 31), QRect(104, 233, 119, 32),
      QSize(224, 265)}},
};

// The grab of a box in device pixels, and in it where each canvas pixel's
// block must lie: `block` device pixels a side from `origin`.
int WrongBlocks(const QImage& painted, const Picture& canvas, QPoint origin, int block) {
  const Picture::Palette& palette = canvas.Colors();
  int wrong = 0;
  for (int y = 0; y < canvas.Height() * block; ++y) {
    const uint8_t* row = canvas.Row(y / block);
    for (int x = 0; x < canvas.Width() * block; ++x) {
      wrong += painted.pixel(origin.x() + x, origin.y() + y) != (0xFF000000u | palette[row[x / block]]);
    }
  }
  return wrong;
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
  void contrastIsMeasuredAsTheGuidelinesDefineIt_data();
  void contrastIsMeasuredAsTheGuidelinesDefineIt();
  void canvasPixelsAreSquareBlocksOfOneSize();
  void controlsKeepTheDesignsGapUnderTheBox_data();
  void controlsKeepTheDesignsGapUnderTheBox();
  void shippedWindowIsAsItWas();
  void controlsTakeTheWidthOfAWideCanvas();
  void smallCanvasFillsTheDesignsBoxInWholeBlocks();
  void photoIsPaintedAtTheScreensDevicePixels();
  void photoLargerThanTheScreenFillsIt();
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
  const auto block = kBlocks.find(ratio_);
  QVERIFY2(block != kBlocks.end(), "a scale factor this test has no block size for");
  block_ = block->second;
  QCOMPARE(PictureBox::BlockSize(ratio_), block_);
  qInfo("device pixel ratio %g: blocks of %d x %d", ratio_, block_, block_);
}

// Figures the guidelines and their authors give: the extremes, the greys at
// the edge of 4.5:1 on white, and pure red and blue, whose channels weigh
// differently.
void WindowScaleTest::contrastIsMeasuredAsTheGuidelinesDefineIt_data() {
  QTest::addColumn<QColor>("a");
  QTest::addColumn<QColor>("b");
  QTest::addColumn<double>("ratio");
  QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
  QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
  QTest::newRow("alike") << QColor(0x30, 0x8c, 0xc6) << QColor(0x30, 0x8c, 0xc6) << 1.0;
  QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
  QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
  QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
  QTest::newRow("blue on white") << QColor(Qt::blue) << QColor(Qt::white) << 8.59;
}

void WindowScaleTest::contrastIsMeasuredAsTheGuidelinesDefineIt() {
  QFETCH(QColor, a);
  QFETCH(QColor, b);
  QFETCH(double, ratio);
  QVERIFY2(std::abs(ContrastRatio(a, b) - ratio) < 0.006, qPrintable(QString::number(ContrastRatio(a, b))));
}

// Every device pixel of the canvas's area is the colour of the canvas pixel
// whose block holds it; the box's inner area is as large as the blocks, in
// whole units rounded up, and the redraw still reads the source's own size.
void WindowScaleTest::canvasPixelsAreSquareBlocksOfOneSize() {
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  QTest::keyClick(Parts(form).angleSlider, Qt::Key_End);  // a frame with more edges in it than the first
  const std::vector<uint8_t> canvas = CanvasBytes(form);
  QVERIFY(canvas == ExpectedFrame(*pictures_, 255));
  QCOMPARE(Parts(form).sourceBox->InnerWidth(), static_cast<float>(pictures_->sourceWidth));
  QCOMPARE(Parts(form).sourceBox->InnerHeight(), static_cast<float>(pictures_->sourceHeight));
  const int span = static_cast<int>(std::ceil(pictures_->canvasWidth * block_ / ratio_ - 1e-9));
  QCOMPARE(Parts(form).pictureBox->contentsRect().size(), QSize(span, span));

  const QImage painted = Painted(Parts(form).pictureBox);
  const QImage frame = CanvasThroughPalette(*pictures_, canvas);
  const int corner = static_cast<int>(std::round(Parts(form).pictureBox->contentsRect().left() * ratio_));
  int wrong = 0;
  for (int y = 0; y < frame.height() * block_; ++y) {
    for (int x = 0; x < frame.width() * block_; ++x) {
      wrong += painted.pixel(corner + x, corner + y) != frame.pixel(x / block_, y / block_);
    }
  }
  QCOMPARE(wrong, 0);
}

void WindowScaleTest::controlsKeepTheDesignsGapUnderTheBox_data() {
  QTest::addColumn<bool>("ownPicture");
  QTest::newRow("the pair in the program's directory") << false;
  QTest::newRow("a picture of one's own") << true;
}

// However the blocks make the canvas's box larger or smaller than the scale
// factor would, the slider lies under it at the design's gap, no control
// lies over another (but for the button over the label's end, where the
// label has no text), and the window's least size ends where its lowest
// control does, holding the box whole with the design's margin beside it.
// At a whole factor the pair in the program's directory leaves the design
// as it is.
void WindowScaleTest::controlsKeepTheDesignsGapUnderTheBox() {
  QFETCH(bool, ownPicture);
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  if (ownPicture) {
    const QString photo = pictures_->dir.filePath("Paesaggio.png");
    QVERIFY(WritePhoto(photo, 300, 200));
    QVERIFY(form.OpenPicture(photo));
  }
  const double dpiY = form.screen()->logicalDotsPerInchY();
  const int designedGap = TwipsToPixels(3180, dpiY) - TwipsToPixels(60 + 3060, dpiY);
  const QRect box = Parts(form).pictureBox->geometry();
  const int gap = Parts(form).angleSlider->y() - (box.bottom() + 1);
  QVERIFY2(gap >= 0 && gap <= designedGap,
           qPrintable(QStringLiteral("the slider %1 under the box, the design's gap %2").arg(gap).arg(designedGap)));

  const QRect labelText(Parts(form).creditLabel->mapTo(&form, Parts(form).creditLabel->contentsRect().topLeft()),
                        Parts(form).creditLabel->contentsRect().size());
  const std::map<QString, QRect> placed{{"pictureBox", box},
                                        {"angleSlider", Parts(form).angleSlider->geometry()},
                                        {"creditLabel's text", labelText},
                                        {"sweepButton", Parts(form).sweepButton->geometry()}};
  int lowest = 0;
  for (auto a = placed.begin(); a != placed.end(); ++a) {
    lowest = std::max(lowest, a->second.bottom() + 1);
    for (auto b = std::next(a); b != placed.end(); ++b) {
      QVERIFY2(!a->second.intersects(b->second), qPrintable(a->first + " and " + b->first + " overlap"));
    }
  }
  lowest = std::max(lowest, Parts(form).creditLabel->geometry().bottom() + 1);
  QCOMPARE(form.minimumSize().height(), lowest);
  const int margin = kDesignedInner.width() - (kDesigned.at("pictureBox").right() + 1);
  QCOMPARE(form.minimumSize().width(), std::max(kDesignedInner.width(), box.right() + 1 + margin));

  if (!ownPicture && block_ == ratio_ && dpiY == 96.0) {
    const std::map<QString, QWidget*> controls{{"pictureBox", Parts(form).pictureBox},
                                               {"angleSlider", Parts(form).angleSlider},
                                               {"creditLabel", Parts(form).creditLabel},
                                               {"sweepButton", Parts(form).sweepButton}};
    for (const auto& [name, control] : controls) QCOMPARE(control->geometry(), kDesigned.at(name));
    QCOMPARE(form.minimumSize(), kDesignedInner);
  }
}

// The pair in the program's directory lays the window out as it always has,
// at every factor.
void WindowScaleTest::shippedWindowIsAsItWas() {
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  const ShippedWindow placed{Parts(form).pictureBox->geometry(), Parts(form).angleSlider->geometry(),
                             Parts(form).creditLabel->geometry(), Parts(form).sweepButton->geometry(),
                             form.minimumSize()};
  const auto found = kShipped.find(ratio_);
  QVERIFY(found != kShipped.end());
  const ShippedWindow& was = found->second;
  QCOMPARE(placed.pictureBox, was.pictureBox);
  QCOMPARE(placed.angleSlider, was.angleSlider);
  QCOMPARE(placed.creditLabel, was.creditLabel);
  QCOMPARE(placed.sweepButton, was.sweepButton);
  QCOMPARE(placed.inner, was.inner);
}

// A made canvas three times the design's width: the slider spans the window
// at the design's distances from its sides, the button keeps its size at
// the design's distance from the right side, the label its size and place
// at the left, and no two of them overlap, nor any with the box.
void WindowScaleTest::controlsTakeTheWidthOfAWideCanvas() {
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  const QRect shippedLabel = Parts(form).creditLabel->geometry();
  const QSize shippedButton = Parts(form).sweepButton->size();
  const QString photo = pictures_->dir.filePath("Largo.png");
  QVERIFY(WritePhoto(photo, 440, 410));
  QVERIFY(form.OpenPicture(photo));
  const Picture& canvas = *Parts(form).pictureBox->GetPicture();
  qInfo("a canvas of %d x %d", canvas.Width(), canvas.Height());
  QVERIFY(canvas.Width() >= 3 * 200);

  const QRect box = Parts(form).pictureBox->geometry();
  const QRect slider = Parts(form).angleSlider->geometry();
  const QRect label = Parts(form).creditLabel->geometry();
  const QRect button = Parts(form).sweepButton->geometry();
  const int inner = form.minimumSize().width();
  QCOMPARE(form.width(), inner);
  const int margin = kDesignedInner.width() - (kDesigned.at("pictureBox").right() + 1);
  QCOMPARE(inner, box.right() + 1 + margin);
  QCOMPARE(slider.x(), kDesigned.at("angleSlider").x());
  QCOMPARE(inner - (slider.right() + 1), kDesignedInner.width() - (kDesigned.at("angleSlider").right() + 1));
  QCOMPARE(inner - (button.right() + 1), kDesignedInner.width() - (kDesigned.at("sweepButton").right() + 1));
  QCOMPARE(button.size(), shippedButton);
  QCOMPARE(label.topLeft(), QPoint(shippedLabel.x(), label.y()));
  QCOMPARE(label.size(), shippedLabel.size());
  QCOMPARE(slider.width(), box.width());
  QCOMPARE(slider.y() - (box.bottom() + 1),
           kDesigned.at("angleSlider").y() - (kDesigned.at("pictureBox").bottom() + 1));
  QCOMPARE(button.y() - slider.y(), kDesigned.at("sweepButton").y() - kDesigned.at("angleSlider").y());

  const std::map<QString, QRect> placed{
      {"pictureBox", box}, {"angleSlider", slider}, {"creditLabel", label}, {"sweepButton", button}};
  for (auto a = placed.begin(); a != placed.end(); ++a) {
    for (auto b = std::next(a); b != placed.end(); ++b) {
      QVERIFY2(!a->second.intersects(b->second), qPrintable(a->first + " and " + b->first + " overlap"));
    }
  }
  // The label's caption still reads as it did beside the button.
  QCOMPARE(LabelLines(*Parts(form).creditLabel), (QStringList{"Rotazione immagini", "by Team Ruota"}));

  // Back to a canvas no wider than designed, the window is the design's width.
  QVERIFY(WritePhoto(photo, 40, 30));
  QVERIFY(form.OpenPicture(photo));
  QCOMPARE(form.minimumSize().width(), kDesignedInner.width());
  QCOMPARE(Parts(form).angleSlider->geometry(), kDesigned.at("angleSlider"));
  QCOMPARE(Parts(form).sweepButton->geometry().topRight(), kDesigned.at("sweepButton").topRight());
}

// A made canvas smaller than the design's box fills it in the largest
// blocks of whole device pixels that fit it, no smaller than the factor's
// own, centred in it; the controls keep the design's places, and the frame
// written to a file keeps the canvas's own size.
void WindowScaleTest::smallCanvasFillsTheDesignsBoxInWholeBlocks() {
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  const QString photo = pictures_->dir.filePath("Piccolo.png");
  QVERIFY(WritePhoto(photo, 14, 25));
  QVERIFY(form.OpenPicture(photo));
  const Picture& canvas = *Parts(form).pictureBox->GetPicture();
  const int room = kDesigned.at("pictureBox").width() - 2 * PictureBox::kFrameWidth;
  QVERIFY(canvas.Width() < room && canvas.Height() < room);
  const int block = static_cast<int>(std::floor(room * ratio_ / std::max(canvas.Width(), canvas.Height()) + 1e-9));
  qInfo("a canvas of %d x %d in blocks of %d device pixels", canvas.Width(), canvas.Height(), block);
  QVERIFY(block >= 2 && block >= block_);
  QCOMPARE(Parts(form).pictureBox->Block(), block);
  QCOMPARE(Parts(form).pictureBox->geometry(), kDesigned.at("pictureBox"));
  const std::map<QString, QWidget*> controls{{"angleSlider", Parts(form).angleSlider},
                                             {"creditLabel", Parts(form).creditLabel},
                                             {"sweepButton", Parts(form).sweepButton}};
  for (const auto& [name, control] : controls) QCOMPARE(control->pos(), kDesigned.at(name).topLeft());
  QCOMPARE(form.minimumSize().width(), kDesignedInner.width());

  // The blocks, centred in the inner area to the device pixel, rounded down.
  const QImage painted = Painted(Parts(form).pictureBox);
  const QRect inner = Parts(form).pictureBox->contentsRect();
  const auto origin = [&](int corner, int units, int pixels) {
    return static_cast<int>(std::round(corner * ratio_) + std::floor((units * ratio_ - pixels * block) / 2));
  };
  const QPoint at(origin(inner.left(), inner.width(), canvas.Width()),
                  origin(inner.top(), inner.height(), canvas.Height()));
  QCOMPARE(WrongBlocks(painted, canvas, at, block), 0);

  const QString frame = pictures_->dir.filePath("piccolo.png");
  QVERIFY(form.SaveFrame(frame));
  QCOMPARE(QImage(frame).size(), QSize(canvas.Width(), canvas.Height()));
}

// A photo larger than the screen (many colours, more than the 4K screen's
// height at any factor): the box shows its true-colour turn, one canvas
// pixel to a device pixel, at the screen's own device pixels to a pixel of
// its 8-bit canvas (1.5 at 1.5, not the 2 of its blocks), so that the box
// takes as many units as the 8-bit canvas has pixels at every factor, and
// on screen the scale factor times that; every colour of it shows, and the
// frame written to a file keeps the 8-bit canvas's size, a PNG in true
// colour.
void WindowScaleTest::photoIsPaintedAtTheScreensDevicePixels() {
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  const QString photo = pictures_->dir.filePath("Foto.png");
  QVERIFY(WriteManyColoursPhoto(photo, 2600, 2300));
  QVERIFY(form.OpenPicture(photo));
  const Picture& palette = MainWindowPeer::FileCanvas(form);
  const Picture& shown = *Parts(form).pictureBox->GetPicture();
  QCOMPARE(palette.BitsPerPixel(), 8);
  QCOMPARE(shown.BitsPerPixel(), 32);
  const int room = kDesigned.at("pictureBox").width() - 2 * PictureBox::kFrameWidth;
  const QSize paletteSize(palette.Width(), palette.Height());
  // Larger than the design's room: the room lends it no larger blocks.
  QCOMPARE(PictureBox::BlockFor(paletteSize, ratio_, QSize(room, room)), block_);
  qInfo("an 8-bit canvas of %d x %d: a true-colour one of %d x %d", palette.Width(), palette.Height(), shown.Width(),
        shown.Height());
  QCOMPARE(Parts(form).pictureBox->Block(), 1);
  // The turn's canvas at the ratio times the size, but for the few pixels of
  // its margin that do not grow with the picture and its rounding.
  const long less = std::lround(ratio_ * palette.Width()) - shown.Width();
  QVERIFY2(std::abs(less) <= std::lround(5 * ratio_), qPrintable(QString::number(less)));
  const QSize units = PictureBox::SizeFor(paletteSize, 1.0, QSize(room, room));
  const int narrower = units.width() - Parts(form).pictureBox->width();
  QVERIFY2(std::abs(narrower) <= 5, qPrintable(QString::number(narrower)));
  QVERIFY(form.geometry().height() <= form.screen()->availableGeometry().height());

  // The middle of the picture as painted: every device pixel its own.
  const QImage painted = Painted(Parts(form).pictureBox);
  const QRect middle(painted.width() / 2 - 100, painted.height() / 2 - 100, 200, 200);
  const QImage part = painted.copy(middle);
  QSet<QRgb> colours;
  for (int y = 0; y < part.height(); ++y) {
    for (int x = 0; x < part.width(); ++x) colours.insert(part.pixel(x, y));
  }
  QVERIFY2(colours.size() > 254, qPrintable(QString::number(colours.size())));
  const int even = DifferingNeighbours(part, 0), odd = DifferingNeighbours(part, 1);
  QVERIFY2(std::min(even, odd) * 2 > std::max(even, odd), qPrintable(QStringLiteral("%1 %2").arg(even).arg(odd)));

  const QString frame = pictures_->dir.filePath("foto.png");
  QVERIFY(form.SaveFrame(frame));
  const QImage written(frame);
  QCOMPARE(written.size(), paletteSize);
  QVERIFY(written.format() != QImage::Format_Indexed8);
  // A GIF frame is the 8-bit turn's, in the palette.
  const QString gif = pictures_->dir.filePath("foto.gif");
  QVERIFY(form.SaveFrame(gif));
  QCOMPARE(QImage(gif).size(), paletteSize);
}

// A photo asked for larger than the screen is scaled down until the window
// fits the screen, and no further, at every factor: held to the device
// pixels it is shown at, not to the blocks a palette picture takes, which
// are more than the factor at 1.5 and 1.75 (the photo would come out
// smaller than the screen holds) and fewer at 1.25 (its window would pass
// the screen).
void WindowScaleTest::photoLargerThanTheScreenFillsIt() {
  const QString photo = pictures_->dir.filePath("Grande.png");
  QVERIFY(WriteManyColoursPhoto(photo, 3000, 2000));
  TurnRequest request = TurnRequest::Shipped(pictures_->Path());
  request.source = photo;
  request.size.longerSide = 3000;
  MainWindow form(request);
  QVERIFY(LoadAndShow(form));
  QCOMPARE(Parts(form).pictureBox->GetPicture()->BitsPerPixel(), 32);
  QVERIFY(Parts(form).sourceBox->GetPicture()->Width() < 3000);
  const QRect screen = form.screen()->availableGeometry();
  const QRect window = form.frameGeometry();
  qInfo("a window of %d x %d on a screen of %d x %d", window.width(), window.height(), screen.width(), screen.height());
  QVERIFY(window.width() <= screen.width());
  QVERIFY(window.height() <= screen.height());
  // Short of the screen by the frame guessed before the window was shown
  // and a step of the scaling at most.
  QVERIFY2(window.height() > screen.height() - 40, qPrintable(QString::number(screen.height() - window.height())));
}

// The label's caption in two whole lines, breaking at the ten spaces, no
// glyph of it under the button, at a legible size; the button's caption
// within its box.
void WindowScaleTest::captionsReadWholeBesideTheButton() {
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  const QLabel& label = *Parts(form).creditLabel;
  QCOMPARE(LabelLines(label), (QStringList{"Rotazione immagini", "by Team Ruota"}));
  QVERIFY(label.font().pointSizeF() >= kSmallestPointSize);
  QCOMPARE(label.font().family(), QApplication::font(&label).family());
  QCOMPARE(label.mapTo(&form, label.contentsRect().topRight()).x() + 1, Parts(form).sweepButton->x());
  const int textHeight =
      QFontMetrics(label.font())
          .boundingRect(label.contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label.text())
          .height();
  QVERIFY2(textHeight <= label.contentsRect().height(),
           qPrintable(QStringLiteral("%1 of %2").arg(textHeight).arg(label.contentsRect().height())));

  // Painted with the button out of the way, the label's end under the button is bare.
  Parts(form).sweepButton->hide();
  const QImage withText = Painted(Parts(form).creditLabel);
  Parts(form).creditLabel->setText(QString());
  const QImage bare = Painted(Parts(form).creditLabel);
  Parts(form).sweepButton->show();
  const int underButton = static_cast<int>(std::floor((Parts(form).sweepButton->x() - label.x()) * ratio_));
  QVERIFY(SameColumns(withText, bare, underButton, withText.width()));
  QVERIFY(!SameColumns(withText, bare, 0, underButton));

  QStyleOptionButton option;
  option.initFrom(Parts(form).sweepButton);
  option.text = Parts(form).sweepButton->text();
  const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, option.text);
  const QSize needed =
      Parts(form).sweepButton->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, Parts(form).sweepButton);
  QVERIFY(needed.width() <= Parts(form).sweepButton->width() && needed.height() <= Parts(form).sweepButton->height());
}

// The window's least size holds every control whole; a larger window keeps
// them where they were, at its top left.
void WindowScaleTest::windowCannotShrinkPastItsControls() {
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  const QList<QWidget*> controls{Parts(form).pictureBox, Parts(form).angleSlider, Parts(form).creditLabel,
                                 Parts(form).sweepButton};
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
// the picture box only on its frame, never on the canvas, where every
// device pixel of its mark stands out from the window's background by at
// least 3:1.
void WindowScaleTest::everyFocusStopShowsItsFocus() {
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  const QList<QWidget*> stops{Parts(form).angleSlider, Parts(form).sweepButton, Parts(form).pictureBox};
  for (QWidget* stop : stops) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), stop);
    const QImage focused = Painted(stop);
    stop->clearFocus();
    const QImage unfocused = Painted(stop);
    stop->setFocus(Qt::TabFocusReason);
    QVERIFY2(focused != unfocused, stop->metaObject()->className());
    if (stop == Parts(form).pictureBox) {
      const QRect canvas = DevicePixels(Parts(form).pictureBox->contentsRect(), ratio_);
      QCOMPARE(focused.copy(canvas), unfocused.copy(canvas));

      // The background in the window's margin left of the box.
      const QPoint margin =
          Parts(form).pictureBox->geometry().topLeft() + QPoint(-4, Parts(form).pictureBox->height() / 2);
      const QColor background = Painted(&form).pixelColor(DevicePixels(QRect(margin, QSize(1, 1)), ratio_).topLeft());
      const QRect frame = DevicePixels(Parts(form).pictureBox->rect(), ratio_);
      const QRect inside = DevicePixels(Parts(form).pictureBox->contentsRect(), ratio_, true);
      double least = 21;
      for (int y = frame.top(); y <= frame.bottom(); ++y) {
        for (int x = frame.left(); x <= frame.right(); ++x) {
          if (!inside.contains(x, y)) least = std::min(least, ContrastRatio(focused.pixelColor(x, y), background));
        }
      }
      QVERIFY2(
          least >= 3.0,
          qPrintable(
              QStringLiteral("the mark stands out from %1 by %2:1 at the least").arg(background.name()).arg(least)));
    }
  }
}

QTEST_MAIN(WindowScaleTest)
#include "window_scale_test.moc"
