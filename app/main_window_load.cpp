// The load event of the window.
#include <QFileInfo>

#include "angle_tables.h"
#include "error_report.h"
#include "main_window.h"
#include "picture_box.h"

// Loads the pictures for the window's own request and returns a failure before the title or any
// picture has changed.
std::optional<TurnFailure> MainWindow::LoadPictures() {
  LoadedTurn loaded = LoadTurn(FittedToScreen(request_), ShownScale());
  if (loaded.failure) return std::move(loaded.failure);
  for (const Text& note : loaded.notes) Complain(note);
  if (!request_.ShippedSource()) setWindowTitle(TitleFor(QFileInfo(request_.source).fileName()));
  // Fills the boxes first, since the drawing below reads its pictures from them.
  TakePictures(std::move(loaded.pictures));
  FillAngleTables(state_);
  Redraw(TurnQuality::kResting);
  return std::nullopt;
}
