// The about window: program name and version and a short description.
#pragma once

#include <QDialog>

#include <filesystem>

namespace kovalin {

class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  explicit AboutWindow(const std::filesystem::path& dir, QWidget* parent = nullptr);
  // "KovalinDEVELOP2.25.1 version: x.y.z" (the version of this build).
  static QString label_text();
};

}  // namespace kovalin
