// The soft-constants window: every adjustable model constant in a field,
// the mineral dissolution parameters in a grid, and the save command that
// checks the fields and writes a new "SoftConstants.txt".
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "shell/inputs/soft_constants_file.h"
#include "shell/run/shell_state.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kovalin {

class SoftConstantsWindow : public QDialog {
  Q_OBJECT
 public:
  explicit SoftConstantsWindow(QWidget* parent = nullptr);

  std::function<void(const QString& text)> show_message;

  // Fills every field from the current values of `st` (kept for saving).
  void open_from(ShellState& st);
  // The save command; true when the file was written.
  bool save();
  void set_save_enabled(bool on);

  QLineEdit* scalar_field(int i) const { return fields_[static_cast<size_t>(i)]; }
  QTableWidget* mineral_grid() const { return grid_; }

 private:
  ShellState* st_ = nullptr;
  std::array<QLineEdit*, NSOFTSCALARS> fields_{};
  QTableWidget* grid_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace kovalin
