#include "picture_read.h"

#include <algorithm>
#include <cstring>

#include <QImage>
#include <QImageReader>

#include "declared_size_check.h"
#include "gif_loader.h"
#include "reader_damage.h"
#include "whole_file.h"

namespace {

using Kind = TurnFailure::Kind;

// Pictures past this many pixels are read scaled down where the format
// can do it (a camera's JPEG), to at most kReadSide on their longer side,
// or the side they are turned at where that is more; the conversion scales
// them further.
constexpr qint64 kScaleOnReadPixels = qint64{4096} * 4096;
constexpr int kReadSide = 2048;
// Qt's own limit for one decoded picture, raised for formats that cannot
// scale while reading; past it a picture is refused with its size.
constexpr int kAllocationLimitMiB = 1024;

bool IsGif(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 3 && std::memcmp(bytes.data(), "GIF", 3) == 0;
}

TurnFailure Empty() { return Refusal(Kind::kEmpty, Text(QT_TRANSLATE_NOOP("ruota", "the file is empty"))); }

QString SizeText(qint64 width, qint64 height) { return QStringLiteral("%1x%2").arg(width).arg(height); }
QString SizeText(QSize size) { return SizeText(size.width(), size.height()); }

TurnFailure Damaged(const Text& what) {
  return Refusal(Kind::kDamaged, Text(QT_TRANSLATE_NOOP("ruota", "damaged picture data (%1)")).Arg(what));
}

TurnFailure TooLarge(const QString& size) {
  return Refusal(Kind::kTooLarge,
                 Text(QT_TRANSLATE_NOOP("ruota", "the picture is %1 pixels, more than the 64 MiB this program takes"))
                     .Arg(size));
}

std::optional<TurnFailure> ReadFileBytes(const QString& path, std::vector<uint8_t>& bytes) {
  if (std::optional<TurnFailure> failure = ReadWholeFile(path, bytes)) return failure;
  if (bytes.empty()) return Empty();
  return std::nullopt;
}

// What the GIF loader met, in the program's words; giflib's own reasons
// in the words giflib gives them.
TurnFailure FromGif(const LoadResult& loaded) {
  switch (loaded.reason) {
    case GifReason::kEmpty:
      return Empty();
    case GifReason::kNotGif:
      return Refusal(Kind::kNotAPicture, Text(QT_TRANSLATE_NOOP("ruota", "not a GIF file")));
    case GifReason::kTooLarge:
      return TooLarge(SizeText(loaded.width, loaded.height));
    case GifReason::kOutOfMemory:
      return Refusal(Kind::kOutOfMemory, OutOfMemoryReason());
    case GifReason::kNoPixels:
      return Refusal(Kind::kDamaged,
                     Text(QT_TRANSLATE_NOOP("ruota", "the picture has no pixels (its width or height is 0)")));
    case GifReason::kNoPicture:
      return Refusal(Kind::kDamaged, Text(QT_TRANSLATE_NOOP("ruota", "the file holds no picture")));
    case GifReason::kEndsEarly:
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "the file ends before the picture does")));
    case GifReason::kLzwCodeSize:
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "LZW code size out of range")));
    case GifReason::kNoScreen:
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "No screen descriptor detected")));
    case GifReason::kNoImage:
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "No Image Descriptor detected")));
    case GifReason::kNoColourMap:
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "Neither global nor local color map")));
    case GifReason::kWrongRecord:
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "Wrong record type detected")));
    case GifReason::kTooManyPixels:
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "Number of pixels bigger than width * height")));
    case GifReason::kImageDefect:
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "Image is defective, decoding aborted")));
    case GifReason::kImageEndsEarly:
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "Image EOF detected before image complete")));
    case GifReason::kOutrunsItsData: {
      const Text declares(
          QT_TRANSLATE_NOOP("ruota", "the image declares %1 pixels, more than its %2 bytes of pixel data can hold"));
      return Damaged(declares.Arg(SizeText(loaded.width, loaded.height)).Arg(loaded.dataBytes));
    }
    case GifReason::kNone:
    case GifReason::kOtherDecoderError:
      break;
  }
  return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "giflib error %1")).Arg(loaded.decoderError));
}

