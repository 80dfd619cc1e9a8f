#pragma once
// Frames of the turn drawn for a file, each exactly as the window draws it:
// the tables for a slider position, then the remap into the canvas's own
// memory (remap.h), by the tables of 256 entries or, for a converted source,
// by the wide ones (wide_tables.h). The frames are drawn into copies of the
// pictures, so that the caller's stay as they are and may change meanwhile
// (a window that lets events run while it exports).

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

#include "form_state.h"
#include "picture.h"
#include "text.h"
#include "wide_tables.h"

// Called after each frame with the frames done and the frames in all;
// returning false cancels the export, which then leaves no file.
using ExportProgress = std::function<bool(int done, int total)>;

// How writing a file's frames ended.
struct FramesWritten {
  enum class End { kWritten, kCancelled, kFailed };
  End end = End::kWritten;
  Text reason;  // for kFailed, without the file's name
};

// The remap's refusal of a canvas of another depth than 8 bits per pixel,
// in its own words without their leading space: "8-bit bitmaps only".
QString EightBitOnlyWords();

class TurnFrames {
 public:
  // `wide`: by the wide tables, sized here once for the source.
  TurnFrames(const Picture& canvas, const Picture& source, bool wide);
  ~TurnFrames();

  // Draws the frame for `position` into the canvas; false with Refused()
  // set when the remap refused the canvas.
  bool Draw(int16_t position);

  const Picture& Canvas() const { return *canvas_; }
  const Picture& Source() const { return *source_; }
  // The remap's refusal, in its own words (which the program says as they
  // are: they are not translated).
  Text Refused() const { return Text::Verbatim(refused_); }

 private:
  std::unique_ptr<Picture> canvas_;
  std::unique_ptr<Picture> source_;
  FormState state_;
  const bool wide_;
  WideTables wideTables_;
  QString refused_;
};
