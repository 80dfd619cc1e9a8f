#include "picture_import.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include "colour_reduction.h"
#include "declared_size_check.h"
#include "gif_loader.h"
#include "reader_damage.h"
#include "turn_geometry.h"

namespace {

// Pictures past this many pixels are read scaled down where the format
// can do it (a camera's JPEG), to at most kReadSide on their longer side;
// the conversion scales them further.
constexpr qint64 kScaleOnReadPixels = qint64{4096} * 4096;
constexpr int kReadSide = 2048;
// Qt's own limit for one decoded picture, raised for formats that cannot
// scale while reading; past it a picture is refused with its size.
constexpr int kAllocationLimitMiB = 1024;

// Index of the first colour of the picture's own; 0 and 1 are background.
constexpr int kFirstColourIndex = 2;
constexpr int kColourIndices = 256 - kFirstColourIndex;
// Half or more transparent: background.
constexpr int kOpaqueAlpha = 128;

constexpr uint32_t kBackgroundColour = 0xFFFFFFFFu;

bool IsGif(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 3 && std::memcmp(bytes.data(), "GIF", 3) == 0;
}

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

bool ReadFileBytes(const QString& path, std::vector<uint8_t>& bytes, QString& reason) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) {
    reason = MissingFileReason(path);
    return false;
  }
  std::string why;
  if (!ReadWholeFile(QFile::encodeName(path).toStdString(), bytes, why)) {
    reason = why == "file not found" ? MissingFileReason(path) : FromStd(why);
    return false;
  }
  if (bytes.empty()) {
    reason = QStringLiteral("the file is empty");
    return false;
  }
  return true;
}

QString SizeText(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

// False, with the reason, for a file that declares more than it holds,
// before any decoder allocates for it (declared_size_check.h).
bool HoldsWhatItDeclares(const std::vector<uint8_t>& bytes, QString& reason) {
  const DeclaredSizeVerdict verdict = CheckDeclaredSizes(bytes);
  if (verdict.kind == DeclaredSizeVerdict::Kind::kHolds) return true;
  reason = FromStd(verdict.reason);
  return false;
}

// Qt's reader's complaint, in the program's words.
QString ReaderReason(const QImageReader& reader) {
  if (reader.error() == QImageReader::UnsupportedFormatError) {
    return QStringLiteral("not a picture file that can be read (its format is unknown)");
  }
  return QStringLiteral("damaged picture data (%1)").arg(reader.errorString().toLower());
}

// Why `reader` failed: in the words of a warning of damage it gave on the
// way, which say more than its error, or else in its own.
QString Refusal(const QImageReader& reader, const DamageWatch& watch) {
  if (watch.Damage().isEmpty()) return ReaderReason(reader);
  return QStringLiteral("damaged picture data (%1)").arg(watch.Damage());
}

// Reads the picture `reader` is set up for, of `format`, from `buffer`;
// refused as damaged when the reader fails on its data, or when it takes
// it but `watch` heard of truncated or corrupt data or the file ends early
// (reader_damage.h).
bool ReadUndamaged(QImageReader& reader, const QByteArray& format, WatchedBuffer& buffer, const DamageWatch& watch,
                   QImage& image, QString& reason) {
  buffer.Arm();
  if (!reader.read(&image)) {
    reason = Refusal(reader, watch);
    return false;
  }
  if (!watch.Damage().isEmpty()) {
    reason = Refusal(reader, watch);
  } else if (EndsEarly(format, buffer)) {
    reason = QStringLiteral("damaged picture data (the file ends before the picture does)");
  } else {
    return true;
  }
  image = QImage();
  return false;
}

// A GIF as a viewer shows it, through the program's own reader; one past
// kScaleOnReadPixels is read scaled down to kReadSide as other formats are.
bool DecodeShownGif(const std::vector<uint8_t>& bytes, QImage& image, QSize& givenSize, QString& reason) {
  int32_t width = 0, height = 0;
  QSize read;
  if (GifScreenSize(bytes.data(), bytes.size(), width, height) && qint64{width} * height > kScaleOnReadPixels) {
    read = QSize(width, height).scaled(kReadSide, kReadSide, Qt::KeepAspectRatio);
  }
  const LoadResult shown = DecodeGifAsViewed(bytes.data(), bytes.size(), "", read.width(), read.height());
  if (!shown.picture) {
    reason = FromStd(shown.reason);
    return false;
  }
  const Picture& picture = *shown.picture;
  image = QImage(picture.Width(), picture.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < picture.Height(); ++y) {
    std::memcpy(image.scanLine(y), picture.Row(y), static_cast<size_t>(picture.Width()) * 4);
  }
  givenSize = read.isValid() ? QSize(width, height) : image.size();
  return true;
}

std::unique_ptr<Picture> EightBitPicture(const QImage& indexed) {
  std::unique_ptr<Picture> picture = Picture::Create(indexed.width(), indexed.height(), 8);
  if (!picture) return nullptr;
  for (int y = 0; y < indexed.height(); ++y) {
    std::memcpy(picture->Row(y), indexed.constScanLine(y), static_cast<size_t>(indexed.width()));
  }
  const QList<QRgb> table = indexed.colorTable();
  for (qsizetype n = 0; n < table.size() && n < 256; ++n) {
    picture->Colors()[static_cast<size_t>(n)] = table[n] | 0xFF000000u;
  }
  return picture;
}

std::unique_ptr<Picture> TrueColourPicture(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  std::unique_ptr<Picture> picture = Picture::Create(rgb.width(), rgb.height(), 32);
  if (!picture) return nullptr;
  for (int y = 0; y < rgb.height(); ++y) {
    std::memcpy(picture->Row(y), rgb.constScanLine(y), static_cast<size_t>(rgb.width()) * 4);
  }
  return picture;
}

// A palette picture's indices as Qt reads them: 8-bit, or 1-bit widened to
// 8 (indices 0 and 1 stay).
bool AsIndexed(QImage& image) {
  if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
    image = image.convertToFormat(QImage::Format_Indexed8);
  }
  return image.format() == QImage::Format_Indexed8;
}

