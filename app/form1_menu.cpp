// The window's context menu: its five entries are actions of the window, so
// that their shortcuts work with the menu closed too. The menu pops up and
// returns at once: a running sweep goes on while it shows.
#include <QAction>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>

#include "error_report.h"
#include "form1.h"
#include "form1_texts.h"
#include "toolkit_message_box.h"
#include "version.h"

void Form1::SetUpMenu() {
  mnuOpen->setShortcut(QKeySequence::Open);
  mnuSave->setShortcut(QKeySequence::Save);
  mnuExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  mnuSpin->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  const auto wire = [this](QAction* action, void (Form1::*handler)()) {
    action->setShortcutVisibleInContextMenu(true);
    addAction(action);
    connect(action, &QAction::triggered, this,
            [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  };
  wire(mnuOpen, &Form1::mnuOpen_Click);
  wire(mnuSave, &Form1::mnuSave_Click);
  wire(mnuExport, &Form1::mnuExport_Click);
  wire(mnuSpin, &Form1::mnuSpin_Click);
  wire(mnuAbout, &Form1::mnuAbout_Click);
  menu_->addAction(mnuOpen);
  menu_->addAction(mnuSave);
  menu_->addAction(mnuExport);
  menu_->addAction(mnuSpin);
  menu_->addSeparator();
  menu_->addAction(mnuAbout);
}

void Form1::contextMenuEvent(QContextMenuEvent* event) {
  menu_->popup(event->globalPos());
  event->accept();
}

void Form1::mnuAbout_Click() {
  ShowMessageBox(this, QString::fromUtf8(kAboutText).arg(kVersion, kReleaseDate, kLicense), QMessageBox::Information,
                 QString::fromUtf8(kAboutCaption));
}
