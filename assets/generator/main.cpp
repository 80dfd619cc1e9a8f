// Makes the shipped pictures and the icon from code, or shows what the
// window will make of the pictures:
//   ruota_make_assets ASSETS_DIR
//       writes rotate2.gif, rotate1.Gif, the window icon (ruota-32.gif,
//       ruota-16.gif, which the program reads with its own GIF loader, and
//       the same as ruota-32.png, ruota-16.png for the desktop's icon theme)
//       and the launcher icon (ruota-48.png up to ruota-256.png, ruota.svg)
//   ruota_make_assets --preview ASSETS_DIR OUT.png [ANGLE...]
//       draws the frames for the given angle indices (default 1 32 64 128 192)

#include <QImage>
#include <QList>
#include <cstdio>
#include <string>
#include <vector>

#include "gif_writer.h"
#include "icon.h"
#include "palette.h"
#include "pictures.h"
#include "preview.h"
#include "wheel_paint.h"
#include "wheel_shapes.h"

namespace {

bool WriteGif(const std::string& path, const IndexedPicture& picture) {
  return WriteGifFile(path, SimpleGif(picture.width, picture.height, picture.indices, ArtPalette()));
}

bool WriteIconPng(const std::string& path, const IconImage& icon) {
  QImage image(icon.size, icon.size, QImage::Format_Indexed8);
  const std::vector<uint32_t> palette = IconPalette();
  image.setColorTable(QList<QRgb>(palette.begin(), palette.end()));
  for (int y = 0; y < icon.size; ++y) {
    for (int x = 0; x < icon.size; ++x) image.setPixel(x, y, icon.indices[static_cast<size_t>(y * icon.size + x)]);
  }
  return image.save(QString::fromStdString(path), "PNG");
}

// The window icon as a GIF, index 0 transparent, for the program itself:
// its loader reads a GIF without the image plugins a PNG would make Qt look
// for at start-up.
bool WriteIconGif(const std::string& path, const IconImage& icon) {
  std::vector<uint32_t> colours;
  for (const uint32_t argb : IconPalette()) colours.push_back(argb & 0xFFFFFFu);
  GifLayout layout = SimpleGif(icon.size, icon.size, icon.indices, colours);
  layout.frames[0].transparentIndex = 0;
  return WriteGifFile(path, layout);
}

// The launcher icon's sizes above the window icon's 32 and 16 px.
constexpr int kLauncherSizes[] = {48, 64, 128, 256};

bool WriteLauncherIcons(const std::string& dir) {
  for (const int size : kLauncherSizes) {
    if (!PaintWheel(size).save(QString::fromStdString(dir + "/ruota-" + std::to_string(size) + ".png"), "PNG")) {
      return false;
    }
  }
  const std::string svg = WheelSvg();
  return WriteBytes(dir + "/ruota.svg", std::vector<uint8_t>(svg.begin(), svg.end()));
}

int MakeAll(const std::string& dir) {
  const IconImage large = DrawIcon(32);
  const IconImage small = DrawIcon(16);
  const bool ok = WriteGif(dir + "/rotate2.gif", MakeCanvas()) && WriteGif(dir + "/rotate1.Gif", MakeSource()) &&
                  WriteIconGif(dir + "/ruota-32.gif", large) && WriteIconGif(dir + "/ruota-16.gif", small) &&
                  WriteIconPng(dir + "/ruota-32.png", large) && WriteIconPng(dir + "/ruota-16.png", small) &&
                  WriteLauncherIcons(dir);
  if (!ok) {
    std::fprintf(stderr, "cannot write the pictures into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] != "--preview") return MakeAll(args[0]);
  if (args.size() >= 3 && args[0] == "--preview") {
    std::vector<int> angles;
    for (size_t k = 3; k < args.size(); ++k) angles.push_back(std::stoi(args[k]));
    if (angles.empty()) angles = {1, 32, 64, 128, 192};
    const std::string error = WritePreview(args[1], args[2], angles);
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: %s ASSETS_DIR | --preview ASSETS_DIR OUT.png [ANGLE...]\n", argv[0]);
  return 2;
}
