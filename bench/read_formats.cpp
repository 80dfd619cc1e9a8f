// The time to read a picture file as the turn reads it (DecodeShownImage:
// the format told, the declared sizes checked, decoded to 32-bit ARGB),
// best of `runs`, in-process so that Qt's start-up is not counted:
//   ruota_read_formats FILE [runs]
// bench/read_formats.sh runs it beside heif-convert and dwebp.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "picture_read.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [runs]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  const QByteArray read = file.readAll();
  const std::vector<uint8_t> bytes(read.begin(), read.end());
  double best = 1e9;
  QSize size;
  for (int n = 0; n < runs; ++n) {
    QImage image;
    QSize given;
    const auto start = std::chrono::steady_clock::now();
    const std::optional<TurnFailure> failure = DecodeShownImage(bytes, image, given, 1 << 20);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (failure) {
      std::fprintf(stderr, "%s: %s\n", argv[1], failure->reason.English().toLocal8Bit().constData());
      return 1;
    }
    size = image.size();
    best = std::min(best, took.count());
  }
  std::printf("%dx%d %.1f ms\n", size.width(), size.height(), best * 1000);
  return 0;
}
