#include "turn_frames.h"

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
  QString& text_;
};

}  // namespace

QString EightBitOnlyWords() {
  return QString::fromUtf8(kEightBitOnly.data(), static_cast<qsizetype>(kEightBitOnly.size())).trimmed();
}

TurnFrames::TurnFrames(const Picture& canvas, const Picture& source, bool wide)
    : canvas_(canvas.Copy()), source_(source.Copy()), wide_(wide) {
  FillAngleTables(state_);
  if (wide_) wideTables_.SizeFor(source_->Width(), source_->Height(), source_->Stride());
}

TurnFrames::~TurnFrames() = default;

bool TurnFrames::Draw(int16_t position) {
  KeptMessage message(refused_);
  if (wide_) {
    ComputeWideTables(wideTables_, state_, position);
    WideRemap(wideTables_, canvas_->Handle(), source_->Handle(), message);
  } else {
    ComputeOffsetTables(state_, static_cast<float>(source_->Width()), static_cast<float>(source_->Height()), position);
    DoImagePro(state_, canvas_->Handle(), source_->Handle(), message);
  }
  return refused_.isEmpty();
}
