// The turn written to a file from the window, exactly as the command line's
// export writes it (turn_export.h): the frame on show, as `--export OUT
// --angle K` writes it, the whole sweep, as `--export OUT --sweep` does, or
// one whole turn, as `--export OUT --spin` does.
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
#include "form1.h"
#include "form1_texts.h"
#include "picture.h"
#include "picture_box.h"
#include "remembered_folder.h"
#include "spin_positions.h"
#include "sweep_positions.h"
#include "turn_export.h"

namespace {

// The save dialog, starting in the remembered folder with `name`; the path
// chosen, or empty when it was cancelled. The type picked among `filters`
// gives its suffix to a name typed without one, and takes the place of the
// suffix of a name that has the other's: the file's type follows the one
// chosen, and the name shows it. Qt's own dialog swaps the suffix itself;
// one drawn by the desktop may not. A suffix the window does not write is
// left as typed, for WritesAs to refuse.
QString AskForOutput(QWidget* parent, const char* caption, const QString& name, const QStringList& filters) {
  QFileDialog dialog(parent, QString::fromUtf8(caption).chopped(1), QDir(RememberedFolder()).filePath(name));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  GiveHeadingsRoom(dialog);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(QStringLiteral("gif"));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    const QString suffix = filter.contains(QStringLiteral("*.png")) ? QStringLiteral("png") : QStringLiteral("gif");
    dialog.setDefaultSuffix(suffix);
    const QStringList typed = dialog.selectedFiles();
    if (typed.isEmpty()) return;
    const QFileInfo file(typed.front());
    if (file.isDir() || !ExportFormatOf(file.fileName()) || file.suffix().compare(suffix, Qt::CaseInsensitive) == 0) {
      return;
    }
    dialog.selectFile(file.completeBaseName() + QLatin1Char('.') + suffix);
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  QString path = dialog.selectedFiles().front();
  RememberFolder(QFileInfo(path).absolutePath());
  return path;
}

TurnFailure WrongFormat(const QString& path, Text reason) {
  TurnFailure failure = Refusal(TurnFailure::Kind::kWrongFormat, std::move(reason));
  failure.path = AbsoluteName(path);
  return failure;
}

}  // namespace

QString Form1::OutputName(const QString& tail) const { return QFileInfo(origin_.sourcePath).completeBaseName() + tail; }

void Form1::mnuSave_Click() {
  // Named by the slider's position, or by the degrees of a first frame
  // given in degrees.
  const FrameAngle shown = ShownAngle();
  const QString tail = shown.IsPosition() ? QString::number(state_.AngleIdx)
                                          : QString::number(shown.InDegrees(), 'g', 6) + QStringLiteral("gradi");
  const QString path = AskForOutput(this, kSaveCaption, OutputName(QStringLiteral("-%1.gif").arg(tail)),
                                    {QString::fromUtf8(kGifFilter), QString::fromUtf8(kPngFilter)});
  if (!path.isEmpty()) SaveFrame(path);
}

void Form1::mnuExport_Click() {
  const QString path =
      AskForOutput(this, kExportCaption, OutputName(QStringLiteral("-rotazione.gif")), {QString::fromUtf8(kGifFilter)});
  if (!path.isEmpty()) SaveSweep(path);
}

void Form1::mnuSpin_Click() {
  const QString path =
      AskForOutput(this, kSpinCaption, OutputName(QStringLiteral("-giro.gif")), {QString::fromUtf8(kGifFilter)});
  if (!path.isEmpty()) SaveSpin(path);
}

// Refuses a name whose suffix is no format the window writes: in a box,
// like any other failure.
bool Form1::WritesAs(const QString& path, bool sweep, TurnExport& job) {
  const std::optional<TurnExport::Format> format = ExportFormatOf(path);
  if (!format || (sweep && *format != TurnExport::Format::Gif)) {
    ShowFailure(WrongFormat(path, sweep ? Text(QT_TRANSLATE_NOOP("ruota", "the turn is written as a .gif"))
                                        : Text(QT_TRANSLATE_NOOP("ruota", "a frame is written as a .gif or a .png"))));
    return false;
  }
  job.output = path;
  job.format = *format;
  return true;
}

bool Form1::SaveFrame(const QString& path) {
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

bool Form1::SaveSweep(const QString& path) {
  const auto sweep = SweepPositions();
  return SaveTurn(path, AtPositions({sweep.begin(), sweep.end()}), kExportCaption, kExportProgress);
}

// Anticlockwise at every index: the way the slider turns the picture.
bool Form1::SaveSpin(const QString& path) {
  return SaveTurn(path, AtPositions(SpinPositions(1, false)), kSpinCaption, kSpinProgress);
}

bool Form1::SaveTurn(const QString& path, std::vector<FrameAngle> angles, const char* caption, const char* text) {
  TurnExport job;
  if (!WritesAs(path, true, job)) return false;
  job.angles = std::move(angles);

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
