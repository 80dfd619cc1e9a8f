#pragma once
// Room in Qt's own file dialog for headings and entries in any language. Qt
// sizes the columns of its list of files for English headings ("Size",
// "Type") and short entries, so a longer word ("Dimensione", "Immagine
// PNG") is cut; after this each column is at least as wide as its heading
// needs, and, each time the dialog has read a folder, as its entries in
// sight need, the names' column giving up what it has to spare first: the
// way the window's captions get the room their words need.

class QFileDialog;

// Call once the dialog is made, before it shows. A dialog drawn by the
// desktop rather than by Qt has no columns of Qt's and is left as it is.
void GiveHeadingsRoom(QFileDialog& dialog);
