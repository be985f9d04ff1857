// The main window: the four read buttons and their viewers, the run
// settings, the run with its progress, and the six depth-time panels.
// Control names follow the window's naming scheme (btbttn..., chckbx...) and
// are the widgets' object names, so tests find them by name.
#pragma once

#include <QGroupBox>
#include <QMainWindow>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "shell/run/folder_lock.h"
#include "shell/run/run_settings.h"
#include "shell/run/shell_state.h"
#include "ui/depth_time_image.h"
#include "ui/run_worker.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace kovalin {

class SoftConstantsWindow;

// A titled group of radio buttons with an item index (-1: none chosen).
class RadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  RadioGroup(const QString& name, const QString& caption, const QStringList& items,
             int columns, QWidget* parent);
  int itemIndex() const;
  void setItemIndex(int i);
 signals:
  void clicked(int index);

 private:
  QButtonGroup* group_;
};

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr const char* kProgram = "KovalinDEVELOP2.25.1";

  // `dir` is the working folder.
  explicit MainWindow(const std::filesystem::path& dir, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Hooks of the dialogs, replaced by tests: the open dialog (returns the
  // chosen file or an empty text when cancelled) and the message box.
  std::function<QString(const QString& title, const QString& filter)> choose_file;
  std::function<void(const QString& text)> show_message;

  // Handlers.
  void FORMACTIVATE();
  void TBCNTRLSHELLCHANGE();
  void read_initial_file(int which);  // 0 soil & water, 1 constants, 2 carbon, 3 mineralogy
  void BATCHMODE();
  void BTBTTNSELECT1CLICK();
  void BTBTTNREMOVE1CLICK();
  void BTTNRUNCLICK();
  // A click on the console toggles it between large and small.
  void MMDOSCLICK();
  bool large_console() const { return LARGEDOS; }
  QString closing_message() const;

  bool running() const { return running_; }
  bool batch_mode() const { return batch_mode_; }
  // The run settings as the controls give them.
  RunSettings settings_from_controls() const;
  // The outcome of the last run (valid after runFinished).
  const RunOutcome& outcome() const { return outcome_; }
  const DepthTimePanel& panel(int n) const { return panels_[static_cast<size_t>(n)]; }
  // Writes panel n (0..5) as a PNG; false when it cannot be written.
  bool save_panel_png(int n, const QString& path) const;
  ShellState& state() { return *st_; }

 signals:
  void runFinished();

 protected:
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void build_controls();
  QWidget* build_initial_page();
  QWidget* build_multiple_page();
  QWidget* build_screen_page();
  QWidget* build_progress_bar();
  void FORMCREATE();
  void load_initial_file(int which, const QString& path, bool batch);
  void enable_after_reads();
  void refresh_series_boxes();
  void update_add_remove();
  void show_viewer();
  void SHOWWINDOWHEADER();
  void lock_inputs(bool locked);
  void on_screen_start(const ScreenStart& s);
  void on_screen_year(const ScreenYear& y);
  void on_run_finished();
  void import_atmosphere(bool d14c);
  void open_series_editor(int which);
  void ask_monthly_files();
  void trace(const std::string& text);
  void message(const QString& text) const;

  std::filesystem::path dir_;
  std::unique_ptr<ShellState> st_;
  bool running_ = false, run_started_ = false, batch_mode_ = false;
  bool activated_once_ = false;
  bool LARGEDOS = false;  // the console memo is shown large
  std::filesystem::file_time_type batch_time_{};
  std::string monthly_temp_, monthly_prec_, monthly_evap_;
  RunOutcome outcome_;
  FolderLock lock_;  // one run per folder, held from the run on
  std::unique_ptr<QtRunHost> host_;
  RunThread* thread_ = nullptr;
  std::array<DepthTimePanel, 6> panels_;
  std::vector<int> panel_vars_;

  // Controls.
  QTabWidget* tbcntrlSHELL = nullptr;
  QGroupBox *grpbxInitialRunData = nullptr, *grpbxMultipleRunData = nullptr,
            *grpbxScreenOutput = nullptr, *grpbxEditData = nullptr;
  std::array<QPushButton*, 4> read_buttons_{};
  std::array<QPlainTextEdit*, 4> viewers_{};
  QCheckBox* chckbxShow = nullptr;
  RadioGroup* rdgrpChooseDisplay = nullptr;
  QPushButton* bttnErrorInputs = nullptr;
  QPushButton *btbttnEditSoilData = nullptr, *btbttnEditEquilibria = nullptr,
              *btbttnEditCTurnover = nullptr, *btbttnEditWeathering = nullptr;
  QSpinBox* spndtMultipleYears = nullptr;
  QCheckBox *chckbxCapacity = nullptr, *chckbxDailyTDD = nullptr, *chckbxTurningPlow = nullptr,
            *chckbxOnOff = nullptr, *chckbxClimate = nullptr, *chckbxBioturbation = nullptr,
            *chckbxFertilization = nullptr, *chckbxEvents = nullptr,
            *chckbxSpecialClimate = nullptr, *chckbxDOS = nullptr, *chckbxKeepFiles = nullptr,
            *chckbxDeleteMonit = nullptr, *chckbxClayMigration = nullptr,
            *chckbxPhysWeath = nullptr, *chckbxAbortNOW = nullptr;
  QLabel *lblOnOff = nullptr, *lblTraceStart = nullptr, *lblProgress = nullptr,
         *lblLeftTime = nullptr, *Label6 = nullptr, *lblNOTE = nullptr, *lblScreenStatus = nullptr,
         *lblYearsMax = nullptr;
  QPushButton *btbttnClimateChange = nullptr, *btbttnBioTurbation = nullptr,
              *btbttnFertilizationChange = nullptr, *btbttnEventsChange = nullptr,
              *btbttnd14C = nullptr, *btbttnCO2 = nullptr, *btbttnSelect1 = nullptr,
              *btbttnRemove1 = nullptr, *bttnRun = nullptr;
  RadioGroup *rdgrpSALTLOSS = nullptr, *rdgrpBBC = nullptr, *rdgrpTrace = nullptr;
  QSpinBox *spndtTraceStart = nullptr, *spndtSlopeAngle = nullptr, *spndtSlopeBearing = nullptr,
           *spndtWindBearing = nullptr, *spndtLatitude = nullptr;
  QLineEdit* edtMonitName = nullptr;
  QComboBox *cmbbxScreenVariables = nullptr, *cmbbxTimeDepth = nullptr;
  QListWidget* lstbxScreenVariables = nullptr;
  QProgressBar *ggProgressMultipleYears = nullptr, *ggProgressCurrentYear = nullptr;
  QPlainTextEdit* mmDOS = nullptr;
  std::array<QLabel*, 6> images_{};
  std::array<QPushButton*, 6> save_buttons_{};
  QAction *Settings1 = nullptr, *About1 = nullptr, *Showmemorydump1 = nullptr;
  SoftConstantsWindow* soft_window_ = nullptr;
};

}  // namespace kovalin
