#pragma once
// The window's own texts, in Italian. The bare window of the start-up
// benchmark shows the same ones.

inline constexpr const char* kMainWindowCaption = "Ruota";
inline constexpr const char* kSweepButtonCaption = "Ruota da solo";
// Ten spaces between "immagini" and "by": 41 characters in all.
inline constexpr const char* kCreditLabelCaption = "Rotazione immagini          by Team Ruota";

// The context menu's entries; the dialogs they open take the same words,
// without the ellipsis, as their titles.
inline constexpr const char* kOpenCaption = "Apri immagine…";
inline constexpr const char* kSaveCaption = "Salva fotogramma…";
inline constexpr const char* kExportCaption = "Esporta rotazione…";
inline constexpr const char* kSpinCaption = "Esporta giro completo…";
inline constexpr const char* kAboutCaption = "Informazioni su Ruota";

// The file dialogs' filters, the export's progress and the about box.
inline constexpr const char* kPicturesFilter = "Immagini";
inline constexpr const char* kAllFilesFilter = "Tutti i file (*)";
inline constexpr const char* kGifFilter = "Immagini GIF (*.gif)";
inline constexpr const char* kPngFilter = "Immagini PNG (*.png)";
inline constexpr const char* kWebpFilter = "Immagini WebP animate (*.webp)";
// The frames of a turn as one PNG file each, in the folder named.
inline constexpr const char* kPngFramesFilter = "Fotogrammi PNG in una cartella (*)";
inline constexpr const char* kExportProgress = "Esportazione della rotazione in corso…";
inline constexpr const char* kSpinProgress = "Esportazione del giro completo in corso…";
inline constexpr const char* kCancelCaption = "Annulla";
// The version, its release date and the licence's name.
inline constexpr const char* kAboutText = "Ruota %1 (%2)\nLicenza: %3";
