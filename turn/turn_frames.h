#pragma once
// Frames of the turn drawn for a file, each exactly as the window draws it
// at rest, by the turn the pictures take (load_turn.h):
//
//   the shipped pair, a source as stored   the tables for a slider position,
//                                          then the remap into the canvas's
//                                          own memory (remap.h), the canvas
//                                          cleared to index 0
//   a picture of few colours               the exact turn of its indices
//                                          over the canvas (picture_turn.h)
//   a photo                                the filtered turn, at rest, in its
//                                          own colours over the canvas's; for
//                                          a file of indices put onto the
//                                          palette (frame_palette.h)
//
// Every frame starts from the canvas as it was loaded: a made canvas is all
// background, a given one keeps its picture wherever the turn does not
// cover it. The frames are drawn from copies of the pictures, so that the
// caller's stay as they are and may change meanwhile (a window that lets
// events run while it exports), and several threads may draw frames at
// once, each with a room of its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "form_state.h"
#include "frame_angle.h"
#include "frame_palette.h"
#include "load_turn.h"
#include "picture.h"
#include "picture_turn.h"
#include "text.h"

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

// `canvas` (8-bit) in its palette's colours, opaque: what a photo's frames
// over a given canvas start from.
std::unique_ptr<Picture> CanvasInColours(const Picture& canvas);

class TurnFrames {
 public:
  // `canvas` and `source` as the load leaves them for `origin`.
  TurnFrames(const Picture& canvas, const Picture& source, const TurnOrigin& origin);
  ~TurnFrames();

  // What one thread needs of its own to draw frames.
  struct Room {
    Room();
    ~Room();
    Room(Room&&) noexcept;
    FormState state;                   // the tables' state
    std::unique_ptr<Picture> colours;  // a photo's frame in colours, before its palette
    std::vector<uint32_t> mapping;     // the palette's room (frame_palette.h)
    QString refused;                   // the remap's refusal, when it refused
  };

  // A photo's frames are drawn in its own colours (DrawColours); its files
  // of indices put them onto the palette.
  bool InColours() const { return origin_.turn == TurnOrigin::Turn::kFiltered; }

  // The frame at `angle` in the canvas's indices into `frame`, an 8-bit
  // picture of the canvas's size (NewFrame): what a GIF frame and an
  // indexed PNG hold. False with `room.refused` set where the remap refused
  // the canvas.
  bool DrawIndexed(const FrameAngle& angle, Picture& frame, Room& room) const;
  // A photo's frame at `angle` in its own colours into `frame`, a 32-bit
  // picture of the canvas's size (NewColourFrame), premultiplied, over the
  // given canvas's colours or transparent; the turn spread over `threads`.
  bool DrawColours(const FrameAngle& angle, Picture& frame, int threads = 1) const;

  std::unique_ptr<Picture> NewFrame() const;
  std::unique_ptr<Picture> NewColourFrame() const;

  // One frame after the other into a frame of its own, for callers that
  // draw on one thread: the frame in indices, Frame().
  bool Draw(const FrameAngle& angle);
  const Picture& Frame() const { return *frame_; }

  const Picture& Canvas() const { return *canvas_; }
  const Picture& Source() const { return *source_; }
  const TurnOrigin& Origin() const { return origin_; }
  // The remap's refusal in Draw, in its own words (which the program says
  // as they are: they are not translated).
  Text Refused() const { return Text::Verbatim(room_.refused); }

 private:
  std::unique_ptr<Picture> canvas_;
  std::unique_ptr<Picture> source_;
  const TurnOrigin origin_;
  PictureTurn turn_;
  // A photo's frames start from this: the given canvas in its colours, or
  // transparent.
  std::unique_ptr<Picture> under_;
  std::optional<FramePalette> palette_;
  std::unique_ptr<Picture> frame_;
  Room room_;
};

// Why a frame could not be drawn: the refusal one of the drawing threads'
// rooms holds, or else `otherwise`.
Text DrawRefusal(const std::vector<TurnFrames::Room>& rooms, Text otherwise);

// After `done` frames of `total` have been written: true when `progress`
// asks to cancel the export.
bool CancelledAfter(const ExportProgress& progress, int done, int total);
