#include "main_window.h"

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
#include "frame_pipeline.h"
#include "languages.h"
#include "main_window_layout.h"
#include "main_window_texts.h"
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

MainWindow::MainWindow(const QString& pictureDirectory, QWidget* parent)
    : MainWindow(TurnRequest::Shipped(pictureDirectory), parent) {}

MainWindow::MainWindow(TurnRequest request, QWidget* parent)
    : QWidget(parent),
      sweepButton(new QPushButton(QString::fromUtf8(kSweepButtonCaption), this)),
      angleSlider(new ScrollBar(Qt::Horizontal, this)),
      pictureBox(new PictureBox(this)),
      sourceBox(new PictureBox(this)),
      creditLabel(new QLabel(QString::fromUtf8(kCreditLabelCaption), this)),
      openAction(new QAction(QString::fromUtf8(kOpenCaption), this)),
      saveAction(new QAction(QString::fromUtf8(kSaveCaption), this)),
      exportAction(new QAction(QString::fromUtf8(kExportCaption), this)),
      spinAction(new QAction(QString::fromUtf8(kSpinCaption), this)),
      aboutAction(new QAction(QString::fromUtf8(kAboutCaption), this)),
      request_(std::move(request)),
      rest_(new QTimer(this)),
      menu_(new QMenu(this)),
      messages_(this),
      pace_(new SweepPace(this)) {
  setWindowTitle(QString::fromUtf8(kMainWindowCaption));
  QIcon icon;
  for (const char* name : kIconFiles) {
    const QString path = PathInDirectory(request_.programDirectory, QString::fromUtf8(name));
    QImage image;
    QSize size;
    if (QFileInfo::exists(path) && !ReadShownImage(path, image, size)) icon.addPixmap(QPixmap::fromImage(image));
  }
  if (!icon.isNull()) setWindowIcon(icon);

  const QScreen* display = screen();
  Place(LayOutMainWindow(display->logicalDotsPerInchX(), display->logicalDotsPerInchY()));

  // 1 to 255, small step 1, large step 5, starting at 1. With tracking off
  // the value follows the thumb only when it is let go, so a drag sends
  // sliderMoved while it lasts and valueChanged once at its end. A scroll
  // bar's own arrow keys run the wrong way; SliderKeys sets them right.
  angleSlider->setRange(1, 255);
  angleSlider->setSingleStep(1);
  angleSlider->setPageStep(5);
  angleSlider->setValue(1);
  angleSlider->setTracking(false);
  angleSlider->installEventFilter(new SliderKeys(angleSlider));
  angleSlider->setFocusPolicy(Qt::StrongFocus);
  // A right click on the slider shows the window's menu, not the scroll
  // bar's own.
  angleSlider->setContextMenuPolicy(Qt::NoContextMenu);

  pictureBox->setFocusPolicy(Qt::StrongFocus);
  sourceBox->setFocusPolicy(Qt::NoFocus);
  sourceBox->hide();
  creditLabel->setTextFormat(Qt::PlainText);
  creditLabel->setWordWrap(true);
  creditLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  creditLabel->setFocusPolicy(Qt::NoFocus);

  // Stacking: the picture boxes at the bottom, so that a large canvas does
  // not hide the slider or the button; the button over the label's end.
  pictureBox->lower();
  angleSlider->raise();
  sweepButton->raise();

  // Tab order pictureBox, sourceBox, angleSlider, creditLabel, sweepButton; the hidden box
  // and the label take no focus, so Tab goes pictureBox, angleSlider, sweepButton.
  setTabOrder(pictureBox, angleSlider);
  setTabOrder(angleSlider, sweepButton);
  pictureBox->setFocus();

  // In Italian, like every text of the window.
  pictureBox->setAccessibleName(QStringLiteral("Immagine"));
  pictureBox->setToolTip(OpenHint());
  angleSlider->setAccessibleName(QStringLiteral("Angolo"));
  // Its accessible value is the angle in degrees, K * 360 / 255 for
  // position K, as its tooltip says.
  angleSlider->setLocale(QLocale(QLocale::Italian));
  angleSlider->ShowValueAs(360.0, kPositionsPerTurn, QStringLiteral("gradi"));
  ShowSliderAngle();
  sweepButton->setAccessibleName(sweepButton->text());
  sweepButton->setToolTip(QStringLiteral("Fa ruotare l'immagine da sola, avanti e poi indietro; Esc la ferma"));

  rest_->setSingleShot(true);
  rest_->setInterval(kRestMs);
  connect(rest_, &QTimer::timeout, this, [this] { RunHandler([this] { DrawAtRest(); }); });

  connect(angleSlider, &QScrollBar::valueChanged, this, [this] { OnSliderValueChanged(); });
  connect(angleSlider, &QScrollBar::sliderMoved, this, [this] { OnSliderMoved(); });
  connect(sweepButton, &QPushButton::clicked, this, [this] { OnSweepClicked(); });
  SetUpMenu();
  setAcceptDrops(true);
}

MainWindow::~MainWindow() = default;

QString MainWindow::TitleFor(const QString& fileName) {
  return QString::fromUtf8(kMainWindowCaption) + QStringLiteral(" \u2014 ") + QuotedName(fileName);
}

