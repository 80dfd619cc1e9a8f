#include <QApplication>

#include "program_dir.h"
#include "startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Ruota");
  return RunProgram(ProgramDirectory());
}
