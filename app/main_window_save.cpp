// The turn written to a file from the window, exactly as the command line's
// export writes it (turn_export.h): the frame on show, as `--export OUT
// --angle K` writes it, the whole sweep, as `--export OUT --sweep` does, or
// one whole turn, as `--export OUT --spin` does; the sweep and the spin as
// a GIF, a WebP or one PNG file a frame in a folder, as `--export
// 'FOLDER/NAME-%03d.png'` writes them.
//
// The export draws into copies of the pictures of its own, never into those
// on show, and its progress dialog lets events run while it works; so whatever the
// window does meanwhile (a picture opened or dropped, a repaint) touches
// neither the export nor what the window shows. A dialog opened during a
// sweep holds the sweep until it closes: the sweep's next step waits
// beneath it.
#include <optional>
#include <utility>
#include <vector>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>

#include "file_dialog_room.h"
#include "file_name.h"
#include "main_window.h"
#include "main_window_texts.h"
#include "picture.h"
#include "picture_box.h"
#include "remembered_folder.h"
#include "spin_positions.h"
#include "sweep_positions.h"
#include "turn_export.h"

namespace {

// The suffix a filter of the save dialog gives a name: its pattern's, or
// none for the frames in a folder.
QString SuffixOf(const QString& filter) {
  if (filter == QString::fromUtf8(kPngFramesFilter)) return {};
  if (filter.contains(QStringLiteral("*.png"))) return QStringLiteral("png");
  if (filter.contains(QStringLiteral("*.webp"))) return QStringLiteral("webp");
  return QStringLiteral("gif");
}

// What the save dialog answered: the path chosen, empty when it was
// cancelled, and the filter it was chosen under.
struct Answer {
  QString path;
  QString filter;
};

// The save dialog, starting in the remembered folder with `name`. The type
// picked among `filters` gives its suffix to a name typed without one, and
// takes the place of the suffix of a name that has another's: the file's
// type follows the one chosen, and the name shows it; the frames in a
// folder take a name without a suffix, the folder's. Qt's own dialog swaps
// the suffix itself; one drawn by the desktop may not. A suffix the window
// does not write is left as typed, for WritesAs to refuse.
Answer AskForOutput(QWidget* parent, const char* caption, const QString& name, const QStringList& filters) {
  QFileDialog dialog(parent, QString::fromUtf8(caption).chopped(1), QDir(RememberedFolder()).filePath(name));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  GiveHeadingsRoom(dialog);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(QStringLiteral("gif"));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    const QString suffix = SuffixOf(filter);
    dialog.setDefaultSuffix(suffix);
    const QStringList typed = dialog.selectedFiles();
    if (typed.isEmpty()) return;
    const QFileInfo file(typed.front());
    if (file.isDir() || file.suffix().compare(suffix, Qt::CaseInsensitive) == 0) return;
    if (!file.suffix().isEmpty() && !ExportFormatOf(file.fileName())) return;
    const QString base = file.suffix().isEmpty() ? file.fileName() : file.completeBaseName();
    dialog.selectFile(suffix.isEmpty() ? base : base + QLatin1Char('.') + suffix);
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  Answer answer{dialog.selectedFiles().front(), dialog.selectedNameFilter()};
  RememberFolder(QFileInfo(answer.path).absolutePath());
  return answer;
}

TurnFailure WrongFormat(const QString& path, Text reason) {
  TurnFailure failure = Refusal(TurnFailure::Kind::kWrongFormat, std::move(reason));
  failure.path = AbsoluteName(path);
  return failure;
}

}  // namespace

QString MainWindow::OutputName(const QString& tail) const {
  return QFileInfo(origin_.sourcePath).completeBaseName() + tail;
}

void MainWindow::OnSaveTriggered() {
  // Named by the slider's position, or by the degrees of a first frame
  // given in degrees.
  const FrameAngle shown = ShownAngle();
  const QString tail = shown.IsPosition() ? QString::number(state_.AngleIdx)
                                          : QString::number(shown.InDegrees(), 'g', 6) + QStringLiteral("gradi");
  const Answer answer = AskForOutput(this, kSaveCaption, OutputName(QStringLiteral("-%1.gif").arg(tail)),
                                     {QString::fromUtf8(kGifFilter), QString::fromUtf8(kPngFilter)});
  if (!answer.path.isEmpty()) SaveFrame(answer.path);
}

namespace {

// The sweep's and the spin's types: a GIF, a WebP or the frames in a folder.
QStringList TurnFilters() {
  return {QString::fromUtf8(kGifFilter), QString::fromUtf8(kWebpFilter), QString::fromUtf8(kPngFramesFilter)};
}

}  // namespace

void MainWindow::OnExportTriggered() {
  const Answer answer = AskForOutput(this, kExportCaption, OutputName(QStringLiteral("-rotazione.gif")), TurnFilters());
  if (answer.path.isEmpty()) return;
  if (answer.filter == QString::fromUtf8(kPngFramesFilter)) {
    SaveSweepFrames(answer.path);
  } else {
    SaveSweep(answer.path);
  }
}

