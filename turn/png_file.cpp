#include "png_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <QBuffer>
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
  return image;
}

Text WriterFailed() { return Text(QT_TRANSLATE_NOOP("ruota", "cannot write: the PNG writer failed")); }

}  // namespace

QByteArray PngFrameBytes(const Picture& frame, const PngFileOptions& options) {
  // The pixels of a photo's frame are premultiplied (picture.h); the writer
  // stores them straight.
  QImage image = frame.BitsPerPixel() == 8 ? Indexed(frame, options)
                                           : QImage(frame.Bits(), frame.Width(), frame.Height(), frame.Stride(),
                                                    QImage::Format_ARGB32_Premultiplied);
  // The pixel size the file states is 96 dpi, the window's design: left to
  // the image, it would follow the screen of whatever process writes it.
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) return {};
  return bytes;
}

FramesWritten WritePngFile(OutputFile& file, const TurnFrames& frames, const PngFileOptions& options,
                           const ExportProgress& progress) {
  std::unique_ptr<Picture> frame;
  if (frames.InColours()) {
    frame = frames.NewColourFrame();
    if (!frames.DrawColours(options.angle, *frame, DrawingThreads(8))) {
      return {FramesWritten::End::kFailed, WriterFailed()};
    }
  } else {
    frame = frames.NewFrame();
    TurnFrames::Room room;
    if (!frames.DrawIndexed(options.angle, *frame, room)) {
      return {FramesWritten::End::kFailed, Text::Verbatim(room.refused)};
    }
  }
  const QByteArray bytes = PngFrameBytes(*frame, options);
  if (bytes.isEmpty()) return {FramesWritten::End::kFailed, WriterFailed()};
  if (!file.Write(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()))) {
    // A write that failed keeps its reason with the file.
    Text reason = file.WriteError();
    return {FramesWritten::End::kFailed, reason.IsEmpty() ? WriterFailed() : reason};
  }
  if (progress && !progress(1, 1)) return {FramesWritten::End::kCancelled, {}};
  return {};
}
