/*
 * Builds the fields from two tables and moves their texts between the window and the shell state.
 * One index ties a constant together everywhere: its place in SOFT_CONSTANT_KEYS, in fields_ and
 * in the scalars of SoftConstantFields. open_from has to run before save, since it stores the
 * state that save writes to. The values travel as text in both directions, and judging them is
 * left to SAVESOFTCONSTANTS.
 */
#include "ui/soft_constants_window.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/textio.h"

namespace kovalin {

namespace {

// Groups of the scalar constants, as index ranges of the key table.
struct Group {
  const char* tab;
  const char* title;
  int from, to;  // inclusive
};
// Groups of one tab must stand next to each other, because the constructor opens a new page
// whenever the tab name changes. The ranges must reach every index below NSOFTSCALARS, since
// open_from and save use each pointer in fields_ without a null test.
const Group kGroups[] = {
    {"C-cycle and vegetation", " Grass / scrub ", 0, 3},
    {"C-cycle and vegetation", " Deciduous wood ", 4, 7},
    {"C-cycle and vegetation", " Coniferous wood ", 8, 11},
    {"C-cycle and vegetation", " Agriculture ", 12, 15},
    {"C-cycle and vegetation", " Decomposition rate constants and distribution ratios ", 16, 21},
    {"Clay migration, physical weathering", " Clay migration ", 22, 31},
    {"Clay migration, physical weathering", " Physical weathering ", 32, 33},
    {"Cation uptake", " Grass / scrub ", 34, 38},
    {"Cation uptake", " Deciduous wood ", 39, 43},
    {"Cation uptake", " Coniferous wood ", 44, 48},
    {"Cation uptake", " Agriculture ", 49, 53},
};

}  // namespace

SoftConstantsWindow::SoftConstantsWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSoftConstants"));
  setWindowTitle(QStringLiteral("Soft constants (values from SoftConstants.txt if present)"));
  auto* v = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  v->addWidget(tabs);
  QWidget* page = nullptr;
  QVBoxLayout* page_layout = nullptr;
  QString current_tab;
  for (const Group& g : kGroups) {
    if (current_tab != QString::fromLatin1(g.tab)) {
      current_tab = QString::fromLatin1(g.tab);
      // The page starts without a parent; the scroll area takes ownership of it in setWidget, and
      // the tab widget takes the scroll area in addTab.
      page = new QWidget;
      page_layout = new QVBoxLayout(page);
      auto* scroll = new QScrollArea;
      scroll->setWidget(page);
      scroll->setWidgetResizable(true);
      tabs->addTab(scroll, current_tab);
    }
    auto* box = new QGroupBox(QString::fromLatin1(g.title), page);
    auto* form = new QFormLayout(box);
    for (int i = g.from; i <= g.to; ++i) {
      auto* e = new QLineEdit(box);
      e->setObjectName(QStringLiteral("edtSoft%1").arg(i));
      fields_[static_cast<size_t>(i)] = e;
      form->addRow(QString::fromLatin1(SOFT_CONSTANT_KEYS[static_cast<size_t>(i)].key), e);
    }
    page_layout->addWidget(box);
  }
  grid_ = new QTableWidget(NRMINERALS, NRPARAMS, this);
  grid_->setObjectName(QStringLiteral("strgrdMinerals"));
  QStringList rows, cols;
  // Minerals and parameters count from 1 while the grid counts from 0, so mineral 1 with parameter
  // 2 is the cell at row 0, column 1.
  for (int m = 1; m <= NRMINERALS; ++m) rows << QString::fromLatin1(MINERAL_NAMES[static_cast<size_t>(m)]);
  for (int p = 1; p <= NRPARAMS; ++p) cols << QString::fromLatin1(MINERAL_PARAM_TITLES[static_cast<size_t>(p)]);
  grid_->setVerticalHeaderLabels(rows);
  grid_->setHorizontalHeaderLabels(cols);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tabs->addTab(grid_, QStringLiteral("Minerals"));
  save_ = new QPushButton(QStringLiteral("Save"), this);
  save_->setObjectName(QStringLiteral("btbttnSoftConstantSave"));
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  v->addWidget(save_);
  resize(760, 560);
}

// Only the address of st is kept, so the state must outlive any later save. Calling this again
// refills the fields, and setItem deletes the grid items it replaces.
void SoftConstantsWindow::open_from(ShellState& st) {
  st_ = &st;
  setWindowTitle(QString::fromStdString(st.RESULTTXT));
  const SoftConstantFields f = soft_constant_fields(st.soft);
  for (int i = 0; i < NSOFTSCALARS; ++i)
    fields_[static_cast<size_t>(i)]->setText(QString::fromStdString(f.scalars[static_cast<size_t>(i)]));
  for (int m = 1; m <= NRMINERALS; ++m)
    for (int p = 1; p <= NRPARAMS; ++p)
      grid_->setItem(m - 1, p - 1, new QTableWidgetItem(QString::fromStdString(f.minerals[m][p])));
}

// Collects the texts into f, hands them over and shows f again afterwards, because the call may
// have changed it. Returns false without a message when open_from has not run yet.
bool SoftConstantsWindow::save() {
  if (!st_) return false;
  SoftConstantFields f;
  for (int i = 0; i < NSOFTSCALARS; ++i)
    f.scalars[static_cast<size_t>(i)] = fields_[static_cast<size_t>(i)]->text().toStdString();
  for (int m = 1; m <= NRMINERALS; ++m)
    for (int p = 1; p <= NRPARAMS; ++p) {
      // A cell without an item is passed on as an empty text.
      const QTableWidgetItem* it = grid_->item(m - 1, p - 1);
      f.minerals[m][p] = it ? it->text().toStdString() : std::string();
    }
  SoftConstantSaveResult r;
  try {
    r = SAVESOFTCONSTANTS(*st_, f);
  } catch (const std::exception& e) {
    // After an exception the fields keep what the user typed, as the refresh below is not reached.
    if (show_message) show_message(QString::fromStdString(e.what()));
    return false;
  }
  // Fields that are not numbers now read "number!".
  for (int i = 0; i < NSOFTSCALARS; ++i)
    fields_[static_cast<size_t>(i)]->setText(QString::fromStdString(f.scalars[static_cast<size_t>(i)]));
  for (int m = 1; m <= NRMINERALS; ++m)
    for (int p = 1; p <= NRPARAMS; ++p)
      grid_->setItem(m - 1, p - 1, new QTableWidgetItem(QString::fromStdString(f.minerals[m][p])));
  // The messages come after the refresh, so the marked fields are already in the window when the
  // user reads them. They are shown whether or not the file was saved.
  for (const std::string& text : r.messages)
    if (show_message) show_message(QString::fromStdString(text));
  return r.saved;
}

// Affects only the button; a direct call of save still goes through.
void SoftConstantsWindow::set_save_enabled(bool on) { save_->setEnabled(on); }

}  // namespace kovalin
