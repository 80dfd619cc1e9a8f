/*
 * Builds the expected frame for an angle: reads two GIFs, fills the tables in a FormState, remaps
 * one picture onto the other and converts the result to RGB32.
 */
#include "shipped_frame.h"

#include "angle_tables.h"
#include "form_state.h"
#include "gif_reader.h"
#include "offset_tables.h"
#include "reference_remap.h"

std::optional<QImage> ShippedFrame(const QString& programDir, int angle) {
  LoadResult canvas = ReadGifFile((programDir + "/rotate2.gif").toStdString());
  LoadResult source = ReadGifFile((programDir + "/rotate1.Gif").toStdString());
  if (!canvas.picture || !source.picture) return std::nullopt;
  FormState state;
  FillAngleTables(state);
  ComputeOffsetTables(state, static_cast<float>(source.picture->Width()), static_cast<float>(source.picture->Height()),
                      static_cast<int16_t>(angle));
  Picture& c = *canvas.picture;
  // The remap clears the canvas first, so rotate2.gif gives only its size and colours.
  ReferenceRemap(state, c.Bits(), c.Stride(), c.Height(), source.picture->Bits(), source.picture->Stride(),
                 source.picture->Height());
  QImage frame(c.Width(), c.Height(), QImage::Format_RGB32);
  for (int y = 0; y < c.Height(); ++y) {
    // Indices copied from the source are looked up in the canvas's colours.
    for (int x = 0; x < c.Width(); ++x) frame.setPixel(x, y, 0xFF000000u | c.Colors()[c.Row(y)[x]]);
  }
  return frame;
}