// A refusal for a file that declares more than it holds, before any
// decoder allocates for it (declared_size_check.h).
std::optional<TurnFailure> DeclaresMoreThanItHolds(const std::vector<uint8_t>& bytes) {
  const DeclaredSizeVerdict verdict = CheckDeclaredSizes(bytes);
  switch (verdict.kind) {
    case DeclaredSizeVerdict::Kind::kHolds:
      return std::nullopt;
    case DeclaredSizeVerdict::Kind::kDamaged:
      return Refusal(Kind::kDamaged, verdict.reason);
    case DeclaredSizeVerdict::Kind::kTooLarge:
      break;
  }
  return Refusal(Kind::kTooLarge, verdict.reason);
}

// Qt's reader's failure by its kind, in the words Qt gives it, first letter
// lower case. A reader of the file's bytes in memory finds its file and its
// device; past the format (ReaderRefusal), only the data can fail it.
Text ReaderError(QImageReader::ImageReaderError error) {
  if (error == QImageReader::InvalidDataError) return Text(QT_TRANSLATE_NOOP("ruota", "unable to read image data"));
  return Text(QT_TRANSLATE_NOOP("ruota", "unknown error"));
}

// Why `reader` failed: in the words of a warning of damage it gave on the
// way, which say more than its error (the words of the library that reads
// the format, libjpeg's say), or else by its error.
TurnFailure ReaderRefusal(const QImageReader& reader, const DamageWatch& watch) {
  if (!watch.Damage().isEmpty()) return Damaged(Text::Verbatim(watch.Damage()));
  if (reader.error() == QImageReader::UnsupportedFormatError) {
    return Refusal(Kind::kNotAPicture,
                   Text(QT_TRANSLATE_NOOP("ruota", "not a picture file that can be read (its format is unknown)")));
  }
  return Damaged(ReaderError(reader.error()));
}

// Reads the picture `reader` is set up for, of `format`, from `buffer`;
// refused as damaged when the reader fails on its data, or when it takes
// it but `watch` heard of truncated or corrupt data or the file ends early
// (reader_damage.h).
std::optional<TurnFailure> ReadUndamaged(QImageReader& reader, const QByteArray& format, WatchedBuffer& buffer,
                                         const DamageWatch& watch, QImage& image) {
  buffer.Arm();
  std::optional<TurnFailure> failure;
  if (!reader.read(&image) || !watch.Damage().isEmpty()) {
    failure = ReaderRefusal(reader, watch);
  } else if (EndsEarly(format, buffer)) {
    failure = Damaged(Text(QT_TRANSLATE_NOOP("ruota", "the file ends before the picture does")));
  }
  if (failure) image = QImage();
  return failure;
}

// A GIF as a viewer shows it, through the program's own reader; one past
// kScaleOnReadPixels is read scaled down to `readSide` as other formats are.
std::optional<TurnFailure> DecodeShownGif(const std::vector<uint8_t>& bytes, QImage& image, QSize& givenSize,
                                          int readSide) {
  int32_t width = 0, height = 0;
  QSize read;
  if (GifScreenSize(bytes.data(), bytes.size(), width, height) && qint64{width} * height > kScaleOnReadPixels) {
    read = QSize(width, height).scaled(readSide, readSide, Qt::KeepAspectRatio);
  }
  const LoadResult shown = DecodeGifAsViewed(bytes.data(), bytes.size(), read.width(), read.height());
  if (!shown.picture) return FromGif(shown);
  const Picture& picture = *shown.picture;
  image = QImage(picture.Width(), picture.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < picture.Height(); ++y) {
    std::memcpy(image.scanLine(y), picture.Row(y), static_cast<size_t>(picture.Width()) * 4);
  }
  givenSize = read.isValid() ? QSize(width, height) : image.size();
  return std::nullopt;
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
std::optional<TurnFailure> ReadStored(const std::vector<uint8_t>& bytes, QImage& image) {
  if (std::optional<TurnFailure> failure = DeclaresMoreThanItHolds(bytes)) return failure;
  const DamageWatch watch;
  WatchedBuffer buffer(bytes);
  QImageReader reader(&buffer);
  const QByteArray format = reader.format();
  const QSize size = reader.size();
  if (size.isValid() && qint64{size.width()} * size.height() > Picture::kMaxBytes) {
    return TooLarge(SizeText(size));
  }
  return ReadUndamaged(reader, format, buffer, watch, image);
}

PictureRead Taken(std::unique_ptr<Picture> picture) {
  PictureRead read;
  if (picture == nullptr) {
    read.failure = Refusal(Kind::kOutOfMemory, Text(QT_TRANSLATE_NOOP("ruota", "not enough memory for the picture")));
  }
  read.picture = std::move(picture);
  return read;
}

PictureRead Refused(TurnFailure failure) {
  PictureRead read;
  read.failure = std::move(failure);
  return read;
}

// A GIF through the program's loader, its indices as stored.
PictureRead StoredGif(const std::vector<uint8_t>& bytes) {
  LoadResult loaded = DecodeGif(bytes.data(), bytes.size());
  if (!loaded.picture) return Refused(FromGif(loaded));
  return Taken(std::move(loaded.picture));
}

// A picture as stored: a GIF through the program's loader, any other
// format through Qt's; a palette picture as 8 bits per pixel, and one
// without a palette refused, or taken as 32 bits for `anyDepth`.
PictureRead ReadAsStored(const QString& path, bool anyDepth) {
  std::vector<uint8_t> bytes;
  if (std::optional<TurnFailure> failure = ReadFileBytes(path, bytes)) return Refused(std::move(*failure));
  if (IsGif(bytes)) return StoredGif(bytes);
  QImage image;
  if (std::optional<TurnFailure> failure = ReadStored(bytes, image)) return Refused(std::move(*failure));
  if (AsIndexed(image)) return Taken(EightBitPicture(image));
  if (anyDepth) return Taken(TrueColourPicture(image));
  return Refused(Refusal(Kind::kNoPalette, Text(QT_TRANSLATE_NOOP("ruota",
                                                                   "the picture has no palette; a picture turned as "
                                                                   "stored is a palette picture (a GIF, or a PNG or "
                                                                   "BMP with a palette)"))));
}

}  // namespace

