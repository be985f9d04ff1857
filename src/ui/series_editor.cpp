/*
 * Turns the lines of a series file into table rows and the rows back into lines. The constructor
 * picks the file name and the columns for the kind, builds the widgets and calls load once. On
 * Save, text_of_table joins the cells with blanks, and save puts that text in a trial file, lets
 * the reader of the same kind judge it and then renames it over the series. Both directions depend
 * on has_header_, so that the first line goes to header_ or to the rows, but not to both.
 */
#include "ui/series_editor.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include "shell/between_years/bioturbation_series.h"
#include "shell/between_years/climate_series.h"
#include "shell/between_years/event_series.h"
#include "shell/between_years/fertilization_series.h"

namespace fs = std::filesystem;

namespace kovalin {

namespace {

// The number of titles sets the column count of the table, and with it how load splits a line.
// Except for Bioturbation the last title is the free-text column, so a new field has to go before
// it.
QStringList columns(SeriesKind k) {
  switch (k) {
    case SeriesKind::Climate:
      return {"Years BP", "P (mm/yr)", "EP (mm/yr)", "T January (oC)", "T July (oC)",
              "Plant C (t/ha/yr)", "Manure C (t/ha/yr)", "Vegetation and comment"};
    case SeriesKind::Bioturbation:
      return {"Year", "DTOP (mm)", "DMAX (mm)", "DBOT (mm)", "at DTOP (per mille/yr)",
              "at DMAX (per mille/yr)", "at DBOT (per mille/yr)"};
    case SeriesKind::Fertilization:
      return {"Years BP", "Ca", "Mg", "Na", "K", "Cl", "SO4", "HCO3", "CO3", "Comment"};
    case SeriesKind::Events:
      return {"Year", "Event", "Compartments", "Values"};
  }
  return {};
}

}  // namespace

SeriesEditor::SeriesEditor(const fs::path& dir, SeriesKind kind, QWidget* parent)
    : QDialog(parent), dir_(dir), kind_(kind) {
  // An empty answer from the source-name function falls back to a fixed name, so load and save
  // have a file name either way.
  switch (kind) {
    case SeriesKind::Climate:
      name_ = climate_source_name(dir);
      if (name_.empty()) name_ = "Climate.txt";
      break;
    case SeriesKind::Bioturbation:
      name_ = bioturbation_source_name(dir);
      if (name_.empty()) name_ = "bioturbSET.txt";
      has_header_ = false;
      break;
    case SeriesKind::Fertilization:
      name_ = fertilization_source_name(dir);
      if (name_.empty()) name_ = "Fertilization.txt";
      break;
    case SeriesKind::Events:
      name_ = event_source_name(dir);
      if (name_.empty()) name_ = "Events.txt";
      break;
  }
  free_text_ = kind != SeriesKind::Bioturbation;
  setObjectName(QStringLiteral("frmSeriesEditor"));
  setWindowTitle(QString::fromStdString(name_));
  auto* v = new QVBoxLayout(this);
  header_ = new QLineEdit(this);
  header_->setObjectName(QStringLiteral("edtHeader"));
  if (has_header_) {
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Header line:"), this));
    h->addWidget(header_);
    v->addLayout(h);
  } else {
    // The line edit is in no layout here but is still a child of the dialog, so it would appear on
    // top of the other widgets if it were not hidden.
    header_->setVisible(false);
  }
  const QStringList cols = columns(kind);
  table_ = new QTableWidget(0, static_cast<int>(cols.size()), this);
  table_->setObjectName(QStringLiteral("strgrdSeries"));
  table_->setHorizontalHeaderLabels(cols);
  table_->horizontalHeader()->setStretchLastSection(true);
  v->addWidget(table_, 1);
  auto* buttons = new QHBoxLayout;
  auto* add = new QPushButton(QStringLiteral("Add line"), this);
  auto* remove = new QPushButton(QStringLiteral("Remove line"), this);
  auto* save_button = new QPushButton(QStringLiteral("Save"), this);
  save_button->setObjectName(QStringLiteral("bttnSave"));
  auto* close_button = new QPushButton(QStringLiteral("Close"), this);
  connect(add, &QPushButton::clicked, this, [this] {
    // A new line goes below the current row, or at the end when there is none (currentRow is -1):
    // with row 2 current it becomes row 3.
    const int r = table_->currentRow() >= 0 ? table_->currentRow() + 1 : table_->rowCount();
    table_->insertRow(r);
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    if (table_->currentRow() >= 0) table_->removeRow(table_->currentRow());
  });
  connect(save_button, &QPushButton::clicked, this, [this] { save(); });
  connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
  for (QPushButton* b : {add, remove, save_button, close_button}) buttons->addWidget(b);
  v->addLayout(buttons);
  resize(820, 480);
  // Comes last because load fills header_ and table_ and splits the lines by has_header_ and
  // free_text_.
  load();
}

void SeriesEditor::load() {
  QFile f(QString::fromStdString((dir_ / name_).string()));
  // A file that cannot be opened leaves the table empty, and a later Save can then create it.
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  QTextStream in(&f);
  bool first = true;
  const int ncols = table_->columnCount();
  while (!in.atEnd()) {
    const QString line = in.readLine();
    // The header is taken before the test for blank lines, so an empty first line still counts as
    // the header and not as a skipped row.
    if (first && has_header_) {
      header_->setText(line);
      first = false;
      continue;
    }
    first = false;
    if (line.trimmed().isEmpty()) continue;
    // The leading fields one per column; with a free-text column the rest
    // of the line goes into it as written.
    const int row = table_->rowCount();
    table_->insertRow(row);
    int pos = 0, col = 0;
    // Climate has 8 columns, so 7 fields are split off and "oak and birch" after them stays
    // together in the eighth. Bioturbation splits all 7.
    const int fields = free_text_ ? ncols - 1 : ncols;
    while (col < fields) {
      while (pos < line.size() && line[pos].isSpace()) ++pos;
      int end = pos;
      while (end < line.size() && !line[end].isSpace()) ++end;
      if (end == pos) break;
      table_->setItem(row, col++, new QTableWidgetItem(line.mid(pos, end - pos)));
      pos = end;
    }
    const QString rest = line.mid(pos).trimmed();
    // Without a free-text column, surplus fields join the last cell, so a line "1 2 3 4 5 6 7 8"
    // ends in a cell "7 8" and nothing is dropped. The text is built before setItem, which deletes
    // the old item.
    if (!rest.isEmpty()) {
      const int c = ncols - 1;
      const QTableWidgetItem* old = table_->item(row, c);
      const QString text = free_text_ || !old ? rest : old->text() + QLatin1Char(' ') + rest;
      table_->setItem(row, c, new QTableWidgetItem(text));
    }
  }
}

QString SeriesEditor::text_of_table() const {
  QString out;
  if (has_header_) out += header_->text() + QLatin1Char('\n');
  for (int r = 0; r < table_->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < table_->columnCount(); ++c) {
      const QTableWidgetItem* it = table_->item(r, c);
      // Cells of an added line have no item until something is entered, so a null item counts as
      // blank.
      const QString t = it ? it->text().trimmed() : QString();
      if (!t.isEmpty()) cells << t;
    }
    if (!cells.isEmpty()) out += cells.join(QLatin1Char(' ')) + QLatin1Char('\n');
  }
  return out;
}

