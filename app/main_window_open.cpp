// Pictures of one's own in the window: a file chosen in the open dialog or
// dropped on the window, converted and given a made canvas exactly as the
// command line does with a SOURCE (load_turn.h), or drawn on the canvas
// the window was started with (--canvas), read again.
//
// Nothing of the window changes until the new pictures are complete. Then
// they take the place of the old ones between two events, so a sweep that
// is running goes on with them at its next step: every step reads its
// pictures afresh from the boxes, and nothing else holds on to the old ones.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "angle_tables.h"
#include "error_report.h"
#include "file_dialog_room.h"
#include "file_name.h"
#include "format_table.h"
#include "languages.h"
#include "main_window.h"
#include "main_window_texts.h"
#include "picture_box.h"
#include "remembered_folder.h"
#include "toolkit_message_box.h"
#include "turn_frames.h"

namespace {

// "Immagini (*.png *.jpg ...);;Tutti i file (*)": every format read
// (picture_format.h), and no other that a plugin of Qt's might read.
QString ReadableFilter() {
  return QStringLiteral("%1 (%2);;%3")
      .arg(QString::fromUtf8(kPicturesFilter), ReadablePatterns().join(' '), QString::fromUtf8(kAllFilesFilter));
}

// The file a drag brings when it brings one local file and can leave it
// where it is (a copy); empty for anything else. Its name is taken by the
// bytes the URL holds, so that one that is not UTF-8 still names the file
// (file_name.h).
QString OneFile(const QMimeData* data, Qt::DropActions actions) {
  if (data == nullptr || !actions.testFlag(Qt::CopyAction) || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  const QUrl& url = urls.front();
  if (!url.host().isEmpty()) return url.toLocalFile();
  return NameFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

// A drag that OneFile takes, as a copy, so that its source never removes
// the file; any other is refused and the cursor says so.
bool TakeAsCopy(QDropEvent* event) {
  if (OneFile(event->mimeData(), event->possibleActions()).isEmpty()) {
    event->ignore();
    return false;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

}  // namespace

void MainWindow::OnOpenTriggered() {
  QFileDialog dialog(this, QString::fromUtf8(kOpenCaption).chopped(1), RememberedFolder(), ReadableFilter());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  GiveHeadingsRoom(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().front();
  RememberFolder(QFileInfo(path).absolutePath());
  OpenPicture(path);
}

bool MainWindow::OpenPicture(const QString& path) {
  TurnRequest request;
  request.programDirectory = request_.programDirectory;
  request.source = path;
  request.canvas = request_.canvas;
  request.size = request_.size;
  request.dither = request_.dither;
  LoadedTurn loaded = LoadTurn(FittedToScreen(request), ShownScale());
  if (loaded.failure) {
    ShowFailure(*loaded.failure);
    return false;
  }
  for (const Text& note : loaded.notes) Complain(note);
  setWindowTitle(TitleFor(QFileInfo(path).fileName()));
  // As a fresh start leaves the form state: the offset tables empty, so no
  // entry computed for a larger source before is ever read for this one.
  state_ = FormState{};
  TakePictures(std::move(loaded.pictures));
  FillAngleTables(state_);
  Redraw(TurnQuality::kResting);
  return true;
}

void MainWindow::TakePictures(TurnPictures pictures) {
  const TurnOrigin::Turn turn = pictures.origin.turn;
  // Every picture a frame is made of is made before anything is put in
  // place, so that one that cannot be made leaves the window as it was.
  std::unique_ptr<Picture> under, fileCanvas, fileSource;
  double perPixel = 0;
  if (turn == TurnOrigin::Turn::kFiltered) {
    const bool device = pictures.shownSource != nullptr;
    const QSize size = device ? pictures.shownCanvas : QSize(pictures.canvas->Width(), pictures.canvas->Height());
    std::unique_ptr<Picture> colours = Picture::Create(size.width(), size.height(), 32);
    under = pictures.origin.GivenCanvas() ? CanvasInColours(*pictures.canvas)
                                          : Picture::Create(size.width(), size.height(), 32);
    if (colours == nullptr || under == nullptr) throw std::bad_alloc();
    fileCanvas = std::move(pictures.canvas);
    pictures.canvas = std::move(colours);
    if (device) {
      fileSource = std::move(pictures.source);
      pictures.source = std::move(pictures.shownSource);
      perPixel = ShownScale()(QSize(fileCanvas->Width(), fileCanvas->Height()));
    }
  } else if (turn == TurnOrigin::Turn::kExact) {
    under = pictures.canvas->Copy();
    if (under == nullptr || under->Bits() == nullptr) throw std::bad_alloc();
  }
  rest_->stop();
  // The turn borrows the source in sourceBox: it goes first.
  turn_.reset();
  under_ = std::move(under);
  fileCanvas_ = std::move(fileCanvas);
  fileSource_ = std::move(fileSource);
  pictureBox->ShowDevicePixels(perPixel);
  // A photo's canvas shows on the made canvas's background where it is
  // transparent, as the 8-bit turn of any other picture does.
  const bool onBackground = turn == TurnOrigin::Turn::kFiltered && pictures.origin.MadeCanvas();
  pictureBox->SetUnderColour(onBackground ? QColor::fromRgb(fileCanvas_->Colors()[0]) : QColor());
  pictureBox->SetPicture(std::move(pictures.canvas));
  sourceBox->SetPicture(std::move(pictures.source));
  origin_ = std::move(pictures.origin);
  if (turn != TurnOrigin::Turn::kTables) turn_ = std::make_unique<PictureTurn>(*sourceBox->GetPicture());
  FitToCanvas();
}

std::function<double(QSize)> MainWindow::ShownScale() const {
  const QScreen* display = screen();
  const QSize room = PictureRoom(LayOutMainWindow(display->logicalDotsPerInchX(), display->logicalDotsPerInchY()));
  const double ratio = pictureBox->devicePixelRatioF();
  return [room, ratio](QSize canvas) {
    // The screen's own device pixels to a unit, whole or not; a canvas
    // shown large in the design's room takes the room's whole blocks.
    const int block = PictureBox::BlockFor(canvas, ratio, room);
    return block > PictureBox::BlockSize(ratio) ? block : ratio;
  };
}

const Picture& MainWindow::FileCanvas() const {
  if (fileCanvas_ != nullptr) return *fileCanvas_;
  // A picture of few colours: the canvas as it was, before any frame.
  if (turn_ != nullptr && under_ != nullptr) return *under_;
  return *pictureBox->GetPicture();
}

const Picture& MainWindow::FileSource() const {
  return fileSource_ != nullptr ? *fileSource_ : *sourceBox->GetPicture();
}

void MainWindow::ShowFailure(const TurnFailure& failure) {
  ShowMessageBox(this, failure.Message().In(WindowLanguage()), QMessageBox::Critical);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) { TakeAsCopy(event); }

void MainWindow::dragMoveEvent(QDragMoveEvent* event) { TakeAsCopy(event); }

void MainWindow::dropEvent(QDropEvent* event) {
  if (!TakeAsCopy(event)) return;
  // Opened once the drop is over, so that the drag's source is not kept
  // waiting while a message box is open.
  const QString path = OneFile(event->mimeData(), event->possibleActions());
  QMetaObject::invokeMethod(
      this, [this, path] { RunHandler([this, &path] { OpenPicture(path); }); }, Qt::QueuedConnection);
}
