#pragma once
// The window's tests' way to its controls, its menu's entries and the delay
// before an export's progress shows, which Form1 keeps to itself: this class
// is its friend, and no program that ships has it.

#include "form1.h"
#include "scroll_bar.h"

class PictureBox;
class QAction;
class QLabel;
class QPushButton;
class QScrollBar;

struct Form1Parts {
  QPushButton* Command1;
  QScrollBar* HScroll1;
  PictureBox* Pictbox;
  PictureBox* Pictbuf;
  QLabel* Label1;
  QAction* mnuOpen;
  QAction* mnuSave;
  QAction* mnuExport;
  QAction* mnuSpin;
  QAction* mnuAbout;
};

class Form1Peer {
 public:
  static Form1Parts Of(const Form1& form) {
    return {form.Command1, form.HScroll1, form.Pictbox,   form.Pictbuf, form.Label1,
            form.mnuOpen,  form.mnuSave,  form.mnuExport, form.mnuSpin, form.mnuAbout};
  }
  static void SetProgressDelay(Form1& form, int ms) { form.progressDelayMs_ = ms; }
  // The pictures the files are drawn from: the 8-bit canvas as it was
  // loaded and the source at the file's size, in the boxes or aside while
  // they hold a photo's turn in colours or a frame over a given canvas.
  static const Picture& FileCanvas(const Form1& form) { return form.FileCanvas(); }
  static const Picture& FileSource(const Form1& form) { return form.FileSource(); }
};

inline Form1Parts Parts(const Form1& form) { return Form1Peer::Of(form); }
