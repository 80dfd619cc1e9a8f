// The window's context menu: its five entries are actions of the window, so
// that their shortcuts work with the menu closed too. The menu pops up and
// returns at once: a running sweep goes on while it shows.
#include <QAction>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>

#include "error_report.h"
#include "main_window.h"
#include "main_window_texts.h"
#include "toolkit_message_box.h"
#include "version.h"

void MainWindow::SetUpMenu() {
  openAction->setShortcut(QKeySequence::Open);
  saveAction->setShortcut(QKeySequence::Save);
  exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  spinAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  const auto wire = [this](QAction* action, void (MainWindow::*handler)()) {
    action->setShortcutVisibleInContextMenu(true);
    addAction(action);
    connect(action, &QAction::triggered, this,
            [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  };
  wire(openAction, &MainWindow::OnOpenTriggered);
  wire(saveAction, &MainWindow::OnSaveTriggered);
  wire(exportAction, &MainWindow::OnExportTriggered);
  wire(spinAction, &MainWindow::OnSpinTriggered);
  wire(aboutAction, &MainWindow::OnAboutTriggered);
  menu_->addAction(openAction);
  menu_->addAction(saveAction);
  menu_->addAction(exportAction);
  menu_->addAction(spinAction);
  menu_->addSeparator();
  menu_->addAction(aboutAction);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  menu_->popup(event->globalPos());
  event->accept();
}

void MainWindow::OnAboutTriggered() {
  ShowMessageBox(this, QString::fromUtf8(kAboutText).arg(kVersion, kReleaseDate, kLicense), QMessageBox::Information,
                 QString::fromUtf8(kAboutCaption));
}
