/*
 * Decodes a WebP file with libwebp and copies out each composed canvas. The features are read
 * first, then the decoder yields frames until none is left, each pixel passing through
 * Premultiplied. A failure on the way returns early with ok still false, though fields and frames
 * filled before it stay.
 */
#include "decoded_webp.h"

#include <webp/demux.h>

#include <memory>

namespace {

struct DecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

}  // namespace

uint32_t Premultiplied(uint32_t straight) {
  const uint32_t alpha = straight >> 24;
  uint32_t pixel = alpha << 24;
  // Adding 127 before the division rounds to nearest: at alpha 127 a colour of 1 gives 254 / 255 =
  // 0, at alpha 128 it gives 255 / 255 = 1.
  for (int shift = 0; shift < 24; shift += 8) pixel |= (((straight >> shift) & 0xFF) * alpha + 127) / 255 << shift;
  return pixel;
}

DecodedWebp DecodeWebp(const std::vector<uint8_t>& bytes) {
  DecodedWebp decoded;
  WebPData data{bytes.data(), bytes.size()};
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return decoded;
  decoded.animated = features.has_animation != 0;
  WebPAnimDecoderOptions options;
  if (WebPAnimDecoderOptionsInit(&options) == 0) return decoded;
  // Straight BGRA bytes: 0xAARRGGBB words on a little-endian machine,
  // premultiplied here with the rounding the writer's test expects.
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  const std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
  if (decoder == nullptr) return decoded;
  WebPAnimInfo info;
  if (WebPAnimDecoderGetInfo(decoder.get(), &info) == 0) return decoded;
  decoded.width = static_cast<int>(info.canvas_width);
  decoded.height = static_cast<int>(info.canvas_height);
  decoded.loopCount = static_cast<int>(info.loop_count);
  const size_t pixels = static_cast<size_t>(info.canvas_width) * info.canvas_height;
  while (WebPAnimDecoderHasMoreFrames(decoder.get()) != 0) {
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    // The canvas belongs to the decoder and is drawn over by the next call, so its pixels are
    // copied.
    if (WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0) return decoded;
    std::vector<uint32_t> frame(pixels);
    for (size_t n = 0; n < pixels; ++n) {
      const uint8_t* bgra = canvas + 4 * n;
      frame[n] = Premultiplied(uint32_t{bgra[3]} << 24 | uint32_t{bgra[2]} << 16 | uint32_t{bgra[1]} << 8 | bgra[0]);
    }
    decoded.frames.push_back(std::move(frame));
    decoded.endsMs.push_back(timestamp);
  }
  decoded.ok = decoded.frames.size() == info.frame_count;
  return decoded;
}
