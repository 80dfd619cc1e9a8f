// The conversion of a photo for the turn, its source in premultiplied 32
// bits and the histogram and palette of its GIF frames included, on the
// thread that calls it (run it under taskset for one core): a photo of
// 1024 x 768 at its own size, and a 2560 x 1600 one scaled smoothly to the
// default size first.
//
//   ruota_conversion_bench [--benchmark_...] [PHOTO...]
//
// Without PHOTO, the photos among the Plasma wallpapers that are there.

#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>

#include "picture_conversion.h"

namespace {

// The photo cut to 1024 x 768 about its centre, after scaling it to cover that.
QImage At1024x768(const QImage& photo) {
  const QImage covering = photo.scaled(1024, 768, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  return covering.copy((covering.width() - 1024) / 2, (covering.height() - 768) / 2, 1024, 768)
      .convertToFormat(QImage::Format_ARGB32);
}

void Convert(benchmark::State& state, const QImage& image) {
  for (auto _ : state) {
    ConvertedPicture converted = ConvertForTurn(image, nullptr, {});
    benchmark::DoNotOptimize(converted.source->Bits());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::string> photos(argv + 1, argv + argc);
  if (photos.empty()) {
    for (const char* name : {"Autumn", "BytheWater", "ColorfulCups", "DarkestHour", "EveningGlow", "FallenLeaf", "Kite",
                             "Path", "summer_1am"}) {
      const std::string path = std::string("/usr/share/wallpapers/") + name + "/contents/images/2560x1600.jpg";
      if (QFileInfo::exists(QString::fromStdString(path))) photos.push_back(path);
    }
  }
  // Qt's smooth scaling may hand bands to its pool: kept on this thread.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  for (const std::string& path : photos) {
    const QImage photo = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32);
    if (photo.isNull()) {
      std::fprintf(stderr, "ruota_conversion_bench: cannot read %s\n", path.c_str());
      return 1;
    }
    // A wallpaper by its folder's name (<name>/contents/images/<file>), any other photo by its own.
    const QFileInfo file(QString::fromStdString(path));
    const QString folder = file.absolutePath().section('/', -3, -3);
    const std::string name =
        (file.absolutePath().endsWith("/contents/images") ? folder : file.baseName()).toStdString();
    const QImage small = At1024x768(photo);
    benchmark::RegisterBenchmark((name + "/1024x768").c_str(), Convert, small)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        (name + "/" + std::to_string(photo.width()) + "x" + std::to_string(photo.height()) + "_to_1024").c_str(),
        Convert, photo)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
