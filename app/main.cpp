#include <QApplication>

#include "program_dir.h"
#include "startup.h"
#include "version.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Ruota");
  QApplication::setApplicationVersion(kVersion);
  return RunProgram(ProgramDirectory());
}
