// kovalin: the desktop window. The working folder is the current folder.
#include <QApplication>

#include <filesystem>

#include "ui/main_window.h"
#include "ui/numeric_locale.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kovalin::use_c_numeric_locale();
  kovalin::MainWindow w(std::filesystem::current_path());
  w.show();
  return app.exec();
}
