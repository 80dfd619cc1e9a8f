#include "file_dialog_room.h"

#include <QFileDialog>
#include <QHeaderView>

void GiveHeadingsRoom(QFileDialog& dialog) {
  int wider = 0;
  for (QHeaderView* header : dialog.findChildren<QHeaderView*>()) {
    for (int section = 0; section < header->count(); ++section) {
      const int needed = header->sectionSizeHint(section) - header->sectionSize(section);
      if (needed <= 0) continue;
      header->resizeSection(section, header->sectionSize(section) + needed);
      wider += needed;
    }
  }
  // The dialog as much wider as its columns grew, so that the last one too
  // keeps the room it had.
  if (wider > 0) dialog.resize(dialog.sizeHint() + QSize(wider, 0));
}
