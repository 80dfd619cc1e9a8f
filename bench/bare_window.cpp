// A bare Qt window with the program's five controls and their texts
// (app/main_window_texts.h), in Qt's default font, each put in its place at 96 dpi
// by a plain setGeometry: none of the program's own layout or font work,
// and no pictures: two empty framed boxes (the second hidden), the slider,
// the label and the button. It shows what Qt itself costs for a window like
// the program's:
//
//   ruota_bare_window           opens the window and waits, as the program
//                               does; bench/measure_window.sh times its first
//                               map and reads its memory from outside
//   ruota_bare_window --sweep   reports the time from start to the end of
//                               the first paint and the resident memory then,
//                               repaints the visible box 306 times, each step
//                               asking for a repaint and processing pending
//                               events as the program's sweep does (with
//                               nothing computed and nothing drawn of its
//                               own), reports again and closes

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <string>

#include "main_window_texts.h"
#include "window_probe.h"

namespace {

constexpr int kSweepSteps = 306;

// A picture box with no picture: the same sunken frame, nothing inside.
class EmptyBox : public QFrame {
 public:
  explicit EmptyBox(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
  }
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    QFrame::paintEvent(event);
  }
};

class BareWindow : public QWidget {
 public:
  explicit BareWindow(bool sweep)
      : sweep_(sweep),
        sweepButton_(new QPushButton(QString::fromUtf8(kSweepButtonCaption), this)),
        angleSlider_(new QScrollBar(Qt::Horizontal, this)),
        pictureBox_(new EmptyBox(this)),
        sourceBox_(new EmptyBox(this)),
        creditLabel_(new QLabel(QString::fromUtf8(kCreditLabelCaption), this)) {
    setWindowTitle(QString::fromUtf8(kMainWindowCaption));
    // The design at 96 dpi, in pixels.
    resize(224, 265);
    sweepButton_->setGeometry(104, 233, 119, 32);
    angleSlider_->setGeometry(2, 212, 204, 20);
    pictureBox_->setGeometry(8, 4, 204, 204);
    sourceBox_->setGeometry(8, 5, 200, 204);
    creditLabel_->setGeometry(0, 234, 110, 31);
    angleSlider_->setRange(1, 255);
    angleSlider_->setPageStep(5);
    sourceBox_->hide();
    creditLabel_->setWordWrap(true);
    creditLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pictureBox_->lower();
    sweepButton_->raise();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (sweep_ && !reported_) {
      reported_ = true;
      // Runs once this paint and the controls' have been handled and flushed.
      QTimer::singleShot(0, this, [this] { AfterFirstPaint(); });
    }
  }

 private:
  void AfterFirstPaint() {
    const double firstFrameMs = static_cast<double>(probe::NowNs() - probe::StartNs()) / 1e6;
    std::string line = "program=bare first_frame_ms=" + std::to_string(firstFrameMs) +
                       " rss_kib=" + std::to_string(probe::ResidentKib());
    const int before = pictureBox_->paints;
    const int64_t start = probe::NowNs();
    for (int step = 0; step < kSweepSteps; ++step) {
      pictureBox_->update();
      QCoreApplication::processEvents();
    }
    const double sweepMs = static_cast<double>(probe::NowNs() - start) / 1e6;
    const int frames = pictureBox_->paints - before;
    line += " sweep_ms=" + std::to_string(sweepMs) + " frames=" + std::to_string(frames) +
            " fps=" + std::to_string(frames / (sweepMs / 1000.0)) +
            " rss_after_sweep_kib=" + std::to_string(probe::ResidentKib());
    probe::Report(line);
    close();
  }

  bool sweep_;
  bool reported_ = false;
  QPushButton* sweepButton_;
  QScrollBar* angleSlider_;
  EmptyBox* pictureBox_;
  EmptyBox* sourceBox_;
  QLabel* creditLabel_;
};

}  // namespace

int main(int argc, char** argv) {
  probe::StartNs();
  QApplication application(argc, argv);
  QApplication::setApplicationName("Ruota");
  const bool sweep = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--sweep");
  BareWindow window(sweep);
  window.show();
  return QApplication::exec();
}
