#include "heif_read.h"

#include <libheif/heif.h>

#include <QImage>
#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "declared_size_check.h"
#include "exif_orientation.h"
#include "picture_format.h"
#include "stderr_capture.h"

namespace {

using Kind = TurnFailure::Kind;

// The largest side libheif may read, of the primary image or of any tile
// or auxiliary image it decodes for it.
constexpr int kLargestSide = 16384;

struct Free {
  void operator()(heif_context* context) const { heif_context_free(context); }
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
  void operator()(heif_image* image) const { heif_image_release(image); }
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
template <typename T>
using Owned = std::unique_ptr<T, Free>;

TurnFailure Damaged(const Text& what) {
  return Refusal(Kind::kDamaged, Text(QT_TRANSLATE_NOOP("ruota", "damaged picture data (%1)")).Arg(what));
}

// libheif's words for `error`, first letter lower case, and after them
// what its decoder printed, `printed`, where it printed anything.
TurnFailure Refused(const heif_error& error, const QString& printed = {}) {
  QString words = QString::fromUtf8(error.message != nullptr ? error.message : "").trimmed();
  if (words.isEmpty()) words = QStringLiteral("libheif error %1.%2").arg(error.code).arg(error.subcode);
  words[0] = words[0].toLower();
  if (!printed.isEmpty()) words += QStringLiteral(": ") + printed;
  const Text format(QT_TRANSLATE_NOOP("ruota", "a HEIF or AVIF picture"));
  if (error.subcode == heif_suberror_Security_limit_exceeded) {
    // The limit on a side set here; libheif's own others (tiles, decode
    // operations, pixels of derived images) in its words.
    if (words.contains(QStringLiteral("maximum image size"))) {
      const Text tooLarge(
          QT_TRANSLATE_NOOP("ruota", "the picture is more than %1 pixels on a side, too large to read as %2"));
      return Refusal(Kind::kTooLarge, tooLarge.Arg(QString::number(kLargestSide)).Arg(format));
    }
    return Refusal(
        Kind::kTooLarge,
        Text(QT_TRANSLATE_NOOP("ruota", "the picture is too large to read as %1 (%2)")).Arg(format).Arg(words));
  }
  if (error.code == heif_error_Memory_allocation_error) {
    return Refusal(Kind::kOutOfMemory, Text(QT_TRANSLATE_NOOP("ruota", "not enough memory to load the picture")));
  }
  return Damaged(Text::Verbatim(words));
}

// The meta box of the file, where its items' properties are; empty where none.
std::string_view MetaBox(std::span<const uint8_t> file) {
  for (size_t at = 0; file.size() - at >= 8;) {
    const uint64_t box =
        uint64_t{file[at]} << 24 | uint64_t{file[at + 1]} << 16 | uint64_t{file[at + 2]} << 8 | file[at + 3];
    if (box < 8 || box > file.size() - at) break;
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()) + at, box);
    if (bytes.substr(4, 4) == "meta") return bytes;
    at += box;
  }
  return {};
}

// Whether the file's pictures are AV1's: an AVIF brand, major or
// compatible, or an AV1 configuration among the properties of its meta box
// (a file of AV1 pictures may name no AVIF brand at all).
bool IsAv1(std::span<const uint8_t> file) {
  return HasBrand(file, "avif") || HasBrand(file, "avis") || MetaBox(file).find("av1C") != std::string_view::npos;
}