void MainWindow::OnSpinTriggered() {
  const Answer answer = AskForOutput(this, kSpinCaption, OutputName(QStringLiteral("-giro.gif")), TurnFilters());
  if (answer.path.isEmpty()) return;
  if (answer.filter == QString::fromUtf8(kPngFramesFilter)) {
    SaveSpinFrames(answer.path);
  } else {
    SaveSpin(answer.path);
  }
}

// Refuses a name whose suffix is no format the window writes: in a box,
// like any other failure.
bool MainWindow::WritesAs(const QString& path, bool sweep, TurnExport& job) {
  const std::optional<TurnExport::Format> format = ExportFormatOf(path);
  if (!format || (sweep && *format == TurnExport::Format::Png) || (!sweep && *format == TurnExport::Format::Webp)) {
    ShowFailure(WrongFormat(path, sweep ? Text(QT_TRANSLATE_NOOP("ruota", "the turn is written as a .gif or a .webp"))
                                        : Text(QT_TRANSLATE_NOOP("ruota", "a frame is written as a .gif or a .png"))));
    return false;
  }
  job.output = path;
  job.format = *format;
  return true;
}

bool MainWindow::SaveFrame(const QString& path) {
  TurnExport job;
  if (!WritesAs(path, false, job)) return false;
  job.angles = {turn_ != nullptr ? ShownAngle() : FrameAngle::Position(state_.AngleIdx)};
  const ExportOutcome outcome = ExportTurn(FileCanvas(), FileSource(), origin_, job);
  if (outcome.failure) ShowFailure(*outcome.failure);
  return outcome.written;
}

namespace {

std::vector<FrameAngle> AtPositions(const std::vector<int16_t>& positions) {
  std::vector<FrameAngle> angles;
  angles.reserve(positions.size());
  for (const int16_t position : positions) angles.push_back(FrameAngle::Position(position));
  return angles;
}

}  // namespace

bool MainWindow::SaveSweep(const QString& path) {
  TurnExport job;
  if (!WritesAs(path, true, job)) return false;
  const auto sweep = SweepPositions();
  job.angles = AtPositions({sweep.begin(), sweep.end()});
  return SaveTurn(job, kExportCaption, kExportProgress);
}

// Anticlockwise at every index: the way the slider turns the picture.
bool MainWindow::SaveSpin(const QString& path) {
  TurnExport job;
  if (!WritesAs(path, true, job)) return false;
  job.angles = AtPositions(SpinPositions(1, false));
  return SaveTurn(job, kSpinCaption, kSpinProgress);
}

bool MainWindow::SaveSweepFrames(const QString& folder) {
  const auto sweep = SweepPositions();
  return SaveFrames(folder, AtPositions({sweep.begin(), sweep.end()}), kExportCaption, kExportProgress);
}

bool MainWindow::SaveSpinFrames(const QString& folder) {
  return SaveFrames(folder, AtPositions(SpinPositions(1, false)), kSpinCaption, kSpinProgress);
}

bool MainWindow::SaveFrames(const QString& folder, std::vector<FrameAngle> angles, const char* caption,
                            const char* text) {
  const QFileInfo info(folder);
  if (info.exists() && !info.isDir()) {
    TurnFailure failure = Refusal(TurnFailure::Kind::kCannotWrite, Text(QT_TRANSLATE_NOOP("ruota", "not a folder")));
    failure.path = AbsoluteName(folder);
    ShowFailure(failure);
    return false;
  }
  // A folder made for the frames goes again if they are not written; a
  // folder that was there stays as it was.
  const bool made = !info.exists();
  if (made && !QDir().mkdir(folder)) {
    TurnFailure failure = Refusal(TurnFailure::Kind::kCannotWrite,
                                  Text(QT_TRANSLATE_NOOP("ruota", "cannot write: the folder cannot be made")));
    failure.path = AbsoluteName(folder);
    ShowFailure(failure);
    return false;
  }
  // "<source's name>-001.png" on; a % in the folder's or the source's name
  // stands for itself.
  QString name = QDir(folder).filePath(OutputName(QStringLiteral("-")));
  name.replace(QLatin1Char('%'), QStringLiteral("%%"));
  TurnExport job;
  job.output = name + QStringLiteral("%03d.png");
  job.format = TurnExport::Format::PngSequence;
  job.angles = std::move(angles);
  const bool written = SaveTurn(job, caption, text);
  if (!written && made) QDir().rmdir(folder);
  return written;
}

bool MainWindow::SaveTurn(const TurnExport& job, const char* caption, const char* text) {
  // Shows once the export has run for progressDelayMs, or sooner when it
  // will clearly take longer; from then on it lets events run at each frame.
  QProgressDialog progress(QString::fromUtf8(text), QString::fromUtf8(kCancelCaption), 0,
                           static_cast<int>(job.angles.size()), this);
  progress.setWindowTitle(QString::fromUtf8(caption).chopped(1));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(progressDelayMs_);
  // The export draws from copies of the pictures taken before the first
  // frame, so a picture opened while the progress lets events run changes
  // nothing of it.
  const ExportOutcome outcome = ExportTurn(FileCanvas(), FileSource(), origin_, job, [&progress](int done, int) {
    progress.setValue(done);
    return !progress.wasCanceled();
  });
  progress.reset();
  if (outcome.failure) ShowFailure(*outcome.failure);
  return outcome.written;
}
