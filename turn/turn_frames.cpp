/*
 * Draws single frames of the turn, as palette indices or as 32-bit colours, from private copies of
 * the canvas and the source. The constructor prepares what the kind of turn needs; after that
 * DrawIndexed and DrawColours are const and write only to the frame and room handed to them. Draw
 * is the shortcut for one thread, using the object's own frame and room.
 */
#include "turn_frames.h"

#include <cstring>
#include <string_view>

#include "angle_tables.h"
#include "message_box.h"
#include "offset_tables.h"
#include "remap.h"

namespace {

// The remap's one message, kept instead of shown: nobody is there to see it.
class KeptMessage : public MessageBox {
 public:
  explicit KeptMessage(QString& text) : text_(text) {}
  void Show(std::string_view text, MessageStyle) override {
    text_ = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
  }

 private:
  // Refers to the caller's string, which must outlive this object.
  QString& text_;
};

// `to` must match `from` in size and depth, because the byte count comes from `from` alone.
void CopyPixels(const Picture& from, Picture& to) {
  std::memcpy(to.Bits(), from.Bits(), static_cast<size_t>(from.ByteCount()));
}

}  // namespace

std::unique_ptr<Picture> CanvasInColours(const Picture& canvas) {
  std::unique_ptr<Picture> colours = Picture::Create(canvas.Width(), canvas.Height(), 32);
  if (colours == nullptr || canvas.Bits() == nullptr) throw std::bad_alloc();
  for (int y = 0; y < canvas.Height(); ++y) {
    const uint8_t* from = canvas.Row(y);
    auto* to = reinterpret_cast<uint32_t*>(colours->Row(y));
    // The index picks a palette entry and the OR sets its alpha to 255: an entry 0x00102030
    // becomes 0xFF102030.
    for (int x = 0; x < canvas.Width(); ++x) to[x] = 0xFF000000u | canvas.Colors()[from[x]];
  }
  return colours;
}

QString EightBitOnlyWords() {
  return QString::fromUtf8(kEightBitOnly.data(), static_cast<qsizetype>(kEightBitOnly.size())).trimmed();
}

TurnFrames::Room::Room() = default;
TurnFrames::Room::~Room() = default;
TurnFrames::Room::Room(Room&&) noexcept = default;

// turn_ is built from the copy in source_, so source_ has to stay declared before it.
TurnFrames::TurnFrames(const Picture& canvas, const Picture& source, const TurnOrigin& origin)
    : canvas_(canvas.Copy()), source_(source.Copy()), origin_(origin), turn_(*source_) {
  FillAngleTables(room_.state);
  // In every other case under_ stays null, which DrawColours answers with false.
  if (InColours() && canvas_->BitsPerPixel() == 8) {
    under_ =
        origin_.GivenCanvas() ? CanvasInColours(*canvas_) : Picture::Create(canvas_->Width(), canvas_->Height(), 32);
    if (under_ == nullptr) throw std::bad_alloc();
    palette_.emplace(*canvas_, origin_.colours, origin_.GivenCanvas(), origin_.dither);
  }
  frame_ = NewFrame();
}

TurnFrames::~TurnFrames() = default;

std::unique_ptr<Picture> TurnFrames::NewFrame() const {
  std::unique_ptr<Picture> frame = canvas_->Copy();
  // A copy without pixels counts as failed memory only when the canvas has pixels itself.
  if (frame == nullptr || (frame->Bits() == nullptr && canvas_->Bits() != nullptr)) throw std::bad_alloc();
  return frame;
}

std::unique_ptr<Picture> TurnFrames::NewColourFrame() const {
  std::unique_ptr<Picture> frame = Picture::Create(canvas_->Width(), canvas_->Height(), 32);
  if (frame == nullptr) throw std::bad_alloc();
  return frame;
}

bool TurnFrames::DrawIndexed(const FrameAngle& angle, Picture& frame, Room& room) const {
  switch (origin_.turn) {
    case TurnOrigin::Turn::kTables: {
      // A zero here is taken to mean that this room's angle tables are not filled yet, so a new
      // room fills them at its first frame.
      if (room.state.SinTab[1] == 0) FillAngleTables(room.state);
      KeptMessage message(room.refused);
      ComputeOffsetTables(room.state, static_cast<float>(source_->Width()), static_cast<float>(source_->Height()),
                          angle.SliderPosition());
      RemapFrame(room.state, frame.Handle(), source_->Handle(), message);
      // The message is the only sign of a refusal. Its text is not cleared between frames, so a
      // room refused once goes on returning false.
      return room.refused.isEmpty();
    }
    case TurnOrigin::Turn::kExact:
      // The turn is drawn over what the frame holds, so a reused frame must first lose the
      // previous angle's pixels.
      CopyPixels(*canvas_, frame);
      return turn_.Draw(frame, angle);
    case TurnOrigin::Turn::kFiltered:
      if (room.colours == nullptr) room.colours = NewColourFrame();
      // Over a transparent frame: the palette composites it over a given
      // canvas itself, and keeps the canvas's own indices where it left
      // nothing.
      std::memset(room.colours->Bits(), 0, static_cast<size_t>(room.colours->ByteCount()));
      if (!turn_.Draw(*room.colours, angle)) return false;
      palette_->Map(*room.colours, frame, room.mapping);
      return true;
  }
  return false;
}

bool TurnFrames::DrawColours(const FrameAngle& angle, Picture& frame, int threads) const {
  if (!InColours() || under_ == nullptr) return false;
  CopyPixels(*under_, frame);
  return turn_.Draw(frame, angle, TurnQuality::kResting, threads);
}

bool TurnFrames::Draw(const FrameAngle& angle) { return DrawIndexed(angle, *frame_, room_); }

// The loop does not stop at the first match: with several refusals, the last room's words win.
Text DrawRefusal(const std::vector<TurnFrames::Room>& rooms, Text otherwise) {
  for (const TurnFrames::Room& room : rooms) {
    if (!room.refused.isEmpty()) otherwise = Text::Verbatim(room.refused);
  }
  return otherwise;
}

// An empty `progress` never cancels.
bool CancelledAfter(const ExportProgress& progress, int done, int total) { return progress && !progress(done, total); }
