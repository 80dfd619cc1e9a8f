#include "png_frame.h"

#include <algorithm>
#include <cstring>

#include <QImage>
#include <QImageWriter>
#include <QList>

namespace {

constexpr int kDotsPerMeter = 3780;  // 96 per inch

}  // namespace

bool WritePngFrame(const Picture& canvas, int colours, bool transparentBackground, QIODevice& device,
                   QString& reason) {
  QImage image(canvas.Width(), canvas.Height(), QImage::Format_Indexed8);
  for (int y = 0; y < canvas.Height(); ++y) {
    std::memcpy(image.scanLine(y), canvas.Row(y), static_cast<size_t>(canvas.Width()));
  }
  const int count = std::clamp(colours, 1, 256);
  QList<QRgb> table(canvas.Colors().begin(), canvas.Colors().begin() + count);
  for (QRgb& colour : table) colour |= 0xFF000000u;
  if (transparentBackground) table[0] = 0;
  image.setColorTable(table);
  // The pixel size the file states is 96 dpi, the window's design: left to
  // the image, it would follow the screen of whatever process writes it.
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  QImageWriter writer(&device, "png");
  if (writer.write(image)) return true;
  reason = QStringLiteral("cannot write: %1").arg(writer.errorString().toLower());
  return false;
}