std::optional<TurnFailure> ReadShownImage(const QString& path, QImage& image, QSize& givenSize, int leastSide) {
  std::vector<uint8_t> bytes;
  if (std::optional<TurnFailure> failure = ReadFileBytes(path, bytes)) return failure;
  return DecodeShownImage(bytes, image, givenSize, leastSide);
}

std::optional<TurnFailure> DecodeShownImage(const std::vector<uint8_t>& bytes, QImage& image, QSize& givenSize,
                                            int leastSide) {
  if (bytes.empty()) return Empty();
  const int readSide = std::max(kReadSide, leastSide);
  if (IsGif(bytes)) return DecodeShownGif(bytes, image, givenSize, readSide);
  if (std::optional<TurnFailure> failure = DeclaresMoreThanItHolds(bytes)) return failure;

  const DamageWatch watch;
  WatchedBuffer buffer(bytes);
  QImageReader reader(&buffer);
  const QByteArray format = reader.format();
  reader.setAutoTransform(true);
  // Asked before the size: Qt's icon reader no longer reads once its size
  // has been asked first.
  if (!reader.canRead()) return ReaderRefusal(reader, watch);
  const QSize stored = reader.size();
  givenSize = stored;
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) givenSize.transpose();
  const int oldLimit = QImageReader::allocationLimit();
  if (stored.isValid() && qint64{stored.width()} * stored.height() > kScaleOnReadPixels) {
    if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
      reader.setScaledSize(stored.scaled(readSide, readSide, Qt::KeepAspectRatio));
    } else if (qint64{stored.width()} * stored.height() * 4 > qint64{kAllocationLimitMiB} << 20) {
      const Text tooLarge(QT_TRANSLATE_NOOP("ruota", "the picture is %1 pixels, too large to read"));
      return Refusal(Kind::kTooLarge, tooLarge.Arg(SizeText(givenSize)));
    } else {
      QImageReader::setAllocationLimit(kAllocationLimitMiB);
    }
  }
  std::optional<TurnFailure> failure = ReadUndamaged(reader, format, buffer, watch, image);
  QImageReader::setAllocationLimit(oldLimit);
  if (failure) return failure;
  if (!givenSize.isValid()) givenSize = image.size();
  image = image.convertToFormat(QImage::Format_ARGB32);
  return std::nullopt;
}

Text OutOfMemoryReason() { return Text(QT_TRANSLATE_NOOP("ruota", "not enough memory to load the picture")); }

PictureRead ReadStoredIndices(const QString& path) { return ReadAsStored(path, false); }

PictureRead ReadCanvas(const QString& path) { return ReadAsStored(path, true); }
