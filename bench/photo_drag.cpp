// A drag over a photo in the real window, step by step: each step moves the
// slider's thumb as a drag does (sliderMoved, so the window's redraw: the
// photo's turn for speed, spread over the cores in bands of canvas rows),
// then repaints the picture box at once (the paint and its flush to the
// display). Reports the median and the 90th percentile of both, and the
// least, the median and the 90th percentile of the two together, with the
// canvas the box shows; then the redraw at rest that follows the drag once
// the slider rests (MainWindow::DrawAtRest), least and median of as many:
//
//   ruota_photo_drag PICTURE [--size N] [--steps N]
//
// Run under an X server large enough for the window at the scale factor
// it is started with (bench/measure_photo_drag.sh).

#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <string>
#include <vector>

#include "main_window.h"
#include "picture.h"
#include "picture_box.h"
#include "turn_request.h"
#include "window_probe.h"

namespace {

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Ruota");
  TurnRequest request;
  int steps = 200;
  for (int n = 1; n < argc; ++n) {
    const QString argument = QString::fromLocal8Bit(argv[n]);
    if (argument == QLatin1String("--size") && n + 1 < argc) {
      request.size.longerSide = QString::fromLocal8Bit(argv[++n]).toInt();
    } else if (argument == QLatin1String("--steps") && n + 1 < argc) {
      steps = std::max(1, QString::fromLocal8Bit(argv[++n]).toInt());
    } else {
      request.source = argument;
    }
  }
  MainWindow form(request);
  if (form.LoadPictures()) return 1;
  form.show();
  for (int n = 0; n < 50; ++n) application.processEvents();
  auto* slider = form.findChild<QScrollBar*>();
  PictureBox* box = nullptr;
  // PictureBox has no meta-object of its own, so findChildren cannot tell it.
  for (QWidget* child : form.findChildren<QWidget*>()) {
    auto* candidate = dynamic_cast<PictureBox*>(child);
    if (candidate != nullptr && candidate->isVisible()) box = candidate;
  }
  if (slider == nullptr || box == nullptr) return 1;

  std::vector<double> drag, paint, both;
  drag.reserve(static_cast<size_t>(steps));
  paint.reserve(static_cast<size_t>(steps));
  both.reserve(static_cast<size_t>(steps));
  slider->setSliderDown(true);
  for (int step = 0; step < steps; ++step) {
    const int64_t start = probe::NowNs();
    slider->setSliderPosition(1 + (step * 7) % 255);
    const int64_t drawn = probe::NowNs();
    box->repaint();
    const int64_t shown = probe::NowNs();
    drag.push_back(static_cast<double>(drawn - start) / 1e6);
    paint.push_back(static_cast<double>(shown - drawn) / 1e6);
    both.push_back(static_cast<double>(shown - start) / 1e6);
  }
  slider->setSliderDown(false);
  std::vector<double> rest;
  rest.reserve(static_cast<size_t>(steps / 10 + 1));
  for (int step = 0; step < steps / 10 + 1; ++step) {
    const int64_t start = probe::NowNs();
    form.DrawAtRest();
    box->repaint();
    rest.push_back(static_cast<double>(probe::NowNs() - start) / 1e6);
  }
  const Picture& canvas = *box->GetPicture();
  probe::Report("canvas=" + std::to_string(canvas.Width()) + "x" + std::to_string(canvas.Height()) + " bits=" +
                std::to_string(canvas.BitsPerPixel()) + " ratio=" + std::to_string(box->devicePixelRatioF()) +
                " drag_ms_median=" + std::to_string(Percentile(drag, 0.5)) + " paint_ms_median=" +
                std::to_string(Percentile(paint, 0.5)) + " step_ms_least=" + std::to_string(Percentile(both, 0)) +
                " step_ms_median=" + std::to_string(Percentile(both, 0.5)) + " step_ms_p90=" +
                std::to_string(Percentile(both, 0.9)) + " rest_ms_least=" + std::to_string(Percentile(rest, 0)) +
                " rest_ms_median=" + std::to_string(Percentile(rest, 0.5)));
  return 0;
}
