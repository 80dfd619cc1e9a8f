// The WebP writer's time and memory for a spin of a photo, frame by frame
// as the export hands them over, beside libwebp's own animation encoder
// (WebPAnimEncoder, one frame at a time) given the same frames: each frame
// the photo turned by Qt's smooth drawImage about the middle of a square
// transparent canvas of SIDE pixels that holds it at every angle, and
// written as it is drawn.
//   ruota_webp_peak PHOTO SIDE FRAMES MODE [QUALITY] [THREADS]
// MODE "draw" only draws, for the memory and time that are not the
// writer's; "lossy" writes the true-colour frames at QUALITY (90);
// "lossless" the frames posterised to 30 colours on a transparent index 0,
// as pictures of few colours are written; "anim-lossy" and "anim-lossless"
// the same through WebPAnimEncoder, with the writer's settings. Prints the
// time, the file's size, and the process's peak resident memory (the
// drawing's included). bench/webp_writer.sh runs them side by side.
#include <sys/resource.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "picture.h"
#include "webp_animation_writer.h"

namespace {

long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s PHOTO SIDE FRAMES draw|lossy|lossless [QUALITY] [THREADS]\n", argv[0]);
    return 2;
  }
  const int side = std::atoi(argv[2]);
  const int frames = std::atoi(argv[3]);
  const std::string mode = argv[4];
  QImage photo(QString::fromLocal8Bit(argv[1]));
  if (photo.isNull() || side < 2 || frames < 1) return 2;
  const double scale = side / std::hypot(photo.width(), photo.height());
  photo = photo
              .scaled(static_cast<int>(photo.width() * scale), static_cast<int>(photo.height() * scale),
                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_ARGB32_Premultiplied);

  const bool anim = mode.rfind("anim-", 0) == 0;
  const bool lossless = mode == "lossless" || mode == "anim-lossless";
  const bool ours = mode == "lossy" || mode == "lossless";
  WebpAnimationOptions options;
  options.lossless = lossless;
  options.transparentIndex = 0;
  if (argc > 5) options.quality = std::atoi(argv[5]);
  if (argc > 6) options.threads = std::atoi(argv[6]);
  size_t bytes = 0;
  WebpAnimationWriter writer;
  if (ours && !writer.Begin(
                  [&bytes](const uint8_t*, size_t size) {
                    bytes += size;
                    return true;
                  },
                  side, side, options)) {
    return 1;
  }
  // The peer: the writer's settings (webp_animation_writer.cpp), the frames
  // straight ARGB as the writer hands them to libwebp.
  WebPAnimEncoderOptions animation;
  WebPAnimEncoderOptionsInit(&animation);
  animation.anim_params.loop_count = 0;
  animation.anim_params.bgcolor = 0;
  WebPAnimEncoder* encoder = anim ? WebPAnimEncoderNew(side, side, &animation) : nullptr;
  WebPConfig config;
  WebPConfigInit(&config);
  if (lossless) {
    WebPConfigLosslessPreset(&config, 6);
  } else {
    config.quality = static_cast<float>(options.quality);
  }
  config.thread_level = 1;
  std::vector<uint32_t> straight(static_cast<size_t>(side) * static_cast<size_t>(side));
  const std::unique_ptr<Picture> canvas = Picture::Create(side, side, lossless ? 8 : 32);
  for (int n = 0; n < 256; ++n) {
    canvas->Colors()[static_cast<size_t>(n)] = 0xFF000000u | static_cast<uint32_t>(n * 0x2F1B37) % 0xFFFFFF;
  }
  QImage turned(side, side, QImage::Format_ARGB32_Premultiplied);
  const long before = PeakMegabytes();
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < frames; ++frame) {
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    painter.translate(side / 2.0, side / 2.0);
    painter.rotate(frame * 360.0 / frames);
    painter.drawImage(QPointF(-photo.width() / 2.0, -photo.height() / 2.0), photo);
    painter.end();
    for (int y = 0; y < side; ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(turned.constScanLine(y));
      if (!lossless) {
        std::memcpy(canvas->Row(y), in, static_cast<size_t>(side) * 4);
        continue;
      }
      uint8_t* out = canvas->Row(y);
      for (int x = 0; x < side; ++x) {
        const QRgb c = in[x];
        out[x] = qAlpha(c) < 128
                     ? 0
                     : static_cast<uint8_t>(1 + (qRed(c) / 64 * 16 + qGreen(c) / 64 * 4 + qBlue(c) / 64) % 30);
      }
    }
    if (ours && !writer.AddFrame(*canvas)) return 1;
    if (anim) {
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
          uint32_t& pixel = straight[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)];
          if (lossless) {
            const uint8_t index = canvas->Row(y)[x];
            pixel = index == 0 ? 0 : canvas->Colors()[index];
          } else {
            const QRgb c = reinterpret_cast<const QRgb*>(canvas->Row(y))[x];
            pixel = qAlpha(c) == 0 ? 0 : qUnpremultiply(c);
          }
        }
      }
      WebPPicture picture;
      WebPPictureInit(&picture);
      picture.use_argb = 1;
      picture.width = side;
      picture.height = side;
      picture.argb = straight.data();
      picture.argb_stride = side;
      if (WebPAnimEncoderAdd(encoder, &picture, frame * 20, &config) == 0) return 1;
    }
  }
  if (ours && !writer.Finish()) return 1;
  if (anim) {
    WebPData file;
    WebPDataInit(&file);
    if (WebPAnimEncoderAdd(encoder, nullptr, frames * 20, nullptr) == 0 ||
        WebPAnimEncoderAssemble(encoder, &file) == 0) {
      return 1;
    }
    bytes = file.size;
    WebPDataClear(&file);
    WebPAnimEncoderDelete(encoder);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%s %d x %d, %d frames: %.2f s, %zu bytes, peak %ld MB (%ld MB before the frames)\n", mode.c_str(), side,
              side, frames, took.count(), bytes, PeakMegabytes(), before);
  return 0;
}
