#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Ruota");
  QWidget window;
  window.setWindowTitle("Ruota");
  window.show();
  return QApplication::exec();
}
