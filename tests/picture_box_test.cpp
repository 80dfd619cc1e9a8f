// The picture box paints a 32-bit picture (a true-colour canvas) as it is:
// each opaque pixel its own colour, one device pixel to a picture pixel at
// scale 1, what lies under the box where alpha is 0, and a pixel of partial
// alpha over it, premultiplied; and what the turn writes into its pixels
// shows at the next paint.

#include <QApplication>
#include <QImage>
#include <QTest>
#include <cstring>
#include <memory>

#include "picture.h"
#include "picture_box.h"

namespace {

constexpr QRgb kUnder = 0xFF00C000u;  // what the box is painted over

void Put(Picture& picture, int x, int y, uint32_t pixel) { std::memcpy(picture.Row(y) + x * 4, &pixel, 4); }

// The box painted alone, without its window's background, over kUnder.
QImage Painted(PictureBox& box) {
  QImage target(box.size(), QImage::Format_ARGB32_Premultiplied);
  target.fill(kUnder);
  box.render(&target, QPoint(0, 0), QRegion(), QWidget::RenderFlags());
  return target;
}

}  // namespace

class PictureBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void PaintsATrueColourPictureAsItIs() {
    std::unique_ptr<Picture> picture = Picture::Create(7, 5, 32);
    QVERIFY(picture);
    // Every pixel opaque and of its own colour, but for one transparent and
    // one half covered.
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) Put(*picture, x, y, 0xFF000000u | static_cast<uint32_t>(x * 0x2411 + y * 0x310700));
    }
    Put(*picture, 3, 2, 0x00000000u);
    Put(*picture, 5, 4, 0x80400000u);  // red 0x80 at half alpha, premultiplied
    PictureBox box;
    box.SetPicture(std::move(picture));
    const int frame = PictureBox::kFrameWidth;
    QCOMPARE(box.size(), QSize(7 + 2 * frame, 5 + 2 * frame));

    QImage painted = Painted(box);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        if ((x == 3 && y == 2) || (x == 5 && y == 4)) continue;
        QCOMPARE(painted.pixel(frame + x, frame + y), 0xFF000000u | static_cast<uint32_t>(x * 0x2411 + y * 0x310700));
      }
    }
    QCOMPARE(painted.pixel(frame + 3, frame + 2), kUnder);
    const QRgb half = painted.pixel(frame + 5, frame + 4);
    QCOMPARE(qAlpha(half), 255);
    QVERIFY2(qAbs(qRed(half) - 0x40) <= 1 && qAbs(qGreen(half) - 0x60) <= 1 && qBlue(half) == 0,
             qPrintable(QString::number(half, 16)));

    // The box borrows the pixels: a write into them shows at the next paint.
    Put(*box.GetPicture(), 3, 2, 0xFF123456u);
    painted = Painted(box);
    QCOMPARE(painted.pixel(frame + 3, frame + 2), 0xFF123456u);
  }
};

QTEST_MAIN(PictureBoxTest)
#include "picture_box_test.moc"
