/*
 * Puts the reason a WebP could not be written into a sentence for the user. The failure picks the
 * sentence; encodingError is read only when a frame could not be encoded, and muxError only when
 * assembling failed, so a caller can pass all three without checking which applies.
 */
#include "webp_failure.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include "turn_failure.h"

namespace {

// libwebp's reason a frame could not be encoded (WebPEncodingError).
Text EncodingReason(int code) {
  switch (code) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      return NotEnoughMemory();
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return Text(QT_TRANSLATE_NOOP("ruota", "its size is more than WebP holds"));
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
      return Text(QT_TRANSLATE_NOOP("ruota", "its first partition is larger than WebP's 512 KiB"));
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
      return Text(QT_TRANSLATE_NOOP("ruota", "a partition is larger than WebP's 16 MiB"));
    case VP8_ENC_ERROR_FILE_TOO_BIG:
      return Text(QT_TRANSLATE_NOOP("ruota", "it is larger than WebP's 4 GiB"));
    default:
      // Other codes keep their number: VP8_ENC_ERROR_INVALID_CONFIGURATION, which is 4, gives
      // "libwebp error 4".
      return Text(QT_TRANSLATE_NOOP("ruota", "libwebp error %1")).Arg(code);
  }
}

}  // namespace

Text WebpFailureText(WebpWriteFailure failure, int encodingError, int muxError) {
  switch (failure) {
    // The caller may stop without the writer having recorded a failure, so kNone needs a sentence
    // too.
    case WebpWriteFailure::kNone:
    case WebpWriteFailure::kSinkRefused:
      return Text(QT_TRANSLATE_NOOP("ruota", "the file could not be written"));
    case WebpWriteFailure::kInUse:
      return Text(QT_TRANSLATE_NOOP("ruota", "the encoder is already in use"));
    case WebpWriteFailure::kCanvasSize:
      return Text(QT_TRANSLATE_NOOP("ruota", "a WebP picture is 1 to 16383 pixels wide and high"));
    case WebpWriteFailure::kOptions:
      return Text(QT_TRANSLATE_NOOP("ruota", "a WebP's quality is 0 to 100 and its delay 0 to 65535 centiseconds"));
    case WebpWriteFailure::kNotAFrame:
      return Text(QT_TRANSLATE_NOOP("ruota", "a frame is not a picture of 8 or 32 bits of the animation's size"));
    case WebpWriteFailure::kTooLong:
      return Text(QT_TRANSLATE_NOOP("ruota", "the frames last longer than a WebP animation can (about 24 days)"));
    case WebpWriteFailure::kFrame:
      // The encoder's reason fills %1, as in "a frame could not be encoded: its size is more than
      // WebP holds".
      return Text(QT_TRANSLATE_NOOP("ruota", "a frame could not be encoded: %1")).Arg(EncodingReason(encodingError));
    case WebpWriteFailure::kNoFrames:
      return Text(QT_TRANSLATE_NOOP("ruota", "an animation of no frames"));
    case WebpWriteFailure::kAssemble:
      // The writer also reports this code when it cannot create the muxer at all.
      if (muxError == WEBP_MUX_MEMORY_ERROR) {
        return Text(QT_TRANSLATE_NOOP("ruota", "the frames could not be put together: %1")).Arg(NotEnoughMemory());
      }
      return Text(QT_TRANSLATE_NOOP("ruota", "the frames could not be put together (libwebp error %1)")).Arg(muxError);
  }
  // The switch has no default, so a value outside the enumerators ends here instead of running off
  // the function's end.
  return Text(QT_TRANSLATE_NOOP("ruota", "the file could not be written"));
}
