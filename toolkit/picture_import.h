#pragma once
// Picture files of one's own, read and made ready for the turn.
//
// Reading: a GIF goes through the program's giflib reader (its first frame
// as a viewer shows it: its own palette, its transparent index, the screen
// it leaves uncovered transparent); every other format through Qt's
// QImageReader, turned upright by its EXIF orientation. A very large
// picture is read already scaled down where the format allows it, a GIF
// always. A damaged or truncated file is refused ("damaged picture data
// (...)"), also where Qt's reader would return a picture and no error
// (reader_damage.h); nothing the readers say reaches standard error.
//
// Conversion, for a picture taken in its colours rather than its indices:
//   - A pixel with alpha below 128 becomes background (index 0); any other
//     is drawn opaque in its own colour (its alpha is dropped).
//   - A picture too large for the turn is scaled down, keeping its aspect,
//     nearest neighbour, so no colour is made up (turn_geometry.h).
//   - Colours take indices 2 to 255 (0 and 1 are background): up to 254
//     colours are kept exactly; more are reduced to 254 by a median cut
//     (colour_reduction.h). Drawn on a given canvas, each colour takes the
//     nearest of the canvas's palette entries 2 to 255 instead.
//   - The picture is padded with background, centred, into a square source,
//     and mirrored through the anti-diagonal as the turn mirrors it back,
//     so that it shows the right way round.
//   - Without a given canvas, one is made: square, of the size the turn
//     needs, index 0 its background, the picture's colours at their indices.

#include <cstdint>
#include <memory>
#include <vector>

#include <QSize>
#include <QString>

#include "picture.h"

class QImage;

struct ImportResult {
  std::unique_ptr<Picture> picture;  // null when the file could not be taken
  QString reason;                    // why not, without the file's name
};

// Why `path` cannot be opened, for a file that is not there: "file not
// found", with the name it may have meant when only letter case differs.
QString MissingFileReason(const QString& path);

// The picture as a viewer shows it, in Format_ARGB32; false with the reason.
// `givenSize` receives the size as stored (upright), before any scaling.
bool ReadShownImage(const QString& path, QImage& image, QSize& givenSize, QString& reason);
// The same for a file's bytes already in memory.
bool DecodeShownImage(const std::vector<uint8_t>& bytes, QImage& image, QSize& givenSize, QString& reason);

// The indices of a palette picture as they are stored, with its palette
// (for a GIF, the program's loader); refused when it has no palette.
ImportResult ReadStoredIndices(const QString& path);

// A canvas file: a GIF or a palette picture as an 8-bit picture, anything
// else as a 32-bit one (which the remap refuses with its message).
ImportResult ReadCanvas(const QString& path);

struct ConvertedPicture {
  std::unique_ptr<Picture> source;  // square, 8-bit, at most 256 x 256
  std::unique_ptr<Picture> canvas;  // made for it; null when a canvas was given
  int colours = 0;                  // palette entries in use in the made canvas (indices 0 .. colours - 1)
  QSize drawn;                      // the picture's size on the turn, after any scaling
};

// Converts `image` (any format) for the turn; `canvas`, when given, lends
// its palette.
ConvertedPicture ConvertForTurn(const QImage& image, const Picture* canvas);
