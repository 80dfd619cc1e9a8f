#include "picture_box.h"

#include <QList>
#include <QPainter>

namespace {

// A QImage over the picture's pixels, no copy. Rows lie top-down with the
// picture's stride in both. Depths without a matching QImage format (and a
// picture without pixel memory) give a null image: the box then shows its
// background.
QImage ImageOver(Picture& picture) {
  uint8_t* bits = picture.Bits();
  if (bits == nullptr) return {};
  QImage::Format format = QImage::Format_Invalid;
  int colours = 0;
  switch (picture.BitsPerPixel()) {
    case 1: format = QImage::Format_Mono; colours = 2; break;
    case 8: format = QImage::Format_Indexed8; colours = 256; break;
    case 24: format = QImage::Format_BGR888; break;  // bytes blue, green, red, as a bitmap stores them
    case 32: format = QImage::Format_RGB32; break;
    default: return {};
  }
  QImage image(bits, picture.Width(), picture.Height(), picture.Stride(), format);
  if (colours > 0) {
    const Picture::Palette& palette = picture.Colors();
    image.setColorTable(QList<QRgb>(palette.begin(), palette.begin() + colours));
  }
  return image;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(kFrameWidth);
}

PictureBox::~PictureBox() = default;

void PictureBox::SetPicture(std::unique_ptr<Picture> picture) {
  // The image goes first: it must never outlive the memory it lies over.
  image_ = QImage();
  picture_ = std::move(picture);
  if (picture_ != nullptr) {
    image_ = ImageOver(*picture_);
    resize(picture_->Width() + 2 * frameWidth(), picture_->Height() + 2 * frameWidth());
  }
  update();
}

uint32_t PictureBox::PictureHandle() const { return picture_ != nullptr ? picture_->Handle() : 0; }

float PictureBox::InnerWidth() const { return static_cast<float>(contentsRect().width()); }
float PictureBox::InnerHeight() const { return static_cast<float>(contentsRect().height()); }

void PictureBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setClipRect(contentsRect());
  painter.drawImage(contentsRect().topLeft(), image_);
}
