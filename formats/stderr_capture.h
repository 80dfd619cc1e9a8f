#pragma once
// What a library prints on standard error itself, kept from the user's
// terminal. A decoder that libheif loads (dav1d: "Input validation check
// ... failed in dav1d_send_data!") writes to file descriptor 2 with no
// handler to route it through; while a capture lives, descriptor 2 is a
// file in memory instead, and the words written there can be given as the
// reason in the program's own line. Captures are taken one at a time in
// the process (another thread's waits); a capture inside one on the same
// thread captures nothing and leaves the words to the outer one. Whatever
// another thread prints meanwhile is kept from the terminal too.

#include <QString>

class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // What was written so far, on one line: each line trimmed, joined with
  // "; ", without control or bidi characters, at most kLongestWords characters.
  QString Words() const;

  static constexpr qsizetype kLongestWords = 200;

 private:
  int saved_ = -1;    // descriptor 2 as it was; -1 where nothing is captured
  int capture_ = -1;  // the file in memory
};
