/*
 * Drives a simulation from the desktop: the user reads four input files in a fixed order, sets the
 * scenario, starts one run and watches its progress and its depth-time panels. The shared
 * ShellState carries the results of each read, and its READ...OK flags unlock the next button and
 * finally the run. BTTNRUNCLICK copies the controls into a RunSettings, hands it with the state to
 * a QtRunHost and starts a RunThread; from then on the state belongs to that thread and the window
 * learns of it through the host's signals. Activating the window refreshes what depends on files
 * in the working folder and may start the batch file, so FORMACTIVATE has to stay repeatable and
 * has to do nothing once a run has started.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "shell/inputs/atmosphere_series.h"
#include "shell/run/batch_file.h"
#include "ui/about_window.h"
#include "ui/dump_viewer.h"
#include "ui/screen_variables.h"
#include "ui/series_editor.h"
#include "ui/soft_constants_window.h"

namespace fs = std::filesystem;

namespace kovalin {

namespace {

// Heights (pixels) of the console memo, small and large.
constexpr int kSmallConsole = 20;
constexpr int kLargeConsole = 150;

// The error_code overload reports a folder that cannot be examined as "not there" instead of
// throwing, so the callers, many of them Qt event handlers, need no try block.
bool exists_in(const fs::path& dir, const char* name) {
  std::error_code ec;
  return fs::exists(dir / name, ec);
}

QString to_q(const std::string& s) { return QString::fromStdString(s); }

// The index in the table below is the step in the reading chain. It also indexes read_buttons_ and
// viewers_, the items of rdgrpChooseDisplay and the cases in load_initial_file, so reordering the
// rows means changing all of these together.
struct ReadButton {
  const char* name;     // object name, also the handler name of the traces
  const char* caption;
  const char* viewer;
  const char* filter;
};
const ReadButton kReadButtons[4] = {
    {"btbttnOpenDefaultPercol", "Read initial soil+water data", "mmDefaultPercol",
     "Percol input files (*.txt)"},
    {"btbttnOpenEquilibrium", "Read equilibrium constants", "mmEquilibrium",
     "Equilibrium constant input files (*.txt)"},
    {"btbttnOpenDefaultCModel", "Read C-turnover ", "mmDefaultCModel",
     "C-model input files (*.txt)"},
    {"btbttnOpenWeathering", "Read initial mineralogy", "mmWeatheringData",
     "Weathering rates input files (*.txt)"}};

// Returns the pointer with its own type, so a widget can be created, named and stored in a typed
// member in one expression.
template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace

// ---- RadioGroup -------------------------------------------------------------

RadioGroup::RadioGroup(const QString& name, const QString& caption, const QStringList& items,
                       int columns, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  setObjectName(name);
  auto* grid = new QGridLayout(this);
  // The position in the list becomes the button id, which is what itemIndex() and the clicked
  // signal hand out. Buttons fill the grid row by row: with 3 columns, item 4 goes to row 1,
  // column 1. The column count must therefore be at least 1.
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    group_->addButton(b, i);
    grid->addWidget(b, i / columns, i % columns);
  }
  // idClicked reports clicks by the user but not setChecked(), so setItemIndex() changes the
  // choice without running the handlers connected to clicked. Code that needs their effect has to
  // call it itself.
  connect(group_, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

// Gives -1 while no button is checked; callers that use the result as an index or an enum value
// have to allow for that.
int RadioGroup::itemIndex() const { return group_->checkedId(); }

// An index without a button is ignored and the present choice stays, so passing -1 does not clear
// the group.
void RadioGroup::setItemIndex(int i) {
  if (QAbstractButton* b = group_->button(i)) b->setChecked(true);
}

// ---- Construction -------------------------------------------------------------

MainWindow::MainWindow(const fs::path& dir, QWidget* parent)
    : QMainWindow(parent), dir_(dir), st_(std::make_unique<ShellState>(dir)) {
  setObjectName(QStringLiteral("frmMAIN"));
  // File choice and messages go through these two function members, so whoever owns the window can
  // replace the modal dialogs by assigning other functions. A cancelled dialog returns an empty
  // string, which the callers test.
  choose_file = [this](const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(this, title, QString::fromStdString(dir_.string()), filter);
  };
  show_message = [this](const QString& text) {
    QMessageBox::information(this, QString::fromLatin1(kProgram), text);
  };
  st_->log.on_trace = nullptr;
  build_controls();
  // Has to follow build_controls(), because it sets properties of widgets created there.
  FORMCREATE();
}

MainWindow::~MainWindow() {
  // thread_ is set from the start of a run until on_run_finished clears it. The wait is essential:
  // the thread works on *st_ and *host_, which are members and are destroyed as soon as this body
  // ends.
  if (thread_) {
    // A window destroyed during a run (end of the program) stops the run
    // after the current year and waits for it.
    if (host_) host_->set_abort(true);
    thread_->wait();
  }
}

void MainWindow::message(const QString& text) const {
  if (show_message) show_message(text);
}

void MainWindow::trace(const std::string& text) { st_->log.SINGLETRACEWRITELN(text); }

void MainWindow::build_controls() {
  auto* menu = menuBar()->addMenu(tr("&Menu"));
  Settings1 = named(menu->addAction(QStringLiteral("Soft constants")), "Settings1");
  Showmemorydump1 =
      named(menu->addAction(QStringLiteral("memory dump (A previous run)")), "Showmemorydump1");
  About1 = named(menu->addAction(QStringLiteral("About")), "About1");
  // Hidden until FORMCREATE has tried to load the soft constants, so the window for them cannot be
  // opened on a state without values.
  Settings1->setVisible(false);
  connect(Settings1, &QAction::triggered, this, [this] {
    soft_window_->open_from(*st_);
    soft_window_->show();
  });
  connect(About1, &QAction::triggered, this, [this] {
    AboutWindow about(dir_, this);
    about.exec();
  });
  connect(Showmemorydump1, &QAction::triggered, this, [this] {
    auto* v = new DumpViewer(dir_, this);
    // The viewer is not modal and outlives this handler, so it deletes itself when closed. The
    // failure branch below closes it for the same reason, and only after its error text has been
    // shown.
    v->setAttribute(Qt::WA_DeleteOnClose);
    connect(v, &DumpViewer::dumpDeleted, this, [this] { Showmemorydump1->setVisible(false); });
    if (v->load()) v->show();
    else {
      message(v->error());
      v->close();
    }
  });

  tbcntrlSHELL = named(new QTabWidget(this), "tbcntrlSHELL");
  // The order of these calls fixes the tab numbers 0, 1 and 2 that TBCNTRLSHELLCHANGE tests and
  // that other methods pass to setCurrentIndex().
  tbcntrlSHELL->addTab(build_initial_page(), QStringLiteral("Input: Initial data year 1"));
  tbcntrlSHELL->addTab(build_multiple_page(), QStringLiteral("Input: Multiple year data"));
  tbcntrlSHELL->addTab(build_screen_page(), QStringLiteral("Runtime screen output"));
  // Connected after the pages are added: the first addTab() already changes the current index, and
  // the handler would then reach for group boxes of pages not built yet.
  connect(tbcntrlSHELL, &QTabWidget::currentChanged, this, [this] { TBCNTRLSHELLCHANGE(); });

  auto* central = new QWidget(this);
  auto* v = new QVBoxLayout(central);
  v->addWidget(tbcntrlSHELL, 1);
  v->addWidget(build_progress_bar());
  mmDOS = named(new QPlainTextEdit(central), "mmDOS");
  mmDOS->setReadOnly(true);
  mmDOS->setFixedHeight(kSmallConsole);
  mmDOS->setVisible(false);
  // Mouse events of a text edit arrive at its viewport, not at the edit itself, so the filter that
  // catches clicks for MMDOSCLICK sits there.
  mmDOS->viewport()->installEventFilter(this);
  v->addWidget(mmDOS);
  lblNOTE = named(new QLabel(central), "lblNOTE");
  v->addWidget(lblNOTE);
  setCentralWidget(central);
  soft_window_ = new SoftConstantsWindow(this);
  soft_window_->show_message = [this](const QString& t) { message(t); };
}

QWidget* MainWindow::build_initial_page() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  grpbxInitialRunData = named(new QGroupBox(QStringLiteral(" Data for year 1 "), page),
                              "grpbxInitialRunData");
  outer->addWidget(grpbxInitialRunData);
  auto* g = new QGridLayout(grpbxInitialRunData);
  auto* buttons = new QVBoxLayout;
  for (int i = 0; i < 4; ++i) {
    read_buttons_[i] = named(new QPushButton(QString::fromLatin1(kReadButtons[i].caption)),
                             kReadButtons[i].name);
    // Only the soil and water file can be read at first; enable_after_reads() opens the other
    // three one by one as the chain succeeds.
    read_buttons_[i]->setEnabled(i == 0);
    connect(read_buttons_[i], &QPushButton::clicked, this, [this, i] { read_initial_file(i); });
    buttons->addWidget(read_buttons_[i]);
    viewers_[i] = named(new QPlainTextEdit, kReadButtons[i].viewer);
    viewers_[i]->setReadOnly(true);
    viewers_[i]->setEnabled(false);
    viewers_[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
    viewers_[i]->setVisible(false);
    // The four viewers share the same grid cells. That works because show_viewer() hides them all
    // before it shows at most one.
    g->addWidget(viewers_[i], 0, 1, 3, 1);
  }
  chckbxShow = named(new QCheckBox(QStringLiteral("Show read input")), "chckbxShow");
  buttons->addWidget(chckbxShow);
  rdgrpChooseDisplay =
      new RadioGroup(QStringLiteral("rdgrpChooseDisplay"), QString(),
                     {QStringLiteral("Show soil data "), QStringLiteral("Show equilibrium constants"),
                      QStringLiteral("Show C-turnover data"), QStringLiteral("Show minerals data")},
                     1, grpbxInitialRunData);
  rdgrpChooseDisplay->setItemIndex(0);
  rdgrpChooseDisplay->setEnabled(false);
  buttons->addWidget(rdgrpChooseDisplay);
  connect(chckbxShow, &QCheckBox::clicked, this, [this] { show_viewer(); });
  connect(rdgrpChooseDisplay, &RadioGroup::clicked, this, [this] { show_viewer(); });
  bttnErrorInputs = named(new QPushButton(QStringLiteral("Show input errors")), "bttnErrorInputs");
  bttnErrorInputs->setVisible(false);
  connect(bttnErrorInputs, &QPushButton::clicked, this, [this] {
    // A later activation of the window moves "Messages.txt" aside; the
    // messages of the inputs are then in "MessagesOLD.txt".
    const char* name = exists_in(dir_, "Messages.txt") ? "Messages.txt" : "MessagesOLD.txt";
    QFile f(QString::fromStdString((dir_ / name).string()));
    QString text;
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) text = QString::fromUtf8(f.readAll());
    // The window has no parent, so nothing else would free it; the attribute below makes it delete
    // itself on closing. It opens even when the file could not be read, then with empty text.
    auto* w = new QPlainTextEdit;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setObjectName(QStringLiteral("frmNonFatal"));
    w->setWindowTitle(QStringLiteral("Non-fatal error messages"));
    w->setReadOnly(true);
    w->setPlainText(text);
    w->resize(640, 360);
    w->show();
  });
  buttons->addWidget(bttnErrorInputs);
  grpbxEditData = named(new QGroupBox(QStringLiteral(" Edit read data on  ")), "grpbxEditData");
  auto* e = new QVBoxLayout(grpbxEditData);
  btbttnEditSoilData = named(new QPushButton(QStringLiteral("soil+water")), "btbttnEditSoilData");
  btbttnEditEquilibria = named(new QPushButton(QStringLiteral("equilibria")), "btbttnEditEquilibria");
  btbttnEditCTurnover = named(new QPushButton(QStringLiteral("C-turnover")), "btbttnEditCTurnover");
  btbttnEditWeathering = named(new QPushButton(QStringLiteral("weathering")), "btbttnEditWeathering");
  for (QPushButton* b : {btbttnEditSoilData, btbttnEditEquilibria, btbttnEditCTurnover,
                         btbttnEditWeathering}) {
    b->setEnabled(false);
    e->addWidget(b);
  }
  btbttnEditEquilibria->setVisible(false);
  btbttnEditCTurnover->setVisible(false);
  btbttnEditWeathering->setVisible(false);
  connect(btbttnEditSoilData, &QPushButton::clicked, this, [this] {
    Showmemorydump1->setVisible(false);
    message(QStringLiteral(
        "The soil-data editor is not part of this version: edit the soil & water file in a "
        "text editor and read it again."));
  });
  connect(btbttnEditWeathering, &QPushButton::clicked, this,
          [this] { Showmemorydump1->setVisible(false); });
  buttons->addWidget(grpbxEditData);
  buttons->addStretch(1);
  g->addLayout(buttons, 0, 0, 3, 1);
  g->setColumnStretch(1, 1);
  return page;
}

QWidget* MainWindow::build_multiple_page() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  grpbxMultipleRunData = named(new QGroupBox(QStringLiteral(" Multiple years run data ")),
                               "grpbxMultipleRunData");
  // Stays hidden until TBCNTRLSHELLCHANGE finds the mineralogy, the last link of the chain, read
  // without failure.
  grpbxMultipleRunData->setVisible(false);
  outer->addWidget(grpbxMultipleRunData);
  auto* g = new QGridLayout(grpbxMultipleRunData);
  int row = 0;

  // Years and progress.
  auto* years = new QHBoxLayout;
  years->addWidget(new QLabel(QStringLiteral("Number of years:")));
  spndtMultipleYears = named(new QSpinBox, "spndtMultipleYears");
  spndtMultipleYears->setRange(1, MAXNOYEARS);
  years->addWidget(spndtMultipleYears);
  lblYearsMax = named(new QLabel, "lblYearsMax");
  years->addWidget(lblYearsMax);
  years->addStretch(1);
  g->addLayout(years, row++, 0, 1, 2);
  // Connected after setRange(), which already moves the value from 0 to 1: the handler uses
  // spndtTraceStart and the progress bar, and neither exists at this point. Lowering the maximum
  // also pulls the trace start down: with 5 years, a start of 8 becomes 5.
  connect(spndtMultipleYears, &QSpinBox::valueChanged, this, [this](int n) {
    ggProgressMultipleYears->setRange(0, n);
    spndtTraceStart->setMaximum(n);
  });

  // Options.
  auto* opts = new QVBoxLayout;
  chckbxCapacity = named(new QCheckBox(QStringLiteral("Capacity (tipping-bucket) water flow")),
                         "chckbxCapacity");
  chckbxDailyTDD = named(new QCheckBox(QStringLiteral("Daily time-depth files of the screen variables")),
                         "chckbxDailyTDD");
  chckbxTurningPlow = named(new QCheckBox(QStringLiteral("Turning plough in agricultural years")),
                            "chckbxTurningPlow");
  chckbxKeepFiles = named(new QCheckBox(QStringLiteral("Keep the yearly files of the process model")),
                          "chckbxKeepFiles");
  chckbxDOS = named(new QCheckBox(QStringLiteral("Run DOS-version")), "chckbxDOS");
  chckbxClayMigration = named(
      new QCheckBox(QStringLiteral("Simulate clay migration (change parameters via SoftConstants)")),
      "chckbxClayMigration");
  // The box is hidden but still read by settings_from_controls(), so its tick is what switches
  // clay migration on for the run.
  chckbxClayMigration->setChecked(true);
  chckbxClayMigration->setVisible(false);
  chckbxPhysWeath = named(
      new QCheckBox(QStringLiteral("Simulate physical weathering (change parameters via SoftConstants)")),
      "chckbxPhysWeath");
  chckbxPhysWeath->setChecked(true);
  chckbxSpecialClimate = named(
      new QCheckBox(QStringLiteral("Monthly data (for each year) to be read from files")),
      "chckbxSpecialClimate");
  for (QCheckBox* b : {chckbxCapacity, chckbxDailyTDD, chckbxTurningPlow, chckbxKeepFiles, chckbxDOS,
                       chckbxClayMigration, chckbxPhysWeath, chckbxSpecialClimate})
    opts->addWidget(b);
  auto* onoff = new QHBoxLayout;
  chckbxOnOff = named(new QCheckBox(QStringLiteral("on/off")), "chckbxOnOff");
  lblOnOff = named(new QLabel(QStringLiteral("OFF =no rate modifiers RPM+DPM+BIO+HUM")), "lblOnOff");
  onoff->addWidget(chckbxOnOff);
  onoff->addWidget(lblOnOff);
  onoff->addStretch(1);
  opts->addLayout(onoff);
  connect(chckbxOnOff, &QCheckBox::toggled, this, [this](bool on) {
    lblOnOff->setText(on ? QStringLiteral("ON  =rate modifiers RPM+DPM+BIO+HUM in FORCED.txt")
                         : QStringLiteral("OFF =no rate modifiers RPM+DPM+BIO+HUM"));
  });
  connect(chckbxClayMigration, &QCheckBox::clicked, this, [this] { SHOWWINDOWHEADER(); });
  connect(chckbxPhysWeath, &QCheckBox::clicked, this, [this] { SHOWWINDOWHEADER(); });
  connect(chckbxSpecialClimate, &QCheckBox::toggled, this, [this](bool on) {
    if (on && monthly_temp_.empty()) ask_monthly_files();
  });
  // This option may be changed while a run is in progress, so it is passed on to the host at once.
  // Before the first run there is no host, and the tick reaches the run through
  // settings_from_controls().
  connect(chckbxDailyTDD, &QCheckBox::toggled, this, [this](bool on) {
    if (host_) host_->set_daily_tdd(on);
  });
  g->addLayout(opts, row, 0);

  // Scenario series.
  auto* series = new QGroupBox(QStringLiteral(" Scenario series "));
  auto* sg = new QGridLayout(series);
  // Holds the addresses of the member pointers, so that the loop below can create each widget and
  // store it in its member.
  struct S {
    QCheckBox** box;
    const char* box_name;
    const char* caption;
    QPushButton** button;
    const char* button_name;
  };
  const S s[4] = {
      {&chckbxClimate, "chckbxClimate", "Climate.txt", &btbttnClimateChange, "btbttnClimateChange"},
      {&chckbxBioturbation, "chckbxBioturbation", "BioturbINT.txt", &btbttnBioTurbation,
       "btbttnBioTurbation"},
      {&chckbxFertilization, "chckbxFertilization", "Fertilization.txt", &btbttnFertilizationChange,
       "btbttnFertilizationChange"},
      {&chckbxEvents, "chckbxEvents", "Events.txt", &btbttnEventsChange, "btbttnEventsChange"}};
  for (int i = 0; i < 4; ++i) {
    *s[i].box = named(new QCheckBox(QString::fromLatin1(s[i].caption)), s[i].box_name);
    *s[i].button = named(new QPushButton(QStringLiteral("Edit...")), s[i].button_name);
    sg->addWidget(*s[i].box, i, 0);
    sg->addWidget(*s[i].button, i, 1);
    // The lambda needs copies of the two pointers, because the table s is gone once this function
    // returns, long before a click arrives.
    QCheckBox* box = *s[i].box;
    QPushButton* button = *s[i].button;
    connect(box, &QCheckBox::clicked, this, [box, button] { button->setEnabled(!box->isChecked()); });
    // The row number is cast to SeriesKind in open_series_editor(), so the rows of the table must
    // keep the order of that enumeration.
    connect(button, &QPushButton::clicked, this, [this, i] { open_series_editor(i); });
  }
  btbttnd14C = named(new QPushButton(QStringLiteral("Import delta14C values")), "btbttnd14C");
  btbttnCO2 = named(new QPushButton(QStringLiteral("Import atmospheric CO2-trends")), "btbttnCO2");
  sg->addWidget(btbttnd14C, 4, 0);
  sg->addWidget(btbttnCO2, 4, 1);
  connect(btbttnd14C, &QPushButton::clicked, this, [this] { import_atmosphere(true); });
  connect(btbttnCO2, &QPushButton::clicked, this, [this] { import_atmosphere(false); });
  // The options went into column 0 of this same row, which is why the row counter moves on only
  // here.
  g->addWidget(series, row++, 1);

  // Choices.
  rdgrpSALTLOSS = new RadioGroup(
      QStringLiteral("rdgrpSALTLOSS"),
      QStringLiteral(" Loss or increase of calcite, gypsum will affect: "),
      {QStringLiteral("Clay % only."), QStringLiteral("Clay, Silt and Sand percentages proportionally."),
       QStringLiteral("Silt and Sand % only.")},
      3, grpbxMultipleRunData);
  rdgrpSALTLOSS->setItemIndex(2);
  g->addWidget(rdgrpSALTLOSS, row++, 0, 1, 2);
  rdgrpBBC = new RadioGroup(QStringLiteral("rdgrpBBC"),
                            QStringLiteral(" Bottom Boundary Condition (drainage): "),
                            {QStringLiteral("Always free "), QStringLiteral("Always zero "),
                             QStringLiteral("Only free if precip surplus")},
                            3, grpbxMultipleRunData);
  g->addWidget(rdgrpBBC, row++, 0, 1, 2);

  auto* trace_row = new QHBoxLayout;
  rdgrpTrace = new RadioGroup(QStringLiteral("rdgrpTrace"), QStringLiteral(" Tracing "),
                              {QStringLiteral("off (faster)"), QStringLiteral("on (slower)")}, 2,
                              grpbxMultipleRunData);
  rdgrpTrace->setItemIndex(0);
  trace_row->addWidget(rdgrpTrace);
  lblTraceStart = named(new QLabel(QStringLiteral("Starting year of trace")), "lblTraceStart");
  spndtTraceStart = named(new QSpinBox, "spndtTraceStart");
  spndtTraceStart->setRange(1, MAXNOYEARS);
  lblTraceStart->setVisible(false);
  spndtTraceStart->setVisible(false);
  trace_row->addWidget(lblTraceStart);
  trace_row->addWidget(spndtTraceStart);
  connect(rdgrpTrace, &RadioGroup::clicked, this, [this](int i) {
    lblTraceStart->setVisible(i == 1);
    spndtTraceStart->setVisible(i == 1);
    // During a run the state belongs to the run; the choice counts from the
    // next run on.
    if (!running_) st_->driver.GUITRACE = i;
  });

  // Site.
  auto* site = new QHBoxLayout;
  // Takes the member pointer by reference, so that the new spin box is stored in the member as
  // well as placed in the row. The bounds given here are also the limits for values that the batch
  // file sets later.
  auto spin = [&](QSpinBox*& w, const char* name, const char* label, int lo, int hi) {
    site->addWidget(new QLabel(QString::fromLatin1(label)));
    w = named(new QSpinBox, name);
    w->setRange(lo, hi);
    site->addWidget(w);
  };
  spin(spndtSlopeAngle, "spndtSlopeAngle", "Slope (degrees)", 0, 90);
  spin(spndtSlopeBearing, "spndtSlopeBearing", "Upslope bearing", 0, 360);
  spin(spndtWindBearing, "spndtWindBearing", "Wind bearing", 0, 360);
  spin(spndtLatitude, "spndtLatitude", "Latitude", -90, 90);
  trace_row->addLayout(site);
  g->addLayout(trace_row, row++, 0, 1, 2);

  auto* monit = new QHBoxLayout;
  monit->addWidget(new QLabel(QStringLiteral("Monitor file:")));
  edtMonitName = named(new QLineEdit(QStringLiteral("Kovalin.txt")), "edtMonitName");
  chckbxDeleteMonit = named(
      new QCheckBox(QStringLiteral("Delete existing version of Kovalin.txt before starting")),
      "chckbxDeleteMonit");
  // Keeps the caption of the delete option in step with the file name it will act on.
  connect(edtMonitName, &QLineEdit::textChanged, this, [this](const QString& t) {
    chckbxDeleteMonit->setText(QStringLiteral("Delete existing version of ") + t +
                               QStringLiteral(" before starting"));
  });
  monit->addWidget(edtMonitName);
  monit->addWidget(chckbxDeleteMonit);
  g->addLayout(monit, row++, 0, 1, 2);

  // Screen variables.
  auto* screen = new QHBoxLayout;
  cmbbxScreenVariables = named(new QComboBox, "cmbbxScreenVariables");
  cmbbxScreenVariables->addItem(QStringLiteral("(none)"));
  const auto& names = screen_variable_names();
  // Names are counted from 1, and "(none)" takes entry 0, so the index in the combo box equals the
  // number of the variable.
  for (int k = 1; k <= NSCREENVARIABLES; ++k) cmbbxScreenVariables->addItem(to_q(names[k]));
  cmbbxTimeDepth = named(new QComboBox, "cmbbxTimeDepth");
  cmbbxTimeDepth->setVisible(false);
  btbttnSelect1 = named(new QPushButton(QStringLiteral("Add")), "btbttnSelect1");
  btbttnRemove1 = named(new QPushButton(QStringLiteral("Remove")), "btbttnRemove1");
  lstbxScreenVariables = named(new QListWidget, "lstbxScreenVariables");
  lstbxScreenVariables->setMaximumHeight(110);
  connect(btbttnSelect1, &QPushButton::clicked, this, [this] { BTBTTNSELECT1CLICK(); });
  connect(btbttnRemove1, &QPushButton::clicked, this, [this] { BTBTTNREMOVE1CLICK(); });
  auto* sb = new QVBoxLayout;
  sb->addWidget(cmbbxScreenVariables);
  sb->addWidget(btbttnSelect1);
  sb->addWidget(btbttnRemove1);
  screen->addLayout(sb);
  screen->addWidget(lstbxScreenVariables, 1);
  screen->addWidget(cmbbxTimeDepth);
  g->addLayout(screen, row++, 0, 1, 2);
  // Needs the list and both buttons to exist. With the list still empty it leaves "Add" enabled
  // and "Remove" disabled.
  update_add_remove();

  // Run (progress and the abort box stay in view below the pages).
  bttnRun = named(new QPushButton(QStringLiteral("Run KOVALIN")), "bttnRun");
  // TBCNTRLSHELLCHANGE decides on this button each time the second tab comes up; until then it
  // stays disabled.
  bttnRun->setEnabled(false);
  connect(bttnRun, &QPushButton::clicked, this, [this] { BTTNRUNCLICK(); });
  g->addWidget(bttnRun, row++, 0);
  outer->addStretch(1);
  return page;
}

QWidget* MainWindow::build_progress_bar() {
  auto* bar = new QWidget;
  auto* run = new QGridLayout(bar);
  run->setContentsMargins(0, 0, 0, 0);
  chckbxAbortNOW = named(new QCheckBox(QStringLiteral("Abort after current year")), "chckbxAbortNOW");
  chckbxAbortNOW->setVisible(false);
  // The host is told at once, while the run thread is working. Without a host there is no run to
  // stop, and BTTNRUNCLICK passes the state of the box on when it creates one.
  connect(chckbxAbortNOW, &QCheckBox::toggled, this, [this](bool on) {
    if (host_) host_->set_abort(on);
  });
  ggProgressMultipleYears = named(new QProgressBar, "ggProgressMultipleYears");
  ggProgressMultipleYears->setRange(0, 1);
  ggProgressMultipleYears->setValue(0);
  ggProgressCurrentYear = named(new QProgressBar, "ggProgressCurrentYear");
  // A starting range only; the yearProgressMax signal of the run replaces it.
  ggProgressCurrentYear->setRange(0, 365);
  ggProgressCurrentYear->setValue(0);
  Label6 = named(new QLabel(QStringLiteral("Current year:")), "Label6");
  lblProgress = named(new QLabel(QStringLiteral("Progress")), "lblProgress");
  lblLeftTime = named(new QLabel, "lblLeftTime");
  run->addWidget(lblProgress, 0, 0, 1, 4);
  run->addWidget(new QLabel(QStringLiteral("Years:")), 1, 0);
  run->addWidget(ggProgressMultipleYears, 1, 1);
  run->addWidget(new QLabel(QStringLiteral("Remaining time (hours):")), 1, 2);
  run->addWidget(lblLeftTime, 1, 3);
  run->addWidget(Label6, 2, 0);
  run->addWidget(ggProgressCurrentYear, 2, 1);
  run->addWidget(chckbxAbortNOW, 2, 2, 1, 2);
  run->setColumnStretch(1, 1);
  return bar;
}

QWidget* MainWindow::build_screen_page() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  grpbxScreenOutput = named(
      new QGroupBox(QStringLiteral(" Screen output  (blue=above soil-air interface) ")),
      "grpbxScreenOutput");
  grpbxScreenOutput->setVisible(false);
  outer->addWidget(grpbxScreenOutput);
  auto* v = new QVBoxLayout(grpbxScreenOutput);
  lblScreenStatus = named(new QLabel, "lblScreenStatus");
  v->addWidget(lblScreenStatus);
  auto* grid = new QGridLayout;
  // Six panels in two rows of three: n = 4 goes to row 1, column 1. Object names count from 1, so
  // that panel is "IMAGES5" with the button "bttnSavePanel5". Both stay hidden until
  // on_screen_start assigns a variable to the panel.
  for (int n = 0; n < 6; ++n) {
    auto* cell = new QVBoxLayout;
    images_[n] = new QLabel;
    images_[n]->setObjectName(QStringLiteral("IMAGES%1").arg(n + 1));
    images_[n]->setFixedSize(PANEL_WIDTH, PANEL_HEIGHT);
    images_[n]->setPixmap(QPixmap::fromImage(panels_[n].image()));
    images_[n]->setVisible(false);
    save_buttons_[n] = new QPushButton(QStringLiteral("Save as PNG..."));
    save_buttons_[n]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    save_buttons_[n]->setObjectName(QStringLiteral("bttnSavePanel%1").arg(n + 1));
    save_buttons_[n]->setVisible(false);
    connect(save_buttons_[n], &QPushButton::clicked, this, [this, n] {
      const QString f = QFileDialog::getSaveFileName(
          this, QStringLiteral("Save panel as PNG"),
          QString::fromStdString((dir_ / ("panel" + std::to_string(n + 1) + ".png")).string()),
          QStringLiteral("PNG images (*.png)"));
      // An empty name means the user cancelled, which is not reported as a failure to write.
      if (!f.isEmpty() && !save_panel_png(n, f)) message(QStringLiteral("Cannot write ") + f);
    });
    cell->addWidget(images_[n]);
    cell->addWidget(save_buttons_[n]);
    grid->addLayout(cell, n / 3, n % 3);
  }
  v->addLayout(grid);
  outer->addStretch(1);
  return page;
}

// ---- Start-up -------------------------------------------------------------------

void MainWindow::FORMCREATE() {
  chckbxSpecialClimate->setChecked(false);
  chckbxSpecialClimate->setVisible(false);
  chckbxSpecialClimate->setEnabled(false);
  spndtTraceStart->setMaximum(MAXNOYEARS);
  spndtMultipleYears->setMaximum(MAXNOYEARS);
  setWindowTitle(QString::fromLatin1(kProgram) +
                 QStringLiteral(": Soil genesis model for various (but not all) parent materials"));
  lblYearsMax->setText(QStringLiteral("(ending at present, starting at max ") +
                       QString::number(MAXNOYEARS) + QStringLiteral(" BP)"));
  // Soft constants: defaults, then "SoftConstants.txt" when present.
  try {
    // A failure here is reported but does not stop the start-up: the window opens and the steps
    // below still run.
    start_up(*st_);
  } catch (const std::exception& e) {
    message(QString::fromStdString(e.what()));
  }
  Settings1->setVisible(true);
  SHOWWINDOWHEADER();
  // No tab change has happened yet, so the visibility of the three groups has to be set by a
  // direct call.
  TBCNTRLSHELLCHANGE();
}

void MainWindow::SHOWWINDOWHEADER() {
  // Copies the soft constant into the link of the process model. Because each activation comes
  // through here, a value changed in the soft constants reaches the link when the window becomes
  // active again, as long as no run has started.
  st_->pm->link.MACROMICROHPA = st_->soft.CLAY_HTHETAMACRO;
  grpbxEditData->setVisible(true);
  lblNOTE->setText(QStringLiteral("Note: semi-permanent beta-version"));
}

void MainWindow::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // The event is sent both when the window gains and when it loses the focus; only gaining it
  // counts.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) FORMACTIVATE();
}

void MainWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Without a window manager a shown window may never become active; the
  // start-up steps of the activation then run once after the first show.
  if (!activated_once_)
    QTimer::singleShot(0, this, [this] {
      // Tested again because a real activation may arrive between the show event and this timer,
      // and the start-up steps would then run twice.
      if (!activated_once_) FORMACTIVATE();
    });
}

// Runs at each activation, which includes coming back from a message box or file dialog of this
// program. Whatever is added here must bear being repeated in the middle of the user's work.
void MainWindow::FORMACTIVATE() {
  // Once a run has started the state belongs to it: activation changes
  // nothing (re-reading inputs under a running year would corrupt it).
  if (running_ || run_started_) return;
  DriverState& dv = st_->driver;
  dv.MINERALFACTORDPM = dv.MINERALFACTORRPM = dv.MINERALFACTORBIO = dv.MINERALFACTORHUM = 1.0;
  spndtMultipleYears->setMaximum(MAXNOYEARS);
  monthly_temp_.clear();
  monthly_prec_.clear();
  monthly_evap_.clear();
  btbttnd14C->setText(QStringLiteral("Import delta14C values"));
  btbttnd14C->setEnabled(true);
  Showmemorydump1->setText(QStringLiteral("memory dump (A previous run)"));
  const bool dump = exists_in(dir_, "dump.txt");
  Showmemorydump1->setVisible(dump);
  SHOWWINDOWHEADER();
  std::error_code ec;
  // Moves the messages of an earlier session aside, replacing an older "MessagesOLD.txt". After a
  // successful rename, a "Messages.txt" found later comes from inputs read since this activation,
  // which is what load_initial_file() and BATCHMODE() rely on. A failed rename is ignored.
  if (exists_in(dir_, "Messages.txt"))
    fs::rename(dir_ / "Messages.txt", dir_ / "MessagesOLD.txt", ec);
  st_->CURRENTYEAR = "When reading initial inputs";
  // Entry 1 is the first real variable, since entry 0 is "(none)".
  cmbbxScreenVariables->setCurrentIndex(1);
  cmbbxTimeDepth->clear();
  const auto& names = screen_variable_names();
  for (int k = 1; k <= NSCREENVARIABLES; ++k) cmbbxTimeDepth->addItem(to_q(blank_free_name(names[k])));
  refresh_series_boxes();
  // The option to run the DOS version is offered only when its program lies in the working folder.
  const bool dos = exists_in(dir_, "VIVOVERO.exe");
  chckbxDOS->setEnabled(dos);
  chckbxDOS->setVisible(dos);
  std::fill(dv.D14C_BY_YEAR.begin(), dv.D14C_BY_YEAR.end(), 1.0);
  // The batch file preloads the inputs unless a dump waits to be viewed. A
  // file already loaded is loaded again only when it has changed: a message
  // box of the batch start would otherwise re-activate the window and start
  // the batch again without end.
  if (!dump) {
    if (exists_in(dir_, "KovalinBatch.txt")) {
      const auto t = fs::last_write_time(dir_ / "KovalinBatch.txt", ec);
      if (!activated_once_ || !batch_mode_ || t != batch_time_) {
        batch_time_ = t;
        // Set before the call, not only at the end of this method: a message box inside
        // BATCHMODE() activates the window again when it closes. That nested call then finds this
        // flag, batch_mode_ and the same file time, and skips the batch.
        activated_once_ = true;
        BATCHMODE();
      }
    } else {
      // Without the batch file the session is an interactive one, and the next run is told so
      // through settings_from_controls().
      batch_mode_ = false;
    }
  }
  activated_once_ = true;
}

void MainWindow::refresh_series_boxes() {
  const std::pair<QCheckBox*, const char*> boxes[4] = {{chckbxClimate, "Climate.txt"},
                                                       {chckbxBioturbation, "BioturbINT.txt"},
                                                       {chckbxFertilization, "Fertilization.txt"},
                                                       {chckbxEvents, "Events.txt"}};
  // The files in the folder decide both properties: a series that is present is ticked and can be
  // switched off by the user, one that is absent can be neither ticked nor used.
  for (const auto& [box, file] : boxes) {
    const bool present = exists_in(dir_, file);
    box->setChecked(present);
    box->setEnabled(present);
  }
}

void MainWindow::TBCNTRLSHELLCHANGE() {
  // Called by the tab widget on a change and directly wherever the state behind the pages changes
  // without one. It reads the current tab itself, so both ways give the same result.
  const int tab = tbcntrlSHELL->currentIndex();
  grpbxInitialRunData->setVisible(tab == 0);
  grpbxScreenOutput->setVisible(tab == 2);
  if (tab == 1) {
    grpbxMultipleRunData->setVisible(st_->READWEATHEROK);
  } else {
    grpbxMultipleRunData->setVisible(false);
  }
  if (tab != 1) return;
  // run_started_ is never reset in this class, so a window carries out one run; another one needs
  // a new window.
  const bool can_run = run_enabled(*st_) && !run_started_;
  bttnRun->setEnabled(can_run);
  QPalette pal = grpbxMultipleRunData->palette();
  // Warnings do not block the run. They only turn the title red, and the other branch takes the
  // normal colour from the window's own palette to undo it.
  if (can_run && st_->WARNINGSISSUED) {
    grpbxMultipleRunData->setTitle(
        QStringLiteral(" Multiple years run data (but: warnings on input in <Messages.txt> !)"));
    pal.setColor(QPalette::WindowText, Qt::red);
  } else {
    grpbxMultipleRunData->setTitle(QStringLiteral(" Multiple years run data"));
    pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
  }
  grpbxMultipleRunData->setPalette(pal);
  // isVisible() also gives false when a parent is hidden, so running_ is tested as well to be sure
  // that no run is in progress.
  if (!chckbxAbortNOW->isVisible() && !running_) {
    refresh_series_boxes();
    for (QPushButton* b : {btbttnClimateChange, btbttnBioTurbation, btbttnFertilizationChange,
                           btbttnEventsChange})
      b->setEnabled(true);
  }
  // monthly_temp_ stands for the whole set of three names. If its dialog is cancelled it stays
  // empty, and the next visit to this tab asks again.
  if (chckbxSpecialClimate->isChecked() && monthly_temp_.empty()) ask_monthly_files();
}

void MainWindow::ask_monthly_files() {
  const QString filter = QStringLiteral("Monthly climate files (*.txt)");
  monthly_temp_ = choose_file(QStringLiteral("Open a monthly climate file: temperature data"), filter).toStdString();
  monthly_prec_ = choose_file(QStringLiteral("Open a monthly climate file: precipitation data"), filter).toStdString();
  monthly_evap_ = choose_file(QStringLiteral("Open a monthly climate file: evaporation data"), filter).toStdString();
}

// ---- Reading the initial inputs ----------------------------------------------

void MainWindow::read_initial_file(int which) {
  // Reading an input means that the user has moved on to a new run, so the entry for the old dump
  // goes away, even if the dialog below is then cancelled.
  Showmemorydump1->setVisible(false);
  const std::string handler = kReadButtons[which].name;
  trace("Entering " + handler + "Click");
  const QString f = choose_file(QString(), QString::fromLatin1(kReadButtons[which].filter));
  // A cancelled dialog leaves the state, the viewers and the buttons as they were.
  if (!f.isEmpty()) load_initial_file(which, f, false);
  trace("Leaving " + handler + "Click");
}

void MainWindow::load_initial_file(int which, const QString& path, bool batch) {
  // The viewer is filled before the reader runs.
  QFile f(path);
  if (f.open(QIODevice::ReadOnly | QIODevice::Text)) viewers_[which]->setPlainText(QString::fromUtf8(f.readAll()));
  else viewers_[which]->setPlainText(QString());
  viewers_[which]->setEnabled(true);
  const fs::path p = path.toStdString();
  ReadOutcome r;
  // The cases follow the order of kReadButtons. Each reader puts its data into *st_ together with
  // the flags that enable_after_reads() tests.
  switch (which) {
    case 0: r = open_soil_water_file(*st_, p); break;
    case 1: r = open_equil_constants_file(*st_, p); break;
    case 2: r = open_carbon_file(*st_, p); break;
    default: r = open_mineralogy_file(*st_, p); break;
  }
  const bool messages = exists_in(dir_, "Messages.txt");
  // The three cases differ in whether they can hide the button. The batch and the soil file, which
  // start a chain, show or hide it according to what they found. The later files can only show it,
  // so that warnings from an earlier link are not lost when a following file reads well.
  if (batch) bttnErrorInputs->setVisible(messages);
  else if (which == 0) bttnErrorInputs->setVisible(messages && st_->WARNINGSISSUED);
  else if (!bttnErrorInputs->isVisible() && messages) bttnErrorInputs->setVisible(true);
  if (!r.ok && !r.error.empty() && !batch) message(to_q(r.error));
  // Called after a failed read too. The flags in the state decide, so a link that failed opens
  // nothing new.
  enable_after_reads();
}

void MainWindow::enable_after_reads() {
  // A success enables the next link; nothing already enabled is disabled.
  if (run_started_) return;
  // Each flag opens the next button in the chain: after soil and water comes reading the
  // equilibrium constants, then carbon turnover, then mineralogy. The edit button of the file just
  // read is enabled along with it.
  if (st_->READSOILOK) {
    read_buttons_[1]->setEnabled(true);
    btbttnEditSoilData->setEnabled(true);
  }
  if (st_->READEQOK) {
    read_buttons_[2]->setEnabled(true);
    btbttnEditEquilibria->setEnabled(true);
  }
  if (st_->READCARBONOK) {
    read_buttons_[3]->setEnabled(true);
    btbttnEditCTurnover->setEnabled(true);
  }
  if (st_->READWEATHEROK) btbttnEditWeathering->setEnabled(true);
}

void MainWindow::show_viewer() {
  // Hides all four first, because they lie on top of each other in one place of the layout.
  for (QPlainTextEdit* v : viewers_) v->setVisible(false);
  rdgrpChooseDisplay->setEnabled(chckbxShow->isChecked());
  if (!chckbxShow->isChecked()) return;
  const int i = rdgrpChooseDisplay->itemIndex();
  // The index is -1 when no radio button is checked, and the page then stays empty.
  if (i >= 0 && i < 4) viewers_[i]->setVisible(true);
}

void MainWindow::BATCHMODE() {
  // Set before the inputs are read: FORMACTIVATE, entered again through a message box, tests it to
  // tell that the batch has been started already.
  batch_mode_ = true;
  RunSettings s;
  BatchStart b;
  QString failure;
  try {
    // The namespace is needed: an unqualified call would find this member function instead of the
    // free function. If the call throws, b keeps its default value, while s may hold part of the
    // settings; the early return below keeps those away from the controls.
    b = kovalin::BATCHMODE(*st_, s);
  } catch (const std::exception& e) {
    failure = QString::fromStdString(e.what());
  }
  // Viewers of the files named, in chain order.
  const std::string* names[4] = {&b.batch.soil_water, &b.batch.equil_constants, &b.batch.carbon,
                                 &b.batch.mineralogy};
  for (int i = 0; i < 4; ++i) {
    // The batch file did not name this input, so its viewer stays as it is.
    if (names[i]->empty()) continue;
    QFile f(QString::fromStdString((dir_ / *names[i]).string()));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) viewers_[i]->setPlainText(QString::fromUtf8(f.readAll()));
    viewers_[i]->setEnabled(true);
  }
  bttnErrorInputs->setVisible(exists_in(dir_, "Messages.txt"));
  // Runs before the failure is reported, so that links read successfully before the error are open
  // and the user can go on by hand from there.
  enable_after_reads();
  if (!failure.isEmpty()) {
    message(failure);
    return;
  }
  tbcntrlSHELL->setCurrentIndex(1);
  // setCurrentIndex() emits its signal only when the index really changes. With the second tab
  // already in front, the run button and title would not be updated without this call.
  TBCNTRLSHELLCHANGE();
  // Setting the value also triggers the handler that adjusts the range of the progress bar and the
  // upper limit of the trace start, unless the value was already the same.
  spndtMultipleYears->setValue(std::clamp(s.years, 1, MAXNOYEARS));
  spndtSlopeAngle->setValue(s.slope_angle);
  spndtSlopeBearing->setValue(s.slope_bearing);
  spndtWindBearing->setValue(s.wind_bearing);
  spndtLatitude->setValue(s.latitude);
  lstbxScreenVariables->clear();
  for (const std::string& v : s.screen_variables) lstbxScreenVariables->addItem(to_q(v));
  update_add_remove();
  // Comes last, because the box is modal and activates the window again when it closes; by then
  // all controls carry the values of the batch.
  if (b.continuation_found) message(to_q(b.continuation_message));
}

// ---- Settings handlers ----------------------------------------------------------

void MainWindow::BTBTTNSELECT1CLICK() {
  const QString t = cmbbxScreenVariables->currentText();
  // Six is the number of panels on the screen page. The same variable may be added twice and then
  // takes two places.
  if (t != QStringLiteral("(none)") && lstbxScreenVariables->count() < 6)
    lstbxScreenVariables->addItem(t);
  update_add_remove();
}

void MainWindow::BTBTTNREMOVE1CLICK() {
  // Keeps the highest selected row, so one click removes at most one entry; with nothing selected,
  // nothing happens.
  int last = -1;
  for (int i = 0; i < lstbxScreenVariables->count(); ++i)
    if (lstbxScreenVariables->item(i)->isSelected()) last = i;
  // takeItem() passes ownership to the caller, so the item has to be deleted here.
  if (last >= 0) delete lstbxScreenVariables->takeItem(last);
  update_add_remove();
}

void MainWindow::update_add_remove() {
  // The same limit as in BTBTTNSELECT1CLICK. Each method that changes the list calls this
  // afterwards, because the buttons do not follow the list by themselves.
  btbttnSelect1->setEnabled(lstbxScreenVariables->count() < 6);
  btbttnRemove1->setEnabled(lstbxScreenVariables->count() >= 1);
}

void MainWindow::import_atmosphere(bool d14c) {
  const QString f = choose_file(QString(), d14c ? QStringLiteral("delta14C input files (*.txt)")
                                                : QStringLiteral("CO2 input files (*.txt)"));
  try {
    AtmosphereImport imp;
    // With a cancelled dialog nothing is imported and imp keeps its defaults, but the temporary
    // file below is still written, from the series the driver holds at that moment.
    if (!f.isEmpty())
      imp = d14c ? import_d14c(f.toStdString(), st_->driver) : import_co2(f.toStdString(), st_->driver);
    if (d14c) write_d14c_temp(dir_ / "d14Ctemp.txt", imp.header, st_->driver);
    else write_co2_temp(dir_ / "CO2temp.txt", imp.header, st_->driver);
  } catch (const std::exception& e) {
    message(QString::fromStdString(e.what()));
  }
}

void MainWindow::open_series_editor(int which) {
  // The cast relies on the row order of the series table in build_multiple_page().
  SeriesEditor editor(dir_, static_cast<SeriesKind>(which), this);
  editor.show_message = [this](const QString& t) { message(t); };
  editor.exec();
  // exec() returns only after the editor has closed. It may have created or changed a series file
  // by then, so the boxes are set anew from the folder.
  refresh_series_boxes();
}

// ---- The run ------------------------------------------------------------------

RunSettings MainWindow::settings_from_controls() const {
  // Takes all choices in one go, in the GUI thread and before the run thread exists. The run works
  // from this copy, so it need not touch a widget.
  RunSettings s;
  s.years = spndtMultipleYears->value();
  s.capacity = chckbxCapacity->isChecked();
  s.daily_tdd = chckbxDailyTDD->isChecked();
  s.turning_plow = chckbxTurningPlow->isChecked();
  s.forced = chckbxOnOff->isChecked();
  s.bioturbation = chckbxBioturbation->isChecked();
  s.climate = chckbxClimate->isChecked();
  s.fertilization = chckbxFertilization->isChecked();
  s.events = chckbxEvents->isChecked();
  s.special_climate = chckbxSpecialClimate->isChecked();
  s.monthly_temperature = monthly_temp_;
  s.monthly_precipitation = monthly_prec_;
  s.monthly_evaporation = monthly_evap_;
  s.dos = chckbxDOS->isChecked();
  s.keep_files = chckbxKeepFiles->isChecked();
  // With no button checked the index is -1, which is raised to 0, the first rule.
  s.salt_loss = static_cast<SaltLossRule>(std::max(rdgrpSALTLOSS->itemIndex(), 0));
  s.trace = rdgrpTrace->itemIndex() == 1 ? 1 : 0;
  s.trace_start = spndtTraceStart->value();
  s.slope_angle = spndtSlopeAngle->value();
  s.slope_bearing = spndtSlopeBearing->value();
  s.wind_bearing = spndtWindBearing->value();
  s.latitude = spndtLatitude->value();
  s.monitor_name = edtMonitName->text().toStdString();
  s.delete_monitor = chckbxDeleteMonit->isChecked();
  s.bbc = static_cast<BBCChoice>(rdgrpBBC->itemIndex());
  s.clay_migration = chckbxClayMigration->isChecked();
  s.phys_weathering = chckbxPhysWeath->isChecked();
  s.batch_mode = batch_mode_;
  // The batch may have put more than six names into the list. Those beyond the sixth are left out
  // here, because there are only six panels.
  for (int i = 0; i < lstbxScreenVariables->count() && i < 6; ++i)
    s.screen_variables.push_back(lstbxScreenVariables->item(i)->text().toStdString());
  return s;
}

void MainWindow::BTTNRUNCLICK() {
  // Repeats the conditions of the button, since this method may be reached while the button does
  // not reflect the latest state.
  if (running_ || run_started_ || !run_enabled(*st_)) return;
  // Another run (a window or the headless runner) in the same folder would
  // overwrite this run's files.
  std::string why;
  // A lock already held is kept and not requested again. If it cannot be had, the method returns
  // before any flag is set, so the user can try again later.
  if (!lock_.held() && !lock_.acquire(dir_, why)) {
    message(to_q(why));
    return;
  }
  // Both flags are set before the state is handed over, so that an activation of the window from
  // now on leaves it alone. running_ ends with the run, run_started_ stays.
  running_ = true;
  run_started_ = true;
  bttnRun->setEnabled(false);
  lock_inputs(true);
  // Disabled controls keep their values, so reading them after lock_inputs() gives the user's
  // choices. The host stays alive after the run until the window goes, which keeps the handlers
  // that test host_ valid.
  host_ = std::make_unique<QtRunHost>(*st_, settings_from_controls());
  QtRunHost* h = host_.get();
  // The connections are made before the thread starts, so that no early signal is lost. Signals
  // emitted from the run thread reach this window as queued calls in the GUI thread, which is why
  // the handlers may change widgets.
  connect(h, &QtRunHost::lockInputs, this, &MainWindow::lock_inputs);
  connect(h, &QtRunHost::yearsProgressMax, this, [this](int n) { ggProgressMultipleYears->setRange(0, n); });
  connect(h, &QtRunHost::yearsProgress, this, [this](int y) { ggProgressMultipleYears->setValue(y); });
  // A range from 0 to 0 would turn the bar into a busy indicator, so the maximum is at least 1.
  connect(h, &QtRunHost::yearProgressMax, this, [this](int d) { ggProgressCurrentYear->setRange(0, std::max(d, 1)); });
  connect(h, &QtRunHost::yearProgress, this, [this](int d) { ggProgressCurrentYear->setValue(d); });
  connect(h, &QtRunHost::yearProgressVisible, this, [this](bool v) {
    ggProgressCurrentYear->setVisible(v);
    Label6->setVisible(v);
    mmDOS->setVisible(false);
  });
  connect(h, &QtRunHost::progressText, lblProgress, &QLabel::setText);
  connect(h, &QtRunHost::remainingHours, this, [this](double hours) {
    // Two decimals in a width of six: 1.5 hours appear as "  1.50".
    lblLeftTime->setText(QString::asprintf("%6.2f", hours));
  });
  connect(h, &QtRunHost::captionText, this, &QWidget::setWindowTitle);
  connect(h, &QtRunHost::screenStatus, lblScreenStatus, &QLabel::setText);
  connect(h, &QtRunHost::messageLine, this, [this](const QString& t) { mmDOS->appendPlainText(t); });
  connect(h, &QtRunHost::screenStart, this, &MainWindow::on_screen_start);
  connect(h, &QtRunHost::screenYear, this, &MainWindow::on_screen_year);
  // The box reports only changes, so its present state has to be given to the new host explicitly.
  h->set_abort(chckbxAbortNOW->isChecked());
  thread_ = new RunThread(*st_, *h, this);
  connect(thread_, &QThread::finished, this, &MainWindow::on_run_finished);
  thread_->start();
}

void MainWindow::lock_inputs(bool locked) {
  // Works in one direction: true disables the inputs for good, false only hides the abort box.
  // This fits the rule of one run per window, since the inputs would have no further use.
  if (locked) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             chckbxTurningPlow, chckbxCapacity, spndtMultipleYears, chckbxPhysWeath, rdgrpBBC,
             btbttnBioTurbation, chckbxBioturbation, btbttnClimateChange, chckbxClimate, btbttnCO2,
             btbttnd14C, btbttnFertilizationChange, chckbxFertilization, btbttnEventsChange,
             chckbxEvents, btbttnSelect1, btbttnRemove1, bttnRun, rdgrpSALTLOSS, edtMonitName,
             chckbxDeleteMonit, chckbxClayMigration, chckbxKeepFiles, read_buttons_[0],
             read_buttons_[2], read_buttons_[1], read_buttons_[3], btbttnEditSoilData,
             grpbxEditData, chckbxOnOff})
      w->setEnabled(false);
    soft_window_->set_save_enabled(false);
    About1->setVisible(false);
    Settings1->setVisible(false);
    Showmemorydump1->setVisible(false);
    // Stays usable during the run, because its handler speaks to the host and not to the state the
    // run is using.
    chckbxDailyTDD->setEnabled(true);
    chckbxAbortNOW->setVisible(true);
    // The trace controls turn yellow while a run is in progress.
    for (QWidget* w : std::initializer_list<QWidget*>{rdgrpTrace, spndtTraceStart})
      w->setStyleSheet(QStringLiteral("background-color: yellow"));
  } else {
    chckbxAbortNOW->setVisible(false);
  }
}

void MainWindow::on_screen_start(const ScreenStart& s) {
  tbcntrlSHELL->setCurrentIndex(2);
  panel_vars_.clear();
  // The layout comes from the run and not from the controls, so the panels fit the number of years
  // and compartments really simulated.
  DepthTimeLayout layout{s.years, s.MAXPLUSCOMPARTMENTS, s.DLZ};
  for (int n = 0; n < 6; ++n) {
    const bool used = n < static_cast<int>(s.variables.size());
    images_[n]->setVisible(used);
    save_buttons_[n]->setVisible(used);
    if (!used) continue;
    // The panels in use are the first ones, without gaps, so entry n of panel_vars_ belongs to
    // panel n. A name that is not known is expected to give 0, which on_screen_year() marks in the
    // panel.
    panel_vars_.push_back(screen_variable_number(s.variables[static_cast<size_t>(n)]));
    panels_[n].start(to_q(s.variables[static_cast<size_t>(n)]), layout);
    images_[n]->setPixmap(QPixmap::fromImage(panels_[n].image()));
  }
}

void MainWindow::on_screen_year(const ScreenYear& y) {
  // Bounded by both lists, so that values without a panel started for them are ignored.
  for (size_t n = 0; n < y.values.size() && n < panel_vars_.size(); ++n) {
    const int k = panel_vars_[n];
    // The range is set once, in the first year, and kept, so that the colours of later years
    // remain comparable with it.
    if (y.year == 1) {
      const ValueRange r = default_range(k);
      panels_[n].set_range(r.min, r.max);
    }
    panels_[n].draw_year(y.year, y.NOLAYERS, y.values[n]);
    if (k == 0) panels_[n].note(QStringLiteral("unknown variable"));
    // The label holds a copy of the image, so each drawing has to be followed by a new pixmap to
    // become visible.
    images_[n]->setPixmap(QPixmap::fromImage(panels_[n].image()));
  }
}

bool MainWindow::save_panel_png(int n, const QString& path) const {
  // Any other number has no panel; the result is false, as for a file that cannot be written.
  if (n < 0 || n >= 6) return false;
  return panels_[static_cast<size_t>(n)].image().save(path, "PNG");
}

void MainWindow::on_run_finished() {
  // Copied first, because the thread object goes away. deleteLater() is used since this method was
  // called by a signal of that very object, and the null pointer tells the destructor that there
  // is nothing left to wait for.
  outcome_ = thread_->outcome();
  thread_->deleteLater();
  thread_ = nullptr;
  // Has to be false before close() below, because closeEvent() refuses to close while it is true.
  running_ = false;
  chckbxAbortNOW->setVisible(false);
  // Emitted for good and bad outcomes alike, and before any message box can hold up the method.
  emit runFinished();
  if (!outcome_.ok) {
    // A failed or aborted run has written its continuation set and dump;
    // the window reports it and closes.
    QString text = to_q(outcome_.message);
    if (!outcome_.crash_report.empty()) text += QStringLiteral("\r\n\r\n") + to_q(outcome_.crash_report);
    // The detail is used only when there is neither a message nor a crash report, so that the box
    // is not left blank while something is known.
    if (text.isEmpty()) text = to_q(outcome_.detail);
    message(text);
    close();
  }
}

// ---- Closing ------------------------------------------------------------------

QString MainWindow::closing_message() const {
  const QString crlf = QStringLiteral("\r\n");
  const QString monitor = edtMonitName->text();
  QString text;
  std::error_code ec;
  // The test for an empty name is needed: joining an empty name to the folder gives the folder
  // itself, which exists, and the text would point to a file without a name.
  if (!monitor.isEmpty() && fs::exists(dir_ / monitor.toStdString(), ec))
    text = QString::fromLatin1(kProgram) + QStringLiteral(" has finished. For scenario settings read <") +
           monitor + QStringLiteral(">");
  else
    text = QString::fromLatin1(kProgram) + QStringLiteral(" has finished.");
  // The parts are independent and add up: a crashed run with warnings gives the first sentence,
  // the note on messages and the note on the dump, separated by blank lines.
  if (exists_in(dir_, "Messages.txt"))
    text += crlf + crlf + QStringLiteral("Some problems were encountered during runtime;") + crlf +
            QStringLiteral("Read the file <Messages.txt> for details");
  if (exists_in(dir_, "dump.txt"))
    text += crlf + crlf + QStringLiteral("A memory dump exists. Re-start Kovalin and use menu") + crlf +
            QStringLiteral("to display the variable values at the time of the crash.");
  return text;
}

void MainWindow::closeEvent(QCloseEvent* e) {
  // No closing while the run is in progress (the window has no close
  // command then); the run ends after a year with "Abort after current year".
  if (running_) {
    e->ignore();
    return;
  }
  // The folder is examined at this moment, so the text covers what the run has just written. The
  // box is modal, and the window closes after it is dismissed.
  message(closing_message());
  e->accept();
}

void MainWindow::MMDOSCLICK() {
  // Switches the console between its two heights: from 20 to 150 pixels at one click and back at
  // the next.
  LARGEDOS = !LARGEDOS;
  mmDOS->setFixedHeight(LARGEDOS ? kLargeConsole : kSmallConsole);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == mmDOS->viewport() && e->type() == QEvent::MouseButtonRelease) MMDOSCLICK();
  // The event is passed on after the height has changed, so the text edit still handles the click
  // in its usual way, for example to end a selection.
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace kovalin
