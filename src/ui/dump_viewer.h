// Viewer of "dump.txt": compartments against the 173 quantities of one of
// the three records of the dump (initial, start of the failing year, during
// it). Reads the dump into a state of its own, so the inputs of the main
// window stay as they are.
#pragma once

#include <QDialog>

#include <filesystem>
#include <memory>

#include "shell/run/shell_state.h"

class QTableWidget;

namespace kovalin {

class RadioGroup;

class DumpViewer : public QDialog {
  Q_OBJECT
 public:
  explicit DumpViewer(const std::filesystem::path& dir, QWidget* parent = nullptr);
  ~DumpViewer() override;

  // Reads the dump and fills the grid; false (see error()) when it cannot.
  bool load();
  const QString& error() const { return error_; }
  // Fills the grid from record 0 (initial), 1 (start of year) or 2 (during).
  void show_record(int which);
  QTableWidget* grid() const { return grid_; }

 signals:
  void dumpDeleted();

 private:
  std::filesystem::path dir_;
  std::unique_ptr<ShellState> st_;
  QTableWidget* grid_ = nullptr;
  RadioGroup* selector_ = nullptr;
  QString error_;
};

}  // namespace kovalin
