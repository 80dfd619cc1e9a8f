#include "picture_read.h"

#include <algorithm>
#include <cstring>

#include <QImage>
#include <QImageReader>

#include "declared_size_check.h"
#include "exif_orientation.h"
#include "format_table.h"
#include "gif_frames.h"
#include "gif_loader.h"
#include "heif_read.h"
#include "picture_format.h"
#include "png_chunks.h"
#include "reader_damage.h"
#include "svg_read.h"
#include "tiff_messages.h"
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
// A picture read whole that takes more than this in memory, 4 bytes a
// pixel, is taken only from a file of at least one byte for every
// kDecodedBytesPerFileByte of it: a small file that codes a large picture
// in few bytes (a deflate TIFF of 8000 x 8000 in 332 KB) costs no more
// memory than a photo of its size would.
constexpr int64_t kMostDecodedBytesOfASmallFile = int64_t{128} << 20;
constexpr int64_t kDecodedBytesPerFileByte = 256;

Text UprightNote() { return Text(QT_TRANSLATE_NOOP("ruota", "turned upright by its EXIF orientation")); }

TurnFailure Empty() { return Refusal(Kind::kEmpty, Text(QT_TRANSLATE_NOOP("ruota", "the file is empty"))); }

QString SizeText(qint64 width, qint64 height) { return QStringLiteral("%1x%2").arg(width).arg(height); }
QString SizeText(QSize size) { return SizeText(size.width(), size.height()); }

TurnFailure Damaged(const Text& what) {
  return Refusal(Kind::kDamaged, Text(QT_TRANSLATE_NOOP("ruota", "damaged picture data (%1)")).Arg(what));
}

