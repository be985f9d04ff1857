/*
 * Shows the variables stored in "dump.txt" as a table with one row per quantity and one column per
 * compartment. The constructor only builds the widgets; load() then parses the file into the
 * dialog's own state and has show_record() copy the selected record into the grid. Later clicks on
 * the radio buttons call show_record() again on that same state, so the file is read once and
 * load() has to succeed before the dialog is shown.
 */
#include "ui/dump_viewer.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "shell/run/crash_dump.h"
#include "ui/main_window.h"

namespace kovalin {

DumpViewer::DumpViewer(const std::filesystem::path& dir, QWidget* parent)
    : QDialog(parent), dir_(dir), st_(std::make_unique<ShellState>(dir)) {
  setObjectName(QStringLiteral("frmMemDump"));
  setWindowTitle(QStringLiteral("Contents of variables at time of crash"));
  auto* v = new QVBoxLayout(this);
  selector_ = new RadioGroup(
      QStringLiteral("rdgrpDumpGroup"), QStringLiteral(" Select the group of data to be visualized below "),
      {QStringLiteral("Initial data (year 1)"), QStringLiteral("Data at start of current year"),
       QStringLiteral("Data during current year")},
      3, this);
  // Checking a button from code does not emit clicked, so no record is requested here, while the
  // grid does not exist yet; load() picks up this index.
  selector_->setItemIndex(2);
  connect(selector_, &RadioGroup::clicked, this, &DumpViewer::show_record);
  v->addWidget(selector_);
  auto* box = new QGroupBox(QStringLiteral(" Data values per compartment "), this);
  auto* bv = new QVBoxLayout(box);
  grid_ = new QTableWidget(box);
  grid_->setObjectName(QStringLiteral("strgrdDump"));
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  bv->addWidget(grid_);
  v->addWidget(box, 1);
  auto* buttons = new QHBoxLayout;
  auto* exit = new QPushButton(QStringLiteral("Exit"), this);
  auto* del = new QPushButton(QStringLiteral("Exit and delete file containing dump"), this);
  connect(exit, &QPushButton::clicked, this, &QDialog::close);
  connect(del, &QPushButton::clicked, this, [this] {
    // The error_code overload keeps a failed removal from throwing out of the slot.
    std::error_code ec;
    std::filesystem::remove(dir_ / "dump.txt", ec);
    emit dumpDeleted();
    close();
  });
  buttons->addWidget(exit);
  buttons->addWidget(del);
  v->addLayout(buttons);
  resize(900, 600);
}

DumpViewer::~DumpViewer() = default;

bool DumpViewer::load() {
  try {
    setWindowTitle(QString::fromStdString(READDUMP(*st_, dir_ / "dump.txt")));
  } catch (const std::exception& e) {
    error_ = QString::fromStdString(e.what());
    return false;
  }
  show_record(selector_->itemIndex());
  return true;
}

void DumpViewer::show_record(int which) {
  const DATAREC& d = which == 0 ? *st_->DATAINIT : which == 1 ? *st_->DATAYEARIN : *st_->DATAYEAROUT;
  // The layer count of the initial record sets the columns for whichever record is shown.
  const int n = std::clamp(st_->DATAINIT->NOLAYERS, 0, MAXLAYERS);
  // clear() drops items and headers but keeps the dimensions, hence the two calls after it.
  grid_->clear();
  grid_->setRowCount(DUMP_QUANTITIES);
  grid_->setColumnCount(n);
  QStringList rows, cols;
  const auto& labels = dump_labels();
  for (int q = 1; q <= DUMP_QUANTITIES; ++q) rows << QString::fromStdString(labels[static_cast<size_t>(q)]);
  for (int i = 1; i <= n; ++i) cols << QString::number(i);
  grid_->setVerticalHeaderLabels(rows);
  grid_->setHorizontalHeaderLabels(cols);
  for (int q = 1; q <= DUMP_QUANTITIES; ++q)
    for (int i = 1; i <= n; ++i) {
      // Calcite and gypsum were read back as the mass fractions written.
      const double value = q == 23 ? d.CALCITEA[i] : q == 24 ? d.GYPA[i] : dump_value(d, q, i);
      // The grid takes ownership of the item. Quantities and layers count from 1, cells from 0: q
      // = 23, i = 1 lands in row 22, column 0.
      grid_->setItem(q - 1, i - 1, new QTableWidgetItem(QString::number(value, 'g', 8)));
    }
}

}  // namespace kovalin
