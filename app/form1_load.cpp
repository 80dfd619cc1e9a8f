// The load event of the window.
#include <memory>
#include <new>
#include <string>

#include <QFile>
#include <QFileInfo>

#include "angle_tables.h"
#include "form1.h"
#include "form1_layout.h"
#include "gif_loader.h"
#include "picture_box.h"
#include "program_dir.h"
#include "turn_export.h"

namespace {

std::unique_ptr<Picture> LoadOrFail(const QString& directory, const char* name) {
  const QString path = PathInDirectory(directory, QString::fromUtf8(name));
  LoadResult loaded = LoadPicture(QFile::encodeName(path).toStdString());
  if (loaded.picture == nullptr) throw LoadFailure(loaded.error);
  return std::move(loaded.picture);
}

// The shipped pair as the command line reads it without a SOURCE.
TurnOrigin ShippedOrigin(const QString& directory, const Picture& source) {
  TurnOrigin origin;
  origin.canvasPath = QFileInfo(PathInDirectory(directory, QString::fromUtf8(Form1::kCanvasFile))).absoluteFilePath();
  origin.sourcePath = QFileInfo(PathInDirectory(directory, QString::fromUtf8(Form1::kSourceFile))).absoluteFilePath();
  origin.inputs = {origin.canvasPath, origin.sourcePath};
  origin.colours = ColoursDrawnFrom(source);
  return origin;
}

// Runs the steps that take the file `name` into its box; memory that runs
// out there is reported with the file's name, as every other load error is.
template <typename Steps>
void ForFile(const char* name, Steps&& steps) {
  try {
    steps();
  } catch (const std::bad_alloc&) {
    throw LoadFailure(std::string(name) + ": " + std::string(kOutOfMemory));
  }
}

}  // namespace

void Form1::Form_Load() {
  // Pictures given from outside come converted and complete; the shipped
  // pair is read from the program's directory.
  const bool given = givenPictures_.canvas != nullptr;
  ForFile(kCanvasFile, [this, given] {
    Pictbox->SetPicture(given ? std::move(givenPictures_.canvas) : LoadOrFail(pictureDirectory_, kCanvasFile));
    FitToCanvas(given ? Follow::Canvas : Follow::Blocks);
  });

  ForFile(kSourceFile, [this, given] {
    std::unique_ptr<Picture> source =
        given ? std::move(givenPictures_.source) : LoadOrFail(pictureDirectory_, kSourceFile);
    // The tables have an entry for each of 256 byte columns and 256 rows;
    // the remap walks every byte of a row, padding included, so the stride
    // counts.
    if (source->Stride() > kTableSize || source->Height() > kTableSize) {
      throw LoadFailure(std::string(kSourceFile) + ": the picture is " + std::to_string(source->Width()) +
                        "x" + std::to_string(source->Height()) +
                        " pixels; the largest source this program turns is 256x256");
    }
    Pictbuf->SetPicture(std::move(source));
    origin_ = given ? std::move(givenPictures_.origin) : ShippedOrigin(pictureDirectory_, *Pictbuf->GetPicture());
  });

  FillAngleTables(state_);
  dorotate();
}