TurnFailure TooLarge(const QString& size) {
  return Refusal(
      Kind::kTooLarge,
      Text(QT_TRANSLATE_NOOP("ruota", "the picture is %1 pixels, more than the 64 MiB this program takes")).Arg(size));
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
std::optional<TurnFailure> DeclaresMoreThanItHolds(PictureFormat format, const std::vector<uint8_t>& bytes) {
  const DeclaredSizeVerdict verdict = CheckDeclaredSizes(format, bytes);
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
  if (reader.error() == QImageReader::UnsupportedFormatError) return Refusal(Kind::kNotAPicture, UnknownFormatReason());
  return Damaged(ReaderError(reader.error()));
}

// Why a file of a known format is not read: WebP and TIFF are read by a
// plugin of Qt's that may be missing; otherwise as ReaderRefusal says.
TurnFailure CannotRead(const QImageReader& reader, const DamageWatch& watch, const QByteArray& name) {
  if (!QImageReader::supportedImageFormats().contains(name)) {
    return Refusal(Kind::kNotAPicture,
                   Text(QT_TRANSLATE_NOOP("ruota",
                                          "a %1 picture, and no reader for %1 is installed (Debian's "
                                          "qt6-image-formats-plugins has one)"))
                       .Arg(name == "webp" ? QStringLiteral("WebP") : QString::fromLatin1(name.toUpper())));
  }
  return ReaderRefusal(reader, watch);
}

// Why a picture of `size` is not read whole from a file of `fileBytes`
// (kMostDecodedBytesOfASmallFile), if it is not.
std::optional<TurnFailure> TooLargeForItsFile(QSize size, size_t fileBytes) {
  const int64_t decoded = int64_t{size.width()} * size.height() * 4;
  if (!size.isValid() || decoded <= kMostDecodedBytesOfASmallFile ||
      static_cast<int64_t>(fileBytes) >= decoded / kDecodedBytesPerFileByte) {
    return std::nullopt;
  }
  return Refusal(Kind::kTooLarge,
                 Text(QT_TRANSLATE_NOOP("ruota", "the picture is %1 pixels, too large to read from a file of %2 bytes"))
                     .Arg(SizeText(size))
                     .Arg(QString::number(fileBytes)));
}

// The bytes Qt's reader is given for a file of `format`: a PNG's without
// the chunks that nothing here uses (png_chunks.h), in `kept`.
const std::vector<uint8_t>& ForQtReader(const std::vector<uint8_t>& bytes, PictureFormat format,
                                        std::vector<uint8_t>& kept) {
  return format == PictureFormat::kPng && WithoutUnusedChunks(bytes, kept) ? kept : bytes;
}

// A reader for the one format `format` names, never one that guesses.
void SetUp(QImageReader& reader, PictureFormat format, const QByteArray& name) {
  if (format == PictureFormat::kTiff) RouteTiffMessages();
  reader.setFormat(name);
  reader.setAutoDetectImageFormat(false);
}

// Reads the picture `reader` is set up for, of `format`, from `buffer`;
// refused as damaged when the reader fails on its data, or when it takes
// it but `watch` heard of truncated or corrupt data or the file ends early
// (reader_damage.h).
// `declared` is the size the reader said it would return, where it said.
std::optional<TurnFailure> ReadUndamaged(QImageReader& reader, const QByteArray& format, WatchedBuffer& buffer,
                                         const DamageWatch& watch, QSize declared, QImage& image) {
  buffer.Arm();
  std::optional<TurnFailure> failure;
  if (!reader.read(&image) || !watch.Damage().isEmpty()) {
    failure = ReaderRefusal(reader, watch);
  } else if (const std::optional<Text> empty = EmptyAnswer(image, declared)) {
    failure = Damaged(*empty);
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

// Reads a non-GIF file held in memory as stored, without turning it
// upright; a drawing at its own size.
std::optional<TurnFailure> ReadStored(const std::vector<uint8_t>& bytes, PictureFormat format, QImage& image) {
  if (format == PictureFormat::kUnknown) return Refusal(Kind::kNotAPicture, UnknownFormatReason());
  if (format == PictureFormat::kHeif) return DecodeHeif(bytes, image);
  if (format == PictureFormat::kSvg) {
    QSize own;
    if (std::optional<TurnFailure> failure = SvgSize(bytes, own)) return failure;
    std::vector<Text> notes;
    return DrawSvg(bytes, own.scaled(kReadSide, kReadSide, Qt::KeepAspectRatio).boundedTo(own), image, notes);
  }
  if (std::optional<TurnFailure> failure = DeclaresMoreThanItHolds(format, bytes)) return failure;
  const QByteArray name = QtReaderOf(format, bytes);
  const DamageWatch watch;
  std::vector<uint8_t> kept;
  WatchedBuffer buffer(ForQtReader(bytes, format, kept));
  QImageReader reader(&buffer);
  SetUp(reader, format, name);
  if (!reader.canRead()) return CannotRead(reader, watch, name);
  const QSize size = reader.size();
  if (size.isValid() && qint64{size.width()} * size.height() > Picture::kMaxBytes) {
    return TooLarge(SizeText(size));
  }
  if (std::optional<TurnFailure> failure = TooLargeForItsFile(size, bytes.size())) return failure;
  return ReadUndamaged(reader, name, buffer, watch, size, image);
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
  const PictureFormat format = FormatOf(bytes);
  if (format == PictureFormat::kGif) return StoredGif(bytes);
  QImage image;
  if (std::optional<TurnFailure> failure = ReadStored(bytes, format, image)) return Refused(std::move(*failure));
  if (AsIndexed(image)) return Taken(EightBitPicture(image));
  if (anyDepth) return Taken(TrueColourPicture(image));
  return Refused(Refusal(Kind::kNoPalette, Text(QT_TRANSLATE_NOOP("ruota",
                                                                  "the picture has no palette; a picture turned as "
                                                                  "stored is a palette picture (a GIF, or a PNG or "
                                                                  "BMP with a palette)"))));
}

}  // namespace

std::optional<TurnFailure> ReadShownImage(const QString& path, QImage& image, QSize& givenSize, int leastSide) {
  ShownFile about;
  return ReadShownImage(path, image, givenSize, ShownOptions{leastSide, {}}, about);
}

std::optional<TurnFailure> DecodeShownImage(const std::vector<uint8_t>& bytes, QImage& image, QSize& givenSize,
                                            int leastSide) {
  ShownFile about;
  return DecodeShownImage(bytes, image, givenSize, ShownOptions{leastSide, {}}, about);
}

std::optional<TurnFailure> ReadShownImage(const QString& path, QImage& image, QSize& givenSize,
                                          const ShownOptions& options, ShownFile& about) {
  std::vector<uint8_t> bytes;
  if (std::optional<TurnFailure> failure = ReadFileBytes(path, bytes)) return failure;
  return DecodeShownImage(bytes, image, givenSize, options, about);
}

std::optional<TurnFailure> DecodeShownImage(const std::vector<uint8_t>& bytes, QImage& image, QSize& givenSize,
                                            const ShownOptions& options, ShownFile& about) {
  about = ShownFile{};
  if (bytes.empty()) return Empty();
  const int readSide = std::max(kReadSide, options.leastSide);
  const PictureFormat format = FormatOf(bytes);
  switch (format) {
    case PictureFormat::kUnknown:
      return Refusal(Kind::kNotAPicture, UnknownFormatReason());
    case PictureFormat::kGif:
      about.frames = std::max(1, GifFrameCount(bytes));
      return DecodeShownGif(bytes, image, givenSize, readSide);
    case PictureFormat::kHeif: {
      bool upright = false;
      if (std::optional<TurnFailure> failure = DecodeHeif(bytes, image, &upright)) return failure;
      if (upright) about.notes.push_back(UprightNote());
      givenSize = image.size();
      return std::nullopt;
    }
    case PictureFormat::kSvg: {
      QSize own;
      if (std::optional<TurnFailure> failure = SvgSize(bytes, own)) return failure;
      givenSize = own;
      about.drawing = true;
      QSize at = options.drawnSize ? options.drawnSize(own)
                                   : own.scaled(kReadSide, kReadSide, Qt::KeepAspectRatio).boundedTo(own);
      at = at.boundedTo(QSize(kLargestDrawnSide, kLargestDrawnSide)).expandedTo(QSize(1, 1));
      return DrawSvg(bytes, at, image, about.notes);
    }
    default:
      break;
  }
  if (std::optional<TurnFailure> failure = DeclaresMoreThanItHolds(format, bytes)) return failure;

  const QByteArray name = QtReaderOf(format, bytes);
  const DamageWatch watch;
  std::vector<uint8_t> kept;
  WatchedBuffer buffer(ForQtReader(bytes, format, kept));
  QImageReader reader(&buffer);
  SetUp(reader, format, name);
  reader.setAutoTransform(true);
  // Asked before the size: Qt's icon reader no longer reads once its size
  // has been asked first.
  if (!reader.canRead()) return CannotRead(reader, watch, name);
  const QSize stored = reader.size();
  givenSize = stored;
  // Turned upright by Qt's reader where it reads the file's orientation
  // (a JPEG's EXIF, a TIFF's tag), or else here by the file's EXIF.
  const QImageIOHandler::Transformations turned = reader.transformation();
  const bool across = (turned & QImageIOHandler::TransformationRotate90) != 0;
  if (across) givenSize.transpose();
  const int orientation = turned == QImageIOHandler::TransformationNone ? ExifOrientation(bytes, format) : 1;
  if (orientation >= 5) givenSize.transpose();
  QSize declared = stored;
  const int oldLimit = QImageReader::allocationLimit();
  if (stored.isValid() && qint64{stored.width()} * stored.height() > kScaleOnReadPixels) {
    // Qt's PNG reader takes a size to scale to, and reads the whole picture
    // first all the same.
    const bool scaling = reader.supportsOption(QImageIOHandler::ScaledSize);
    if (!scaling || format == PictureFormat::kPng) {
      if (qint64{stored.width()} * stored.height() * 4 > qint64{kAllocationLimitMiB} << 20) {
        const Text tooLarge(QT_TRANSLATE_NOOP("ruota", "the picture is %1 pixels, too large to read"));
        return Refusal(Kind::kTooLarge, tooLarge.Arg(SizeText(givenSize)));
      }
      if (std::optional<TurnFailure> failure = TooLargeForItsFile(givenSize, bytes.size())) return failure;
      QImageReader::setAllocationLimit(kAllocationLimitMiB);
    }
    if (scaling) {
      declared = stored.scaled(readSide, readSide, Qt::KeepAspectRatio);
      reader.setScaledSize(declared);
    }
  }
  if (across) declared.transpose();
  std::optional<TurnFailure> failure = ReadUndamaged(reader, name, buffer, watch, declared, image);
  if (!failure && (format == PictureFormat::kWebp || format == PictureFormat::kTiff)) {
    // Counted by a reader of its own: Qt's TIFF reader, asked for its count
    // between its size and its picture, reads the picture from elsewhere.
    WatchedBuffer again(bytes);
    QImageReader counter(&again);
    SetUp(counter, format, name);
    about.frames = std::max(1, counter.imageCount());
    about.pages = format == PictureFormat::kTiff;
  }
  QImageReader::setAllocationLimit(oldLimit);
  if (failure) return failure;
  if (orientation != 1) image = Upright(image, orientation);
  if (turned != QImageIOHandler::TransformationNone || orientation != 1) about.notes.push_back(UprightNote());
  if (!givenSize.isValid()) givenSize = image.size();
  // An opaque picture's alpha bytes are all 0xFF already.
  if (image.format() == QImage::Format_RGB32) {
    image.reinterpretAsFormat(QImage::Format_ARGB32);
  } else {
    image = std::move(image).convertToFormat(QImage::Format_ARGB32);  // in place where it can be
  }
  return std::nullopt;
}

Text OutOfMemoryReason() { return Text(QT_TRANSLATE_NOOP("ruota", "not enough memory to load the picture")); }

PictureRead ReadStoredIndices(const QString& path) { return ReadAsStored(path, false); }

PictureRead ReadCanvas(const QString& path) { return ReadAsStored(path, true); }
