/*
 * Turns a HEIF or AVIF file held in memory into a QImage through libheif's C interface. The steps
 * run from cheap to costly: the side limit is set, the file's structure read, the primary image's
 * size checked, and only then are pixels decoded and converted. Each step can end the work with a
 * refusal, and the owning pointers then release whatever libheif objects exist by that point, in
 * reverse order of their making.
 */
#include "heif_read.h"

#include <libheif/heif.h>

#include <QImage>
#include <algorithm>
#include <memory>

#include "declared_size_check.h"

namespace {

using Kind = TurnFailure::Kind;

// The largest side libheif may read, of the primary image or of any tile
// or auxiliary image it decodes for it.
constexpr int kLargestSide = 16384;

// One deleter for four C types: the overload picks the release function that belongs to the
// pointer's type. A unique_ptr does not call it for null.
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

// libheif's words for `error`, first letter lower case.
TurnFailure Refused(const heif_error& error) {
  // Tested ahead of the main code, so that a limit reported under the memory allocation code is
  // still told as a picture too large.
  if (error.subcode == heif_suberror_Security_limit_exceeded) {
    const Text tooLarge(
        QT_TRANSLATE_NOOP("ruota", "the picture is more than %1 pixels on a side, too large to read as %2"));
    return Refusal(
        Kind::kTooLarge,
        tooLarge.Arg(QString::number(kLargestSide)).Arg(Text(QT_TRANSLATE_NOOP("ruota", "a HEIF or AVIF picture"))));
  }
  // The errors DecodeHeif makes up itself, with a null message, end here.
  if (error.code == heif_error_Memory_allocation_error) {
    return Refusal(Kind::kOutOfMemory, Text(QT_TRANSLATE_NOOP("ruota", "not enough memory to load the picture")));
  }
  QString words = QString::fromUtf8(error.message != nullptr ? error.message : "").trimmed();
  // Gives the text at least one character, which words[0] below needs: code 2 with subcode 100
  // reads "libheif error 2.100".
  if (words.isEmpty()) words = QStringLiteral("libheif error %1.%2").arg(error.code).arg(error.subcode);
  words[0] = words[0].toLower();
  return Damaged(Text::Verbatim(words));
}

}  // namespace

// `image` is assigned only after the decoded picture has passed its checks; an earlier refusal
// leaves it as it was.
std::optional<TurnFailure> DecodeHeif(std::span<const uint8_t> file, QImage& image) {
  const Owned<heif_context> context(heif_context_alloc());
  if (!context) return Refused({heif_error_Memory_allocation_error, heif_suberror_Unspecified, nullptr});
  heif_context_set_maximum_image_size_limit(context.get(), kLargestSide);
  // libheif keeps pointing into `file` instead of copying it, so the bytes must stay in place
  // until the context is gone, at the end of this function.
  heif_error error = heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr);
  if (error.code != heif_error_Ok) return Refused(error);
  heif_image_handle* primary = nullptr;
  error = heif_context_get_primary_image_handle(context.get(), &primary);
  if (error.code != heif_error_Ok) return Refused(error);
  const Owned<heif_image_handle> handle(primary);

  // The size as shown, after the file's rotation and crop.
  const int64_t width = heif_image_handle_get_width(handle.get());
  const int64_t height = heif_image_handle_get_height(handle.get());
  // A side of 0 would slip through the pixel count below, since its product is 0.
  if (width <= 0 || height <= 0) {
    return Refusal(Kind::kDamaged,
                   Text(QT_TRANSLATE_NOOP("ruota", "the picture has no pixels (its width or height is 0)")));
  }
  // Both sides are int64_t, so the product of two int values cannot overflow.
  if (width * height > kMaxUnboundedPixels) {
    const Text tooLarge(QT_TRANSLATE_NOOP("ruota", "the picture is %1 pixels, too large to read as %2"));
    return Refusal(Kind::kTooLarge, tooLarge.Arg(QStringLiteral("%1x%2").arg(width).arg(height))
                                        .Arg(Text(QT_TRANSLATE_NOOP("ruota", "a HEIF or AVIF picture"))));
  }

  // This one flag picks both the layout asked of libheif and the QImage format that reads it; the
  // two must agree on 4 bytes a pixel or 3.
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  const Owned<heif_decoding_options> options(heif_decoding_options_alloc());
  if (!options) return Refused({heif_error_Memory_allocation_error, heif_suberror_Unspecified, nullptr});
  options->convert_hdr_to_8bit = 1;
  // Invalid input then comes back as an error, not as a picture with warnings attached.
  options->strict_decoding = 1;
  // AV1 through libaom: libheif's plugin for dav1d leaks the picture it
  // was decoding when a damaged file fails it (libheif 1.15).
  const int head = static_cast<int>(std::min<size_t>(file.size(), 1024));
  // Only an answer of 1 means the brand was found; with any other, libheif chooses the decoder
  // itself.
  if (heif_has_compatible_brand(file.data(), head, "avif") == 1 ||
      heif_has_compatible_brand(file.data(), head, "avis") == 1) {
    options->decoder_id = "aom";
  }
  heif_image* decoded = nullptr;
  error = heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
  if (error.code != heif_error_Ok) return Refused(error);
  const Owned<heif_image> picture(decoded);
  int stride = 0;
  const uint8_t* rows = heif_image_get_plane_readonly(picture.get(), heif_channel_interleaved, &stride);
  const int shownWidth = heif_image_get_width(picture.get(), heif_channel_interleaved);
  const int shownHeight = heif_image_get_height(picture.get(), heif_channel_interleaved);
  // The QImage below trusts these numbers when it walks the rows, so a missing plane, another size
  // or samples wider than 8 bits must stop here.
  if (rows == nullptr || shownWidth != width || shownHeight != height ||
      heif_image_get_bits_per_pixel_range(picture.get(), heif_channel_interleaved) != 8) {
    return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "its reader returned no pixels")));
  }
  // Libheif's rows, seen in place, converted once.
  const QImage::Format format = alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
  // The inner QImage only borrows the rows, with libheif's stride because they may be padded.
  // Converting to a different format allocates new memory, so the result outlives `picture`;
  // without alpha, its pixels come out opaque.
  image = QImage(rows, shownWidth, shownHeight, stride, format).convertToFormat(QImage::Format_ARGB32);
  // The conversion yields a null image when its memory cannot be had.
  if (image.isNull()) return Refused({heif_error_Memory_allocation_error, heif_suberror_Unspecified, nullptr});
  return std::nullopt;
}
