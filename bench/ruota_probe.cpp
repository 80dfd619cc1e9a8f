// The real window, started as the program starts it (the same RunWindow
// with the pictures beside the program), with a watch on its paints:
//
//   ruota_probe [--sweep] [picture directory]
//
// It reports the time from start to the end of the first paint of the
// visible picture box and the resident memory then; with --sweep it then
// clicks "Ruota da solo" and reports the sweep's wall time, the redraws
// (DrawFrame calls: the step's own and the slider's change notification),
// the frames shown (paints of the picture box) and frames per second, and
// the resident memory after it. Then it closes the
// window. Run under Xvfb (bench/measure_window.sh) next to bare_window.

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "main_window.h"
#include "picture_box.h"
#include "startup.h"
#include "window_probe.h"

namespace {

class FirstPaintWatch : public QObject {
 public:
  explicit FirstPaintWatch(bool sweep) : sweep_(sweep) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* box = dynamic_cast<PictureBox*>(watched);
      if (box != nullptr && box->isVisible()) ++paints_;
      if (!seen_ && box != nullptr && box->isVisible()) {
        seen_ = true;
        // Runs once this paint has been handled and flushed.
        QTimer::singleShot(0, this, [this, box] { AfterFirstPaint(box); });
      }
    }
    return false;
  }

 private:
  void AfterFirstPaint(PictureBox* box) {
    const double firstFrameMs = static_cast<double>(probe::NowNs() - probe::StartNs()) / 1e6;
    auto* form = dynamic_cast<MainWindow*>(box->window());
    std::string line = "program=ruota first_frame_ms=" + std::to_string(firstFrameMs) +
                       " rss_kib=" + std::to_string(probe::ResidentKib());
    if (sweep_ && form != nullptr) {
      int redraws = 0;
      QObject::connect(form, &MainWindow::frameDrawn, this, [&redraws] { ++redraws; });
      const int before = paints_;
      const int64_t start = probe::NowNs();
      // "Ruota da solo", the window's one push button.
      form->findChild<QPushButton*>()->click();
      const double sweepMs = static_cast<double>(probe::NowNs() - start) / 1e6;
      const int frames = paints_ - before;
      line += " sweep_ms=" + std::to_string(sweepMs) + " redraws=" + std::to_string(redraws) +
              " frames=" + std::to_string(frames) + " fps=" + std::to_string(frames / (sweepMs / 1000.0)) +
              " rss_after_sweep_kib=" + std::to_string(probe::ResidentKib());
    }
    probe::Report(line);
    if (form != nullptr) form->close();
  }

  bool sweep_;
  bool seen_ = false;
  int paints_ = 0;  // paints of the visible picture box: frames shown
};

}  // namespace

int main(int argc, char** argv) {
  probe::StartNs();
  QApplication application(argc, argv);
  QApplication::setApplicationName("Ruota");
  bool sweep = false;
  QString directory = QStringLiteral(RUOTA_PROGRAM_DIR);
  for (int n = 1; n < argc; ++n) {
    const QString argument = QString::fromLocal8Bit(argv[n]);
    if (argument == QLatin1String("--sweep")) {
      sweep = true;
    } else {
      directory = argument;
    }
  }
  FirstPaintWatch watch(sweep);
  application.installEventFilter(&watch);
  return RunWindow(TurnRequest::Shipped(directory));
}
