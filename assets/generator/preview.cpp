/*
 * Draws one frame per requested angle into a single contact sheet and saves it as a PNG. The two
 * GIFs are loaded once, and a failed load returns early with the path and reason. For each angle
 * the offset tables are recomputed in the shared state, the remap writes into the canvas's own
 * pixels, and that canvas is painted into its slot before the next angle reuses it.
 */
#include "preview.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include "angle_tables.h"
#include "form_state.h"
#include "gif_reader.h"
#include "offset_tables.h"
#include "reference_remap.h"

std::string WritePreview(const std::string& assetsDir, const std::string& outPath, const std::vector<int>& angles) {
  LoadResult canvas = ReadGifFile(assetsDir + "/rotate2.gif");
  if (!canvas.picture) return assetsDir + "/rotate2.gif: " + Describe(canvas);
  LoadResult source = ReadGifFile(assetsDir + "/rotate1.Gif");
  if (!source.picture) return assetsDir + "/rotate1.Gif: " + Describe(source);

  const int width = canvas.picture->Width();
  const int height = canvas.picture->Height();
  constexpr int kScale = 2;
  constexpr int kGap = 8;
  const int count = static_cast<int>(angles.size());
  // A gap precedes each frame and one more closes the row: two 200 x 200 frames give (400 + 8) * 2
  // + 8 = 824 by 416 pixels.
  QImage sheet((width * kScale + kGap) * count + kGap, height * kScale + 2 * kGap, QImage::Format_RGB32);
  sheet.fill(QColor(0x60, 0x60, 0x60));
  QPainter painter(&sheet);

  FormState state;
  FillAngleTables(state);
  QList<QRgb> colors(canvas.picture->Colors().begin(), canvas.picture->Colors().end());
  for (int k = 0; k < count; ++k) {
    ComputeOffsetTables(state, static_cast<float>(source.picture->Width()),
                        static_cast<float>(source.picture->Height()),
                        static_cast<int16_t>(angles[static_cast<size_t>(k)]));
    ReferenceRemap(state, canvas.picture->Bits(), canvas.picture->Stride(), height, source.picture->Bits(),
                   source.picture->Stride(), source.picture->Height());
    // The image wraps the canvas's pixels without copying them, so it must be drawn before the
    // next remap.
    QImage frame(canvas.picture->Bits(), width, height, canvas.picture->Stride(), QImage::Format_Indexed8);
    frame.setColorTable(colors);
    painter.drawImage(QRect(kGap + k * (width * kScale + kGap), kGap, width * kScale, height * kScale), frame);
  }
  painter.end();
  if (!sheet.save(QString::fromStdString(outPath), "PNG")) return outPath + ": cannot write";
  return {};
}
