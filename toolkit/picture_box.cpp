#include "picture_box.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QList>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include "focus_frame.h"

namespace {

// Whole units of the window that `pixels` picture pixels take in blocks of
// `block` device pixels at `ratio` device pixels a unit, rounded up.
int UnitsFor(int pixels, int block, double ratio) { return static_cast<int>(std::ceil(pixels * block / ratio - 1e-9)); }

QSize SizeForBlock(QSize picture, int block, double ratio, QSize room) {
  const QSize blocks(UnitsFor(picture.width(), block, ratio), UnitsFor(picture.height(), block, ratio));
  return blocks.expandedTo(room) + QSize(2 * PictureBox::kFrameWidth, 2 * PictureBox::kFrameWidth);
}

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
    case 1:
      format = QImage::Format_Mono;
      colours = 2;
      break;
    case 8:
      format = QImage::Format_Indexed8;
      colours = 256;
      break;
    case 24:
      format = QImage::Format_BGR888;
      break;  // bytes blue, green, red, as a bitmap stores them
    case 32:
      format = QImage::Format_ARGB32_Premultiplied;
      break;  // as it is, transparent where alpha is 0
    default:
      return {};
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
  shown_ = QImage();
  picture_ = std::move(picture);
  if (picture_ != nullptr) {
    image_ = ImageOver(*picture_);
    resize(FittedSize());
  }
  update();
}

void PictureBox::ShowIn(QSize room) {
  room_ = room;
  if (picture_ != nullptr) resize(FittedSize());
  update();
}

void PictureBox::ShowDevicePixels(double perPixel) {
  devicePixels_ = std::max(0.0, perPixel);
  if (picture_ != nullptr) resize(FittedSize());
  update();
}

void PictureBox::SetUnderColour(QColor colour) {
  under_ = colour;
  update();
}

QSize PictureBox::FittedSize() const {
  return SizeForBlock(QSize(picture_->Width(), picture_->Height()), Block(), devicePixelRatioF(), room_);
}

int PictureBox::BlockSize(double devicePixelRatio) {
  return std::max(1, static_cast<int>(std::floor(devicePixelRatio + 0.5 + 1e-9)));
}

int PictureBox::BlockFor(QSize picture, double devicePixelRatio, QSize room) {
  const int block = BlockSize(devicePixelRatio);
  if (room.isEmpty() || picture.isEmpty()) return block;
  // The room's device pixels that a block may fill, a whole number of them.
  const auto fitting = [devicePixelRatio](int units, int pixels) {
    return static_cast<int>(std::floor(units * devicePixelRatio / pixels + 1e-9));
  };
  return std::max(block, std::min(fitting(room.width(), picture.width()), fitting(room.height(), picture.height())));
}

int PictureBox::Block() const {
  if (picture_ == nullptr || devicePixels_ > 0) return 1;
  return BlockFor(QSize(picture_->Width(), picture_->Height()), devicePixelRatioF(), room_);
}

QSize PictureBox::SizeFor(QSize picture, double devicePixelRatio, QSize room) {
  return SizeForBlock(picture, BlockFor(picture, devicePixelRatio, room), devicePixelRatio, room);
}

QSize PictureBox::UnscaledSize() const {
  if (picture_ == nullptr) return size();
  QSize picture(picture_->Width(), picture_->Height());
  if (devicePixels_ > 0) picture = (QSizeF(picture) / devicePixels_).toSize();
  return picture.expandedTo(room_) + QSize(2 * frameWidth(), 2 * frameWidth());
}

uint32_t PictureBox::PictureHandle() const { return picture_ != nullptr ? picture_->Handle() : 0; }

QSize PictureBox::InnerSize() const {
  if (picture_ != nullptr) return QSize(picture_->Width(), picture_->Height());
  // An empty box: as many of its pixels as its inner area holds blocks.
  const double ratio = devicePixelRatioF();
  const double perUnit = ratio / BlockSize(ratio);
  const QSize units = contentsRect().size();
  return QSize(static_cast<int>(std::floor(units.width() * perUnit + 1e-9)),
               static_cast<int>(std::floor(units.height() * perUnit + 1e-9)));
}

float PictureBox::InnerWidth() const { return static_cast<float>(InnerSize().width()); }
float PictureBox::InnerHeight() const { return static_cast<float>(InnerSize().height()); }

void PictureBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect inner = contentsRect();
  // The focus mark fills the frame, and only the frame: the canvas is
  // painted over whatever lies inside it.
  DrawFocusBand(painter, *this, QRegion(rect()).subtracted(QRegion(inner)));
  if (image_.isNull()) return;

  // The picture in blocks of whole device pixels from the device pixel
  // nearest the inner area's corner, or, in a room larger than it, as many
  // whole device pixels in from there as centre it, rounded down. Left to
  // the painter's own scaling, a fractional ratio would make neighbouring
  // pixels one and two device pixels wide in turn.
  painter.setClipRect(inner);
  const QTransform toDevice = painter.deviceTransform();
  const QPointF corner = toDevice.map(QPointF(inner.topLeft()));
  const int block = Block();
  QPointF origin(std::round(corner.x()), std::round(corner.y()));
  if (!room_.isEmpty()) {
    const double ratio = devicePixelRatioF();
    const auto inset = [ratio, block](int units, int pixels) {
      return std::floor(std::max(0.0, units * ratio - pixels * block) / 2.0);
    };
    origin += QPointF(inset(inner.width(), image_.width()), inset(inner.height(), image_.height()));
  }
  painter.setWorldTransform(QTransform::fromScale(block, block) * QTransform::fromTranslate(origin.x(), origin.y()) *
                            toDevice.inverted());
  if (image_.format() == QImage::Format_Indexed8) {
    ShowIndices();
    painter.drawImage(QPointF(0, 0), shown_);
  } else {
    if (under_.isValid()) painter.fillRect(image_.rect(), under_);
    painter.drawImage(QPointF(0, 0), image_);
  }
}

void PictureBox::ShowIndices() {
  // The palette premultiplied, as Qt's painter takes it; opaque, it needs
  // no alpha at all, and the painter copies its rows as they are.
  const Picture::Palette& palette = picture_->Colors();
  std::array<QRgb, 256> colours{};
  bool opaque = true;
  for (size_t n = 0; n < colours.size(); ++n) {
    colours[n] = qPremultiply(palette[n]);
    opaque = opaque && qAlpha(palette[n]) == 255;
  }
  const QImage::Format format = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
  const QSize size(picture_->Width(), picture_->Height());
  if (shown_.size() != size || shown_.format() != format) shown_ = QImage(size, format);
  for (int32_t y = 0; y < size.height(); ++y) {
    const uint8_t* indices = picture_->Row(y);
    auto* row = reinterpret_cast<QRgb*>(shown_.scanLine(y));
    for (int32_t x = 0; x < size.width(); ++x) row[x] = colours[indices[x]];
  }
}
