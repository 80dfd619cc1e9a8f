#include "form1.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include "error_report.h"
#include "file_name.h"
#include "form1_layout.h"
#include "form1_texts.h"
#include "frame_pipeline.h"
#include "languages.h"
#include "offset_tables.h"
#include "picture_box.h"
#include "picture_read.h"
#include "remap.h"
#include "scroll_bar.h"
#include "slider_keys.h"
#include "sweep_pace.h"

namespace {

// Threads the turn of a photo is spread over in the window, in bands: one
// a processor, up to 8, as many as the export compresses with (on a shared
// machine more gave no shorter drag step, and a longer 90th percentile:
// docs/PERFORMANCE.md), and one for every 64k canvas pixels at least, since
// a thread started for less costs more than it saves.
constexpr int kTurnThreads = 8;
constexpr int64_t kPixelsPerTurnThread = 64 * 1024;

int TurnThreadsFor(const Picture& canvas) {
  const int64_t pixels = int64_t{canvas.Width()} * canvas.Height();
  return static_cast<int>(std::clamp<int64_t>(pixels / kPixelsPerTurnThread, 1, DrawingThreads(kTurnThreads)));
}

// Degrees as the window says them, in Italian: a decimal comma, at most
// two places, no zeros after the last digit ("90", "1,41", "-30,5").
QString DegreesInWords(double degrees) {
  QString text = QLocale(QLocale::Italian).toString(degrees, 'f', 2);
  text.remove(QLocale(QLocale::Italian).groupSeparator());
  if (text.contains(',')) {
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith(',')) text.chop(1);
  }
  return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

// The icon files that sit beside the pictures, when they are there: GIF
// files, which the program's own loader reads without Qt looking through
// its image plugins first, as it would for any other format.
constexpr const char* kIconFiles[] = {"ruota-32.gif", "ruota-16.gif"};

// How a picture of one's own comes in, which nothing else on screen shows:
// the menu opens on the right button and the Menu key alone.
const QString& OpenHint() {
  static const QString hint =
      Text(QT_TRANSLATE_NOOP("ruota", "Drop a picture here, or open one from the menu (right button, or the Menu key)"))
          .In(WindowLanguage());
  return hint;
}

// What the picture box says to assistive technology about the frame it
// shows, and how to open another picture.
QString PictureDescription(const FrameAngle& angle) {
  const QString turned = angle.IsPosition()
                             ? QStringLiteral("ruotata all'indice %1 di 255").arg(angle.SliderPosition())
                             : QStringLiteral("ruotata di %1 gradi").arg(DegreesInWords(angle.InDegrees()));
  return QStringLiteral("%1. %2").arg(turned, OpenHint());
}

}  // namespace

Form1::Form1(const QString& pictureDirectory, QWidget* parent)
    : Form1(TurnRequest::Shipped(pictureDirectory), parent) {}

