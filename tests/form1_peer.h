#pragma once
// The window's tests' way to its controls, its menu's entries and the delay
// before an export's progress shows, which Form1 keeps to itself: this class
// is its friend, and no program that ships has it.

#include "form1.h"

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
  // The 8-bit pair the files of the palette are drawn from: in the boxes,
  // or aside while they hold a photo's true-colour turn.
  static const Picture& PaletteCanvas(const Form1& form) { return form.PaletteCanvas(); }
  static const Picture& PaletteSource(const Form1& form) { return form.PaletteSource(); }
  static const Picture* TrueColourSource(const Form1& form) { return form.TrueColourSource(); }
};

inline Form1Parts Parts(const Form1& form) { return Form1Peer::Of(form); }