// Reads a non-GIF file held in memory as stored, without turning it upright.
bool ReadStored(const std::vector<uint8_t>& bytes, QImage& image, QString& reason) {
  if (!HoldsWhatItDeclares(bytes, reason)) return false;
  const DamageWatch watch;
  WatchedBuffer buffer(bytes);
  QImageReader reader(&buffer);
  const QByteArray format = reader.format();
  const QSize size = reader.size();
  if (size.isValid() && qint64{size.width()} * size.height() > Picture::kMaxBytes) {
    reason = QStringLiteral("the picture is %1 pixels, more than the 64 MiB this program takes").arg(SizeText(size));
    return false;
  }
  return ReadUndamaged(reader, format, buffer, watch, image, reason);
}

}  // namespace

QString MissingFileReason(const QString& path) {
  const QFileInfo info(path);
  const QDir directory = info.dir();
  const QString name = info.fileName();
  const QStringList entries = directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0) {
      return QStringLiteral("file not found; did you mean %1?").arg(entry);
    }
  }
  return QStringLiteral("file not found");
}

bool ReadShownImage(const QString& path, QImage& image, QSize& givenSize, QString& reason) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, reason)) return false;
  return DecodeShownImage(bytes, image, givenSize, reason);
}

bool DecodeShownImage(const std::vector<uint8_t>& bytes, QImage& image, QSize& givenSize, QString& reason) {
  if (bytes.empty()) {
    reason = QStringLiteral("the file is empty");
    return false;
  }
  if (IsGif(bytes)) return DecodeShownGif(bytes, image, givenSize, reason);
  if (!HoldsWhatItDeclares(bytes, reason)) return false;

  const DamageWatch watch;
  WatchedBuffer buffer(bytes);
  QImageReader reader(&buffer);
  const QByteArray format = reader.format();
  reader.setAutoTransform(true);
  // Asked before the size: Qt's icon reader no longer reads once its size
  // has been asked first.
  if (!reader.canRead()) {
    reason = Refusal(reader, watch);
    return false;
  }
  const QSize stored = reader.size();
  givenSize = stored;
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) givenSize.transpose();
  const int oldLimit = QImageReader::allocationLimit();
  if (stored.isValid() && qint64{stored.width()} * stored.height() > kScaleOnReadPixels) {
    if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
      reader.setScaledSize(stored.scaled(kReadSide, kReadSide, Qt::KeepAspectRatio));
    } else if (qint64{stored.width()} * stored.height() * 4 > qint64{kAllocationLimitMiB} << 20) {
      reason = QStringLiteral("the picture is %1 pixels, too large to read").arg(SizeText(givenSize));
      return false;
    } else {
      QImageReader::setAllocationLimit(kAllocationLimitMiB);
    }
  }
  const bool read = ReadUndamaged(reader, format, buffer, watch, image, reason);
  QImageReader::setAllocationLimit(oldLimit);
  if (!read) return false;
  if (!givenSize.isValid()) givenSize = image.size();
  image = image.convertToFormat(QImage::Format_ARGB32);
  return true;
}

