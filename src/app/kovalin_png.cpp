// kovalin-png: depth-time images of time-depth variables of an output folder
// as PNG files, without a display. Exit status: 0 written, 2 usage or input
// error.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QtGlobal>
#include <QString>

#include "app/depth_time_png.h"
#include "core/textio.h"
#include "shell/outputs/output_variables.h"

namespace fs = std::filesystem;
using namespace kovalin;

namespace {

// Qt's notes about the missing runtime folder of a desktop session do not
// concern a program without a display.
void quiet_handler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  if (msg.startsWith("QStandardPaths:")) return;
  if (type != QtDebugMsg) std::cerr << "kovalin-png: " << msg.toStdString() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: kovalin-png FOLDER OUTFOLDER VARIABLE...\n"
                 "Writes OUTFOLDER/<name>.png for each time-depth variable of the output folder "
                 "FOLDER (shown or blank-free name).\n";
    return 2;
  }
  // No display is needed: the image is painted in memory.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(quiet_handler);
  int qargc = 1;
  QGuiApplication app(qargc, argv);
  const fs::path folder = argv[1], out = argv[2];
  std::vector<int> vars;
  for (int i = 3; i < argc; ++i) {
    const auto k = find_output_variable(argv[i]);
    if (!k) {
      std::cerr << "kovalin-png: \"" << printable(argv[i]) << "\" is not a time-depth variable\n";
      return 2;
    }
    vars.push_back(*k);
  }
  for (int k : vars) {
    try {
      const TimeDepthTable t = read_time_depth_file(folder / time_depth_file_name(k));
      const QImage img = depth_time_png(t, QString::fromStdString(std::string(output_variables()[k].name)));
      const fs::path target = out / (blank_free_name(k) + ".png");
      const fs::path tmp = out / (blank_free_name(k) + ".png.partial");
      if (!img.save(QString::fromStdString(tmp.string()), "PNG")) {
        std::cerr << "kovalin-png: cannot write " << printable(tmp.string()) << "\n";
        return 2;
      }
      fs::rename(tmp, target);
      std::cout << target.string() << "\n";
    } catch (const std::exception& e) {
      std::cerr << "kovalin-png: " << printable(e.what()) << "\n";
      return 2;
    }
  }
  return 0;
}
