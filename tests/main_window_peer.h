#pragma once
// The window's tests' way to its controls, its menu's entries and the delay
// before an export's progress shows, which MainWindow keeps to itself: this class
// is its friend, and no program that ships has it.

#include "main_window.h"
#include "scroll_bar.h"

class PictureBox;
class QAction;
class QLabel;
class QPushButton;
class QScrollBar;

struct MainWindowParts {
  QPushButton* sweepButton;
  QScrollBar* angleSlider;
  PictureBox* pictureBox;
  PictureBox* sourceBox;
  QLabel* creditLabel;
  QAction* openAction;
  QAction* saveAction;
  QAction* exportAction;
  QAction* spinAction;
  QAction* aboutAction;
};

class MainWindowPeer {
 public:
  static MainWindowParts Of(const MainWindow& form) {
    return {form.sweepButton, form.angleSlider, form.pictureBox,   form.sourceBox,  form.creditLabel,
            form.openAction,  form.saveAction,  form.exportAction, form.spinAction, form.aboutAction};
  }
  static void SetProgressDelay(MainWindow& form, int ms) { form.progressDelayMs_ = ms; }
  // The pictures the files are drawn from: the 8-bit canvas as it was
  // loaded and the source at the file's size, in the boxes or aside while
  // they hold a photo's turn in colours or a frame over a given canvas.
  static const Picture& FileCanvas(const MainWindow& form) { return form.FileCanvas(); }
  static const Picture& FileSource(const MainWindow& form) { return form.FileSource(); }
};

inline MainWindowParts Parts(const MainWindow& form) { return MainWindowPeer::Of(form); }
