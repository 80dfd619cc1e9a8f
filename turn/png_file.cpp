#include "png_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <QImage>
#include <QImageWriter>
#include <QList>

#include "frame_pipeline.h"
#include "output_file.h"

namespace {

constexpr int kDotsPerMeter = 3780;  // 96 per inch

QImage Indexed(const Picture& canvas, const PngFileOptions& options) {
  QImage image(canvas.Width(), canvas.Height(), QImage::Format_Indexed8);
  for (int y = 0; y < canvas.Height(); ++y) {
    std::memcpy(image.scanLine(y), canvas.Row(y), static_cast<size_t>(canvas.Width()));
  }
  const int count = std::clamp(options.colours, 1, 256);
  QList<QRgb> table(canvas.Colors().begin(), canvas.Colors().begin() + count);
  for (QRgb& colour : table) colour |= 0xFF000000u;
  if (options.transparentBackground) table[0] = 0;
  image.setColorTable(table);
  // The pixel size the file states is 96 dpi, the window's design: left to
  // the image, it would follow the screen of whatever process writes it.
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  return image;
}

// `image` through the PNG writer into the file's device, or the reason it failed.
FramesWritten WriteImage(OutputFile& file, const QImage& image, const ExportProgress& progress) {
  QImageWriter writer(&file.Device(), "png");
  if (!writer.write(image)) {
    // A write that failed keeps its reason with the file; Qt's writer
    // itself only knows that it failed.
    Text reason = file.WriteError();
    if (reason.IsEmpty()) reason = Text(QT_TRANSLATE_NOOP("ruota", "cannot write: the PNG writer failed"));
    return {FramesWritten::End::kFailed, reason};
  }
  if (progress && !progress(1, 1)) return {FramesWritten::End::kCancelled, {}};
  return {};
}

}  // namespace

FramesWritten WritePngFile(OutputFile& file, const TurnFrames& frames, const PngFileOptions& options,
                           const ExportProgress& progress) {
  if (frames.InColours()) {
    const std::unique_ptr<Picture> frame = frames.NewColourFrame();
    if (!frames.DrawColours(options.angle, *frame, DrawingThreads(8))) {
      return {FramesWritten::End::kFailed, Text(QT_TRANSLATE_NOOP("ruota", "cannot write: the PNG writer failed"))};
    }
    // The pixels are premultiplied (picture.h); the writer stores them
    // straight.
    QImage image(frame->Bits(), frame->Width(), frame->Height(), frame->Stride(), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    return WriteImage(file, image, progress);
  }
  const std::unique_ptr<Picture> frame = frames.NewFrame();
  TurnFrames::Room room;
  if (!frames.DrawIndexed(options.angle, *frame, room)) {
    return {FramesWritten::End::kFailed, Text::Verbatim(room.refused)};
  }
  return WriteImage(file, Indexed(*frame, options), progress);
}
