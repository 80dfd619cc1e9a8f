#include "startup.h"

#include <exception>

#include <QApplication>

#include "error_report.h"
#include "form1.h"

namespace {

int LoadAndRun(Form1& window) {
  try {
    window.Form_Load();
  } catch (const std::exception& error) {
    ShowErrorReport(QString::fromUtf8(error.what()));
    return 1;
  }
  window.show();
  return QApplication::exec();
}

}  // namespace

int RunProgram(const QString& pictureDirectory) {
  // The window lives on this stack until the event loop has returned. Closing
  // it ends the loop (the application quits when its last window closes),
  // and a sweep still running inside the loop notices the close and returns
  // first, so nothing of the window is destroyed under it.
  Form1 window(pictureDirectory);
  return LoadAndRun(window);
}

int RunProgramWith(const QString& pictureDirectory, TurnPictures pictures, const QString& title, int position) {
  Form1 window(pictureDirectory);
  window.setWindowTitle(title);
  window.SetStartPosition(position);
  window.UsePictures(std::move(pictures));
  return LoadAndRun(window);
}