Form1::Form1(TurnRequest request, QWidget* parent)
    : QWidget(parent),
      Command1(new QPushButton(QString::fromUtf8(kCommand1Caption), this)),
      HScroll1(new ScrollBar(Qt::Horizontal, this)),
      Pictbox(new PictureBox(this)),
      Pictbuf(new PictureBox(this)),
      Label1(new QLabel(QString::fromUtf8(kLabel1Caption), this)),
      mnuOpen(new QAction(QString::fromUtf8(kOpenCaption), this)),
      mnuSave(new QAction(QString::fromUtf8(kSaveCaption), this)),
      mnuExport(new QAction(QString::fromUtf8(kExportCaption), this)),
      mnuSpin(new QAction(QString::fromUtf8(kSpinCaption), this)),
      mnuAbout(new QAction(QString::fromUtf8(kAboutCaption), this)),
      request_(std::move(request)),
      rest_(new QTimer(this)),
      menu_(new QMenu(this)),
      messages_(this),
      pace_(new SweepPace(this)) {
  setWindowTitle(QString::fromUtf8(kForm1Caption));
  QIcon icon;
  for (const char* name : kIconFiles) {
    const QString path = PathInDirectory(request_.programDirectory, QString::fromUtf8(name));
    QImage image;
    QSize size;
    if (QFileInfo::exists(path) && !ReadShownImage(path, image, size)) icon.addPixmap(QPixmap::fromImage(image));
  }
  if (!icon.isNull()) setWindowIcon(icon);

  const QScreen* display = screen();
  Place(LayOutForm1(display->logicalDotsPerInchX(), display->logicalDotsPerInchY()));

  // 1 to 255, small step 1, large step 5, starting at 1. With tracking off
  // the value follows the thumb only when it is let go, so a drag sends
  // sliderMoved while it lasts and valueChanged once at its end. A scroll
  // bar's own arrow keys run the wrong way; SliderKeys sets them right.
  HScroll1->setRange(1, 255);
  HScroll1->setSingleStep(1);
  HScroll1->setPageStep(5);
  HScroll1->setValue(1);
  HScroll1->setTracking(false);
  HScroll1->installEventFilter(new SliderKeys(HScroll1));
  HScroll1->setFocusPolicy(Qt::StrongFocus);
  // A right click on the slider shows the window's menu, not the scroll
  // bar's own.
  HScroll1->setContextMenuPolicy(Qt::NoContextMenu);

  Pictbox->setFocusPolicy(Qt::StrongFocus);
  Pictbuf->setFocusPolicy(Qt::NoFocus);
  Pictbuf->hide();
  Label1->setTextFormat(Qt::PlainText);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setFocusPolicy(Qt::NoFocus);

  // Stacking: the picture boxes at the bottom, so that a large canvas does
  // not hide the slider or the button; the button over the label's end.
  Pictbox->lower();
  HScroll1->raise();
  Command1->raise();

  // Tab order Pictbox, Pictbuf, HScroll1, Label1, Command1; the hidden box
  // and the label take no focus, so Tab goes Pictbox, HScroll1, Command1.
  setTabOrder(Pictbox, HScroll1);
  setTabOrder(HScroll1, Command1);
  Pictbox->setFocus();

  // In Italian, like every text of the window.
  Pictbox->setAccessibleName(QStringLiteral("Immagine"));
  Pictbox->setToolTip(OpenHint());
  HScroll1->setAccessibleName(QStringLiteral("Angolo"));
  // Its accessible value is the angle in degrees, K * 360 / 255 for
  // position K, as its tooltip says.
  HScroll1->setLocale(QLocale(QLocale::Italian));
  HScroll1->ShowValueAs(360.0, kPositionsPerTurn, QStringLiteral("gradi"));
  ShowSliderAngle();
  Command1->setAccessibleName(Command1->text());
  Command1->setToolTip(QStringLiteral("Fa ruotare l'immagine da sola, avanti e poi indietro; Esc la ferma"));

  rest_->setSingleShot(true);
  rest_->setInterval(kRestMs);
  connect(rest_, &QTimer::timeout, this, [this] { RunHandler([this] { DrawAtRest(); }); });

  connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
  connect(HScroll1, &QScrollBar::sliderMoved, this, [this] { HScroll1_Scroll(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  SetUpMenu();
  setAcceptDrops(true);
}

Form1::~Form1() = default;

QString Form1::TitleFor(const QString& fileName) {
  return QString::fromUtf8(kForm1Caption) + QStringLiteral(" \u2014 ") + QuotedName(fileName);
}

void Form1::SetStartPosition(int position) {
  const QSignalBlocker quiet(HScroll1);
  HScroll1->setValue(position);
  startDegrees_.reset();
  ShowSliderAngle();
}

void Form1::SetStartAngle(const FrameAngle& angle) {
  SetStartPosition(angle.SliderPosition());
  if (angle.How() == FrameAngle::Kind::kDegrees) startDegrees_ = angle.AskedDegrees();
}

FrameAngle Form1::ShownAngle() const {
  if (startDegrees_) return FrameAngle::Degrees(*startDegrees_);
  return FrameAngle::Position(HScroll1->sliderPosition());
}

void Form1::ShowSliderAngle() {
  const int position = HScroll1->sliderPosition();
  HScroll1->setToolTip(QStringLiteral("Sceglie l'angolo di rotazione dell'immagine: %1 gradi (posizione %2 di 255)")
                           .arg(DegreesInWords(FrameAngle::Position(position).InDegrees()))
                           .arg(position));
}

void Form1::Place(Form1Layout layout) {
  if (Pictbox->GetPicture() != nullptr) layout.pictbox.setSize(Pictbox->size());
  if (Pictbuf->GetPicture() != nullptr) layout.pictbuf.setSize(Pictbuf->size());
  layout_ = layout;
  if (captions_) {
    layout = WithCaptions(layout, *captions_);
    Label1->setFont(captions_->labelFont);
    Command1->setFont(captions_->buttonFont);
  }
  PlaceControls(layout, {this, Command1, HScroll1, Pictbox, Pictbuf, Label1});
}

void Form1::setVisible(bool visible) {
  QWidget::setVisible(visible);
  if (!visible || captions_) return;
  captions_ = FitCaptions(layout_, *Label1, *Command1);
  Place(layout_);
}

void Form1::FitToCanvas() {
  const QScreen* display = screen();
  const Form1Layout design = LayOutForm1(display->logicalDotsPerInchX(), display->logicalDotsPerInchY());
  // A canvas made for a picture of one's own fills the design's box in
  // larger blocks where it is small; any other is shown as it is.
  Pictbox->ShowIn(origin_.canvas == TurnOrigin::Canvas::kMade ? PictureRoom(design) : QSize());
  const Follow follow = origin_.canvas == TurnOrigin::Canvas::kShipped ? Follow::Blocks : Follow::Canvas;
  // The shipped canvas in blocks of the scale factor itself leaves the
  // design as the window was made with it: nothing to lay out again.
  if (follow == Follow::Blocks && Pictbox->size() == Pictbox->UnscaledSize()) return;
  Place(FitToPictbox(design, Pictbox->UnscaledSize(), Pictbox->size(), follow));
}

void Form1::DoImagePro(TurnQuality quality) {
  if (turn_ == nullptr) {
    ::DoImagePro(state_, Pictbox->PictureHandle(), Pictbuf->PictureHandle(), messages_);
    return;
  }
  Picture* canvas = Pictbox->GetPicture();
  if (canvas == nullptr || under_ == nullptr) return;
  std::memcpy(canvas->Bits(), under_->Bits(), static_cast<size_t>(under_->ByteCount()));
  turn_->Draw(*canvas, ShownAngle(), quality, TurnThreadsFor(*canvas));
}

void Form1::dorotate() {
  const TurnQuality quality =
      origin_.turn == TurnOrigin::Turn::kFiltered ? TurnQuality::kMoving : TurnQuality::kResting;
  Redraw(quality);
  if (quality == TurnQuality::kMoving) rest_->start();
}

void Form1::DrawAtRest() {
  rest_->stop();
  if (origin_.turn != TurnOrigin::Turn::kFiltered) return;
  Redraw(TurnQuality::kResting);
  emit frameAtRest(state_.AngleIdx);
}

void Form1::Redraw(TurnQuality quality) {
  const auto position = static_cast<int16_t>(HScroll1->sliderPosition());
  if (turn_ != nullptr) {
    state_.AngleIdx = static_cast<uint8_t>(ShownAngle().SliderPosition());
  } else {
    // Pictbuf is sized to the source, so its inner area is the source's size.
    ComputeOffsetTables(state_, Pictbuf->InnerWidth(), Pictbuf->InnerHeight(), position);
  }
  DoImagePro(quality);
  Pictbox->update();
  Pictbox->setAccessibleDescription(
      PictureDescription(turn_ != nullptr ? ShownAngle() : FrameAngle::Position(state_.AngleIdx)));
  ShowSliderAngle();
  emit frameDrawn(state_.AngleIdx);
}

void Form1::HScroll1_Change() {
  startDegrees_.reset();
  RunHandler([this] { dorotate(); });
}

void Form1::HScroll1_Scroll() {
  startDegrees_.reset();
  RunHandler([this] { dorotate(); });
}

void Form1::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (!event->isAccepted()) return;
  closed_ = true;
  pace_->Interrupt();
}

void Form1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  closed_ = false;
}