// The EXIF orientation of the primary image's Exif item, for a file whose
// meta box has no rotation or mirror: each item begins with the offset of
// its TIFF header, 4 bytes.
int HeifOrientation(std::span<const uint8_t> file, heif_image_handle* handle) {
  const std::string_view meta = MetaBox(file);
  if (meta.find("irot") != std::string_view::npos || meta.find("imir") != std::string_view::npos) return 1;
  heif_item_id id = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1) return 1;
  const size_t size = heif_image_handle_get_metadata_size(handle, id);
  if (size < 4 || size > (size_t{1} << 20)) return 1;
  std::vector<uint8_t> exif(size);
  if (heif_image_handle_get_metadata(handle, id, exif.data()).code != heif_error_Ok) return 1;
  const uint64_t offset = uint64_t{exif[0]} << 24 | uint64_t{exif[1]} << 16 | uint64_t{exif[2]} << 8 | exif[3];
  if (offset > size - 4) return 1;
  return OrientationInExif(std::span<const uint8_t>(exif).subspan(4 + offset));
}

}  // namespace

std::optional<TurnFailure> DecodeHeif(std::span<const uint8_t> file, QImage& image, bool* upright) {
  const Owned<heif_context> context(heif_context_alloc());
  if (!context) return Refused({heif_error_Memory_allocation_error, heif_suberror_Unspecified, nullptr});
  heif_context_set_maximum_image_size_limit(context.get(), kLargestSide);
  heif_error error = heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr);
  if (error.code != heif_error_Ok) return Refused(error);
  heif_image_handle* primary = nullptr;
  error = heif_context_get_primary_image_handle(context.get(), &primary);
  if (error.code != heif_error_Ok) return Refused(error);
  const Owned<heif_image_handle> handle(primary);

  // The size as shown, after the file's rotation and crop.
  const int64_t width = heif_image_handle_get_width(handle.get());
  const int64_t height = heif_image_handle_get_height(handle.get());
  if (width <= 0 || height <= 0) {
    return Refusal(Kind::kDamaged,
                   Text(QT_TRANSLATE_NOOP("ruota", "the picture has no pixels (its width or height is 0)")));
  }
  if (width * height > kMaxUnboundedPixels) {
    const Text tooLarge(QT_TRANSLATE_NOOP("ruota", "the picture is %1 pixels, too large to read as %2"));
    return Refusal(Kind::kTooLarge, tooLarge.Arg(QStringLiteral("%1x%2").arg(width).arg(height))
                                        .Arg(Text(QT_TRANSLATE_NOOP("ruota", "a HEIF or AVIF picture"))));
  }

  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  const Owned<heif_decoding_options> options(heif_decoding_options_alloc());
  if (!options) return Refused({heif_error_Memory_allocation_error, heif_suberror_Unspecified, nullptr});
  options->convert_hdr_to_8bit = 1;
  options->strict_decoding = 1;
  // AV1 through libaom: libheif's plugin for dav1d leaks the picture it
  // was decoding when a damaged file fails it (libheif 1.15).
  if (IsAv1(file)) options->decoder_id = "aom";
  heif_image* decoded = nullptr;
  {
    // The decoders print what they meet themselves.
    const StderrCapture printed;
    error = heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    if (error.code != heif_error_Ok) return Refused(error, printed.Words());
  }
  const Owned<heif_image> picture(decoded);
  int stride = 0;
  const uint8_t* rows = heif_image_get_plane_readonly(picture.get(), heif_channel_interleaved, &stride);
  const int shownWidth = heif_image_get_width(picture.get(), heif_channel_interleaved);
  const int shownHeight = heif_image_get_height(picture.get(), heif_channel_interleaved);
  if (rows == nullptr || shownWidth != width || shownHeight != height ||
      heif_image_get_bits_per_pixel_range(picture.get(), heif_channel_interleaved) != 8) {
    return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "its reader returned no pixels")));
  }
  // Libheif's rows, seen in place, converted once.
  const QImage::Format format = alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
  image = QImage(rows, shownWidth, shownHeight, stride, format).convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return Refused({heif_error_Memory_allocation_error, heif_suberror_Unspecified, nullptr});
  if (upright != nullptr) {
    const int orientation = HeifOrientation(file, handle.get());
    *upright = orientation != 1;
    if (*upright) image = Upright(image, orientation);
  }
  return std::nullopt;
}
