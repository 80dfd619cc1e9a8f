#include "file_dialog_room.h"

#include <algorithm>
#include <vector>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

namespace {

// The columns of `view` as wide as their headings and the entries in sight
// need. The room the others gain comes from the first column, the names',
// as far as it has more than its own need; the rest scrolls. Never
// narrower than they are, but for the names'.
void FitColumns(QTreeView& view) {
  QHeaderView* header = view.header();
  const int count = header->count();
  if (count < 2) return;
  // The tree's own measure of the rows in sight (public in the base class).
  const QAbstractItemView& rows = view;
  std::vector<int> needs(static_cast<size_t>(count));
  for (int section = 0; section < count; ++section) {
    needs[static_cast<size_t>(section)] = std::max(header->sectionSizeHint(section), rows.sizeHintForColumn(section));
  }
  int gained = 0;
  // The last column stretches over what is left; it is counted at its need.
  for (int section = 1; section < count; ++section) {
    const int size = header->sectionSize(section);
    const int need = needs[static_cast<size_t>(section)];
    if (section == count - 1 && header->stretchLastSection()) {
      gained += std::max(0, need - std::max(0, view.viewport()->width() - (header->length() - size)));
    } else if (need > size) {
      header->resizeSection(section, need);
      gained += need - size;
    }
  }
  const int names = header->sectionSize(0);
  const int spare = std::max(0, names - needs.front());
  if (gained > 0 && spare > 0)
    header->resizeSection(0, names - std::min(gained, spare));
  else if (names < needs.front())
    header->resizeSection(0, needs.front());
}

}  // namespace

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

  // The entries are known once the model has read a folder, in a thread of
  // its own; the list is fitted to them each time.
  auto* model = dialog.findChild<QFileSystemModel*>();
  auto* view = dialog.findChild<QTreeView*>();
  if (model == nullptr || view == nullptr) return;
  QObject::connect(
      model, &QFileSystemModel::directoryLoaded, view, [view] { FitColumns(*view); }, Qt::QueuedConnection);
}