void MainWindow::SetStartPosition(int position) {
  const QSignalBlocker quiet(angleSlider);
  angleSlider->setValue(position);
  startDegrees_.reset();
  ShowSliderAngle();
}

void MainWindow::SetStartAngle(const FrameAngle& angle) {
  SetStartPosition(angle.SliderPosition());
  if (angle.How() == FrameAngle::Kind::kDegrees) startDegrees_ = angle.AskedDegrees();
}

FrameAngle MainWindow::ShownAngle() const {
  if (startDegrees_) return FrameAngle::Degrees(*startDegrees_);
  return FrameAngle::Position(angleSlider->sliderPosition());
}

void MainWindow::ShowSliderAngle() {
  const int position = angleSlider->sliderPosition();
  angleSlider->setToolTip(QStringLiteral("Sceglie l'angolo di rotazione dell'immagine: %1 gradi (posizione %2 di 255)")
                              .arg(DegreesInWords(FrameAngle::Position(position).InDegrees()))
                              .arg(position));
}

void MainWindow::Place(MainWindowLayout layout) {
  if (pictureBox->GetPicture() != nullptr) layout.pictureBox.setSize(pictureBox->size());
  if (sourceBox->GetPicture() != nullptr) layout.sourceBox.setSize(sourceBox->size());
  layout_ = layout;
  if (captions_) {
    layout = WithCaptions(layout, *captions_);
    creditLabel->setFont(captions_->labelFont);
    sweepButton->setFont(captions_->buttonFont);
  }
  PlaceControls(layout, {this, sweepButton, angleSlider, pictureBox, sourceBox, creditLabel});
}

void MainWindow::setVisible(bool visible) {
  QWidget::setVisible(visible);
  if (!visible || captions_) return;
  captions_ = FitCaptions(layout_, *creditLabel, *sweepButton);
  Place(layout_);
}

void MainWindow::FitToCanvas() {
  const QScreen* display = screen();
  const MainWindowLayout design = LayOutMainWindow(display->logicalDotsPerInchX(), display->logicalDotsPerInchY());
  // A canvas made for a picture of one's own fills the design's box in
  // larger blocks where it is small; any other is shown as it is.
  pictureBox->ShowIn(origin_.canvas == TurnOrigin::Canvas::kMade ? PictureRoom(design) : QSize());
  const Follow follow = origin_.canvas == TurnOrigin::Canvas::kShipped ? Follow::Blocks : Follow::Canvas;
  // The shipped canvas in blocks of the scale factor itself leaves the
  // design as the window was made with it: nothing to lay out again.
  if (follow == Follow::Blocks && pictureBox->size() == pictureBox->UnscaledSize()) return;
  Place(FitToPictureBox(design, pictureBox->UnscaledSize(), pictureBox->size(), follow));
}

void MainWindow::RemapFrame(TurnQuality quality) {
  if (turn_ == nullptr) {
    ::RemapFrame(state_, pictureBox->PictureHandle(), sourceBox->PictureHandle(), messages_);
    return;
  }
  Picture* canvas = pictureBox->GetPicture();
  if (canvas == nullptr || under_ == nullptr) return;
  std::memcpy(canvas->Bits(), under_->Bits(), static_cast<size_t>(under_->ByteCount()));
  turn_->Draw(*canvas, ShownAngle(), quality, TurnThreadsFor(*canvas));
}

void MainWindow::DrawFrame() {
  const TurnQuality quality =
      origin_.turn == TurnOrigin::Turn::kFiltered ? TurnQuality::kMoving : TurnQuality::kResting;
  Redraw(quality);
  if (quality == TurnQuality::kMoving) rest_->start();
}

void MainWindow::DrawAtRest() {
  rest_->stop();
  if (origin_.turn != TurnOrigin::Turn::kFiltered) return;
  Redraw(TurnQuality::kResting);
  emit frameAtRest(state_.AngleIdx);
}

void MainWindow::Redraw(TurnQuality quality) {
  const auto position = static_cast<int16_t>(angleSlider->sliderPosition());
  if (turn_ != nullptr) {
    state_.AngleIdx = static_cast<uint8_t>(ShownAngle().SliderPosition());
  } else {
    // sourceBox is sized to the source, so its inner area is the source's size.
    ComputeOffsetTables(state_, sourceBox->InnerWidth(), sourceBox->InnerHeight(), position);
  }
  RemapFrame(quality);
  pictureBox->update();
  pictureBox->setAccessibleDescription(
      PictureDescription(turn_ != nullptr ? ShownAngle() : FrameAngle::Position(state_.AngleIdx)));
  ShowSliderAngle();
  emit frameDrawn(state_.AngleIdx);
}

void MainWindow::OnSliderValueChanged() {
  startDegrees_.reset();
  RunHandler([this] { DrawFrame(); });
}

void MainWindow::OnSliderMoved() {
  startDegrees_.reset();
  RunHandler([this] { DrawFrame(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (!event->isAccepted()) return;
  closed_ = true;
  pace_->Interrupt();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  closed_ = false;
}