bool SeriesEditor::save() {
  // The table is written to a file beside the series and read back by the
  // series' reader; the series is replaced only when the reader accepts it.
  const fs::path target = dir_ / name_;
  // The trial file lies in the same folder as the series, so the final rename stays within one
  // file system.
  const fs::path trial = dir_ / (name_ + ".edit");
  {
    // The inner block destroys f at its end, which flushes and closes the file before the reader
    // opens it.
    QFile f(QString::fromStdString(trial.string()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
      if (show_message) show_message(QStringLiteral("Cannot write ") + QString::fromStdString(trial.string()));
      return false;
    }
    f.write(text_of_table().toUtf8());
  }
  std::error_code ec;
  try {
    // Only the check matters here: what the readers return is dropped, and an exception is the
    // sign of refusal.
    switch (kind_) {
      case SeriesKind::Climate: read_climate_source(trial); break;
      case SeriesKind::Bioturbation: read_bioturbation_source(trial); break;
      case SeriesKind::Fertilization: read_fertilization_source(trial); break;
      case SeriesKind::Events: read_event_source(trial); break;
    }
  } catch (const std::exception& e) {
    fs::remove(trial, ec);
    // The reader names the trial file; the user knows it by the series' name.
    QString why = QString::fromStdString(e.what());
    // The full path is replaced before the bare file name. In the other order the name inside the
    // path would change first, the path would no longer match, and the folder would stay in the
    // message.
    why.replace(QString::fromStdString(trial.string()), QString::fromStdString(name_));
    why.replace(QString::fromStdString(trial.filename().string()), QString::fromStdString(name_));
    if (show_message) show_message(why);
    return false;
  }
  // With ec passed in, a failed rename is reported below instead of thrown, and the trial file is
  // removed.
  fs::rename(trial, target, ec);
  if (ec) {
    fs::remove(trial, ec);
    if (show_message) show_message(QStringLiteral("Cannot replace ") + QString::fromStdString(name_));
    return false;
  }
  return true;
}

}  // namespace kovalin
