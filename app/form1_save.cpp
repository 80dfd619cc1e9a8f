// The turn written to a file from the window, exactly as the command line's
// export writes it (turn_file.h): the frame on show, as `--export OUT
// --angle K` writes it, or the whole sweep, as `--export OUT --sweep` does.
//
// The export draws into copies of the pictures, never into those on show,
// and its progress dialog lets events run while it works; so whatever the
// window does meanwhile (a picture opened or dropped, a repaint) touches
// neither the export nor what the window shows. A dialog opened during a
// sweep holds the sweep until it closes: the sweep's next step waits
// beneath it.
#include <optional>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

#include "form1.h"
#include "form1_texts.h"
#include "picture.h"
#include "picture_box.h"
#include "remembered_folder.h"
#include "sweep_positions.h"
#include "toolkit_message_box.h"
#include "turn_file.h"

namespace {

// The save dialog, starting in the remembered folder with `name`; the path
// chosen, or empty when it was cancelled.
QString AskForOutput(QWidget* parent, const char* caption, const QString& name, const QStringList& filters) {
  QFileDialog dialog(parent, QString::fromUtf8(caption).chopped(1), QDir(RememberedFolder()).filePath(name));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(QStringLiteral("gif"));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    dialog.setDefaultSuffix(filter.contains(QStringLiteral("*.png")) ? QStringLiteral("png") : QStringLiteral("gif"));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString path = dialog.selectedFiles().front();
  RememberFolder(QFileInfo(path).absolutePath());
  return path;
}

}  // namespace

QString Form1::OutputName(const QString& tail) const {
  return QFileInfo(origin_.sourcePath).completeBaseName() + tail;
}

void Form1::mnuSave_Click() {
  const QString path = AskForOutput(this, kSaveCaption, OutputName(QStringLiteral("-%1.gif").arg(state_.AngleIdx)),
                                    {QString::fromUtf8(kGifFilter), QString::fromUtf8(kPngFilter)});
  if (!path.isEmpty()) SaveFrame(path);
}

void Form1::mnuExport_Click() {
  const QString path =
      AskForOutput(this, kExportCaption, OutputName(QStringLiteral("-rotazione.gif")), {QString::fromUtf8(kGifFilter)});
  if (!path.isEmpty()) SaveSweep(path);
}

bool Form1::SaveFrame(const QString& path) {
  const std::optional<TurnExport::Format> format = ExportFormatOf(path);
  if (!format) {
    ShowMessageBox(this,
                   QFileInfo(path).absoluteFilePath() + QStringLiteral(": a frame is written as a .gif or a .png"),
                   QMessageBox::Critical);
    return false;
  }
  const std::unique_ptr<Picture> canvas = Pictbox->GetPicture()->Copy();
  TurnExport job = ExportOf(*canvas, *Pictbuf->GetPicture(), origin_);
  job.output = path;
  job.format = *format;
  job.positions = {static_cast<int16_t>(state_.AngleIdx)};
  const TurnFileOutcome outcome = WriteTurnFile(job, origin_);
  if (!outcome.written) ShowMessageBox(this, outcome.error, QMessageBox::Critical);
  return outcome.written;
}

bool Form1::SaveSweep(const QString& path) {
  if (ExportFormatOf(path) != TurnExport::Format::Gif) {
    ShowMessageBox(this, QFileInfo(path).absoluteFilePath() + QStringLiteral(": the turn is written as a .gif"),
                   QMessageBox::Critical);
    return false;
  }
  const std::unique_ptr<Picture> canvas = Pictbox->GetPicture()->Copy();
  const std::unique_ptr<Picture> source = Pictbuf->GetPicture()->Copy();
  TurnExport job = ExportOf(*canvas, *source, origin_);
  job.output = path;
  const auto sweep = SweepPositions();
  job.positions.assign(sweep.begin(), sweep.end());

  // Shows once the export has run for progressDelayMs, or sooner when it
  // will clearly take longer; from then on it lets events run at each frame.
  QProgressDialog progress(QString::fromUtf8(kExportProgress), QString::fromUtf8(kCancelCaption), 0,
                           static_cast<int>(job.positions.size()), this);
  progress.setWindowTitle(QString::fromUtf8(kExportCaption).chopped(1));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(progressDelayMs);
  const TurnFileOutcome outcome = WriteTurnFile(job, origin_, [&progress](int done, int) {
    progress.setValue(done);
    return !progress.wasCanceled();
  });
  progress.reset();
  if (!outcome.written && !outcome.cancelled) ShowMessageBox(this, outcome.error, QMessageBox::Critical);
  return outcome.written;
}
