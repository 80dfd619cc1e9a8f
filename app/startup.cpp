#include "startup.h"

#include <exception>

#include <QApplication>

#include "error_report.h"
#include "main_window.h"

namespace {

// The load event, with what leaves it as its failure's text; empty when it
// went through.
Text Load(MainWindow& window) {
  try {
    if (const std::optional<TurnFailure> failure = window.LoadPictures()) return failure->Message();
  } catch (const std::exception& error) {
    return ReasonOf(error);
  }
  return {};
}

}  // namespace

int RunWindow(const TurnRequest& request, const FrameAngle& first) {
  // The window lives on this stack until the event loop has returned. Closing
  // it ends the loop (the application quits when its last window closes),
  // and a sweep still running inside the loop notices the close and returns
  // first, so nothing of the window is destroyed under it.
  MainWindow window(request);
  window.SetStartAngle(first);
  const Text failure = Load(window);
  if (!failure.IsEmpty()) {
    ShowErrorReport(failure);
    return 1;
  }
  window.show();
  return QApplication::exec();
}
