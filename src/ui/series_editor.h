// A table that edits one scenario series file ("Climate.txt",
// "bioturbSET.txt", "Fertilization.txt", "Events.txt"). Saving checks the
// whole table with the series' own reader and replaces the file only when
// the reader accepts it.
#pragma once

#include <QDialog>

#include <filesystem>
#include <functional>

class QLineEdit;
class QTableWidget;

namespace kovalin {

enum class SeriesKind { Climate = 0, Bioturbation = 1, Fertilization = 2, Events = 3 };

class SeriesEditor : public QDialog {
  Q_OBJECT
 public:
  SeriesEditor(const std::filesystem::path& dir, SeriesKind kind, QWidget* parent = nullptr);

  std::function<void(const QString& text)> show_message;

  // Name of the file edited in the working folder.
  const std::string& file_name() const { return name_; }
  QTableWidget* table() const { return table_; }
  QLineEdit* header() const { return header_; }
  // Checks the table with the series reader and writes the file; false
  // (with the reader's complaint shown) when a field is wrong.
  bool save();

 private:
  void load();
  QString text_of_table() const;

  std::filesystem::path dir_;
  SeriesKind kind_;
  std::string name_;
  bool has_header_ = true;
  bool free_text_ = false;  // the last column holds the rest of the line
  QTableWidget* table_ = nullptr;
  QLineEdit* header_ = nullptr;
};

}  // namespace kovalin