ImportResult ReadStoredIndices(const QString& path) {
  ImportResult result;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, result.reason)) return result;
  std::unique_ptr<Picture> picture;
  if (IsGif(bytes)) {
    LoadResult loaded = DecodeGif(bytes.data(), bytes.size(), "");
    if (!loaded.picture) {
      result.reason = FromStd(loaded.reason);
      return result;
    }
    picture = std::move(loaded.picture);
  } else {
    QImage image;
    if (!ReadStored(bytes, image, result.reason)) return result;
    if (!AsIndexed(image)) {
      result.reason = QStringLiteral(
          "the picture has no palette; --as-stored takes the indices of a palette picture "
          "(a GIF, or a PNG or BMP with a palette)");
      return result;
    }
    picture = EightBitPicture(image);
  }
  if (!picture) {
    result.reason = QStringLiteral("not enough memory for the picture");
    return result;
  }
  if (picture->Width() > 256 || picture->Height() > 256) {
    result.reason = QStringLiteral("the picture is %1 pixels; --as-stored takes at most 256x256")
                        .arg(SizeText(QSize(picture->Width(), picture->Height())));
    return result;
  }
  result.picture = std::move(picture);
  return result;
}

ImportResult ReadCanvas(const QString& path) {
  ImportResult result;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, result.reason)) return result;
  if (IsGif(bytes)) {
    LoadResult loaded = DecodeGif(bytes.data(), bytes.size(), "");
    result.picture = std::move(loaded.picture);
    result.reason = FromStd(loaded.reason);
    return result;
  }
  QImage image;
  if (!ReadStored(bytes, image, result.reason)) return result;
  result.picture = AsIndexed(image) ? EightBitPicture(image) : TrueColourPicture(image);
  if (!result.picture) result.reason = QStringLiteral("not enough memory for the picture");
  return result;
}

ConvertedPicture ConvertForTurn(const QImage& image, const Picture* canvas) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  const TurnGeometry fit = FitTurn(argb.width(), argb.height());
  ConvertedPicture converted;
  converted.drawn = QSize(fit.width, fit.height);

  // The picture at its size on the turn, nearest neighbour: pixel (x, y)
  // takes the given pixel whose area holds its centre. 0 is background,
  // any other value 0xFF000000 | colour.
  std::vector<uint32_t> pixels(static_cast<size_t>(fit.width) * static_cast<size_t>(fit.height));
  std::map<uint32_t, uint64_t> counts;
  for (int y = 0; y < fit.height; ++y) {
    const int from = static_cast<int>((2 * qint64{y} + 1) * argb.height() / (2 * qint64{fit.height}));
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(from));
    for (int x = 0; x < fit.width; ++x) {
      const QRgb pixel = row[(2 * qint64{x} + 1) * argb.width() / (2 * qint64{fit.width})];
      if (qAlpha(pixel) < kOpaqueAlpha) continue;
      const uint32_t colour = pixel & 0xFFFFFFu;
      pixels[static_cast<size_t>(y) * static_cast<size_t>(fit.width) + static_cast<size_t>(x)] = 0xFF000000u | colour;
      ++counts[colour];
    }
  }

  // Each colour's index.
  std::unordered_map<uint32_t, uint8_t> indexOf;
  std::vector<uint32_t> palette;
  if (canvas != nullptr) {
    for (int n = kFirstColourIndex; n < 256; ++n) palette.push_back(canvas->Colors()[static_cast<size_t>(n)] & 0xFFFFFFu);
    for (const auto& [colour, count] : counts) {
      indexOf[colour] = static_cast<uint8_t>(kFirstColourIndex + NearestColour(palette, colour));
    }
  } else {
    std::vector<ColourCount> colours;
    for (const auto& [colour, count] : counts) colours.push_back({colour, count});
    palette = MedianCut(colours, kColourIndices);
    const bool exact = colours.size() == palette.size();
    for (size_t n = 0; n < colours.size(); ++n) {
      const int index = exact ? static_cast<int>(n) : NearestColour(palette, colours[n].colour);
      indexOf[colours[n].colour] = static_cast<uint8_t>(kFirstColourIndex + index);
    }
  }

  // Padded, centred, into the square source and mirrored through its
  // anti-diagonal: picture pixel (x, y) at square (x + left, y + top) goes
  // to source column L - (y + top), row L - (x + left).
  const int side = fit.sourceSide;
  const int last = side - 1;
  const int left = (side - fit.width) / 2;
  const int top = (side - fit.height) / 2;
  converted.source = Picture::Create(side, side, 8);
  for (int y = 0; y < fit.height; ++y) {
    for (int x = 0; x < fit.width; ++x) {
      const uint32_t pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(fit.width) + static_cast<size_t>(x)];
      if (pixel == 0) continue;
      converted.source->Row(last - (x + left))[last - (y + top)] = indexOf[pixel & 0xFFFFFFu];
    }
  }
  if (canvas == nullptr) {
    converted.canvas = Picture::Create(fit.canvasSide, fit.canvasSide, 8);
    Picture::Palette& colours = converted.canvas->Colors();
    colours[0] = colours[1] = kBackgroundColour;
    for (size_t n = 0; n < palette.size(); ++n) colours[kFirstColourIndex + n] = 0xFF000000u | palette[n];
    converted.colours = kFirstColourIndex + static_cast<int>(palette.size());
  }
  return converted;
}
