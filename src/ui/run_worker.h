// The run on a worker thread. The annual cycle runs unchanged on the
// worker; its host operations become queued signals to the window, so the
// window never waits for the run. What the window sees:
// - the progress of the current year every 30 simulated days,
// - the years' progress, the remaining time and the panels once per year,
// - "Abort after current year" read by the run at the start of every year.
// While the worker runs, it alone touches the shell state; the window only
// reads it again after the thread has finished.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "shell/run/annual_cycle.h"
#include "shell/run/run_host.h"
#include "shell/run/shell_state.h"

namespace kovalin {

// Set-up of the panels before the first year.
struct ScreenStart {
  std::vector<std::string> variables;  // the selected variables, panel order
  int years = 1;
  int MAXPLUSCOMPARTMENTS = 1;
  double DLZ = 0;
};

// End-of-year values of every panel: values[n][j - 1] for compartment j.
struct ScreenYear {
  int year = 0;
  int NOLAYERS = 0;
  std::vector<std::vector<double>> values;
};

// The values of the selected variables in the end-of-year state.
ScreenYear fill_screen_data(const ShellState& st, const std::vector<std::string>& variables,
                            int year);

class QtRunHost : public QObject, public RunHost {
  Q_OBJECT
 public:
  QtRunHost(ShellState& st, RunSettings settings);

  RunSettings settings() const override;
  void lock_inputs(bool locked) override { emit lockInputs(locked); }
  void years_progress_max(int years) override { emit yearsProgressMax(years); }
  void years_progress(int year) override { emit yearsProgress(year); }
  void year_progress_visible(bool v) override { emit yearProgressVisible(v); }
  void progress_text(const std::string& t) override { emit progressText(QString::fromStdString(t)); }
  void remaining_hours(double h) override { emit remainingHours(h); }
  void caption(const std::string& t) override { emit captionText(QString::fromStdString(t)); }
  void screen_status(const std::string& t) override { emit screenStatus(QString::fromStdString(t)); }
  bool abort_requested() override { return abort_.load(); }
  void message(const std::string& t) override { emit messageLine(QString::fromStdString(t)); }
  void trace(const std::string&) override {}
  void SCREENOUTPUT0() override;
  void SCREENOUTPUT1(int year) override;
  void year_progress_max(int days) override { emit yearProgressMax(days); }
  // The window hears of the day every 30 simulated days (and of day 0).
  void year_progress(int day) override {
    if (day % 30 == 0) emit yearProgress(day);
  }

  // From the window thread.
  void set_abort(bool on) { abort_.store(on); }
  void set_daily_tdd(bool on) { daily_tdd_.store(on); }

 signals:
  void lockInputs(bool locked);
  void yearsProgressMax(int years);
  void yearsProgress(int year);
  void yearProgressMax(int days);
  void yearProgress(int day);
  void yearProgressVisible(bool visible);
  void progressText(const QString& text);
  void remainingHours(double hours);
  void captionText(const QString& text);
  void screenStatus(const QString& text);
  void messageLine(const QString& text);
  void screenStart(const kovalin::ScreenStart& s);
  void screenYear(const kovalin::ScreenYear& y);

 private:
  ShellState& st_;
  RunSettings settings_;
  std::atomic<bool> abort_{false};
  std::atomic<bool> daily_tdd_{false};
};

// Runs BTTNRUNCLICK on its own thread; the outcome is read after finished().
class RunThread : public QThread {
  Q_OBJECT
 public:
  RunThread(ShellState& st, QtRunHost& host, QObject* parent = nullptr)
      : QThread(parent), st_(st), host_(host) {}
  const RunOutcome& outcome() const { return outcome_; }

 protected:
  void run() override;

 private:
  ShellState& st_;
  QtRunHost& host_;
  RunOutcome outcome_;
};

}  // namespace kovalin

Q_DECLARE_METATYPE(kovalin::ScreenStart)
Q_DECLARE_METATYPE(kovalin::ScreenYear)
