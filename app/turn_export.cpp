/*
 * Draws a picture at each of a job's slider positions and writes the result as one PNG or an
 * animated GIF. The angle tables are filled once; each position then recomputes the offset tables
 * and remaps the source into the one shared canvas, which must reach the encoder before the next
 * position is drawn. The output file is opened first and committed last; a failed drawing or
 * encoding, or a cancellation, discards it.
 */
#include "turn_export.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <QFileInfo>

#include "angle_tables.h"
#include "animation_writer.h"
#include "form_state.h"
#include "message_box.h"
#include "offset_tables.h"
#include "output_file.h"
#include "picture.h"
#include "png_frame.h"
#include "remap.h"

namespace {

// The remap's one message, kept instead of shown: nobody is there to see it.
class KeptMessage : public MessageBox {
 public:
  void Show(std::string_view text, MessageStyle) override { text_ = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
  const QString& Text() const { return text_; }

 private:
  QString text_;
};

// Every index above 1 that `source` holds, ascending: all the canvas can
// show besides 0.
std::vector<uint8_t> IndicesDrawnFrom(const Picture& source) {
  // One flag per byte value removes duplicates and gives the order: pixels 9, 0, 4, 9 yield 4, 9.
  std::array<bool, 256> seen{};
  for (int32_t y = 0; y < source.Height(); ++y) {
    const uint8_t* row = source.Row(y);
    // The whole stride is scanned, so any bytes past the width count too.
    for (int32_t x = 0; x < source.Stride(); ++x) seen[row[x]] = true;
  }
  std::vector<uint8_t> indices;
  for (int n = 2; n < 256; ++n) {
    if (seen[static_cast<size_t>(n)]) indices.push_back(static_cast<uint8_t>(n));
  }
  return indices;
}

}  // namespace

// Only the last suffix counts, in any case: "turn.png.GIF" gives Gif, and a name without a suffix
// gives nullopt.
std::optional<TurnExport::Format> ExportFormatOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QStringLiteral("gif")) return TurnExport::Format::Gif;
  if (suffix == QStringLiteral("png")) return TurnExport::Format::Png;
  return std::nullopt;
}

// The result is a count, not an index: a highest index of 17 gives 18. Starting from 1 makes 2 the
// least result, even for a source of zeros.
int ColoursDrawnFrom(const Picture& source) {
  int highest = 1;
  for (int32_t y = 0; y < source.Height(); ++y) {
    const uint8_t* row = source.Row(y);
    highest = std::max<int>(highest, *std::max_element(row, row + source.Stride()));
  }
  return highest + 1;
}

ExportOutcome ExportTurn(const TurnExport& job, const ExportProgress& progress) {
  ExportOutcome outcome;
  OutputFile file(job.output);
  if (!file.Open(outcome.reason)) return outcome;

  FormState state;
  FillAngleTables(state);
  KeptMessage message;
  const auto total = static_cast<int>(job.positions.size());
  // A kept message is never cleared, so after one false every later call would return false too;
  // both callers end the export there.
  const auto draw = [&](int16_t position) {
    ComputeOffsetTables(state, static_cast<float>(job.source->Width()), static_cast<float>(job.source->Height()),
                        position);
    DoImagePro(state, job.canvas->Handle(), job.source->Handle(), message);
    return message.Text().isEmpty();
  };
  const auto fail = [&](const QString& reason) {
    file.Discard();
    outcome.reason = reason;
    return outcome;
  };

  if (job.format == TurnExport::Format::Png) {
    // Needs at least one position, since front() on an empty vector is undefined; later positions
    // are ignored.
    if (!draw(job.positions.front())) return fail(message.Text().trimmed());
    QString reason;
    if (!WritePngFrame(*job.canvas, job.colours, job.transparentBackground, file.Device(), reason)) return fail(reason);
    if (progress && !progress(1, 1)) {
      file.Discard();
      outcome.cancelled = true;
      return outcome;
    }
  } else {
    AnimationWriter writer;
    AnimationOptions options;
    options.delayCentiseconds = job.delayCentiseconds;
    options.loops = total > 1 ? 0 : -1;
    options.transparentBackground = job.transparentBackground;
    options.indices = IndicesDrawnFrom(*job.source);
    const GifSink sink = [&file](const uint8_t* data, size_t size) { return file.Write(data, size); };
    // A write that failed keeps its reason with the file; otherwise the
    // encoder says what went wrong.
    const auto writeFailure = [&] {
      const QString reason = file.WriteError();
      return fail(reason.isEmpty() ? QString::fromStdString(writer.Error()) : reason);
    };
    if (!writer.Begin(sink, *job.canvas, options)) return writeFailure();
    int done = 0;
    for (const int16_t position : job.positions) {
      if (!draw(position)) return fail(message.Text().trimmed());
      // Leaving the loop here keeps done below total, which the check after it reports: a failure
      // on frame 120 of 306 leaves done at 119.
      if (!writer.AddFrame(*job.canvas)) break;
      ++done;
      if (progress && !progress(done, total)) {
        file.Discard();
        outcome.cancelled = true;
        return outcome;
      }
    }
    if (done < total || !writer.Finish()) return writeFailure();
  }
  if (!file.Commit(outcome.reason)) return outcome;
  outcome.written = true;
  return outcome;
}
