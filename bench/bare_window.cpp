// A bare Qt window of the program's size (224 x 265 pixels inside), started
// the same way, to show what Qt itself costs:
//
//   ruota_bare_window [--sweep]
//
// It reports the time from start to the end of its first paint and the
// resident memory then; with --sweep it then repaints itself 306 times, each
// step asking for a repaint and processing pending events as the program's
// sweep does, but with nothing to compute and nothing drawn of its own.

#include <QApplication>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>
#include <string>

#include "window_probe.h"

namespace {

constexpr int kSweepSteps = 306;

class BareWindow : public QWidget {
 public:
  explicit BareWindow(bool sweep) : sweep_(sweep) {
    setWindowTitle(QStringLiteral("Ruota"));
    resize(224, 265);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints_;
    if (paints_ == 1) QTimer::singleShot(0, this, [this] { AfterFirstPaint(); });
  }

 private:
  void AfterFirstPaint() {
    const double firstFrameMs = static_cast<double>(probe::NowNs() - probe::StartNs()) / 1e6;
    std::string line = "program=bare first_frame_ms=" + std::to_string(firstFrameMs) +
                       " rss_kib=" + std::to_string(probe::ResidentKib());
    if (sweep_) {
      const int before = paints_;
      const int64_t start = probe::NowNs();
      for (int step = 0; step < kSweepSteps; ++step) {
        update();
        QCoreApplication::processEvents();
      }
      const double sweepMs = static_cast<double>(probe::NowNs() - start) / 1e6;
      const int frames = paints_ - before;
      line += " sweep_ms=" + std::to_string(sweepMs) + " frames=" + std::to_string(frames) +
              " fps=" + std::to_string(frames / (sweepMs / 1000.0)) +
              " rss_after_sweep_kib=" + std::to_string(probe::ResidentKib());
    }
    probe::Report(line);
    close();
  }

  bool sweep_;
  int paints_ = 0;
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
