// The output files of a run as the annual cycle drives them: created at the
// start of the run, a line per year (and per day for the daily files),
// closed at the end. Writing them reads the state and never changes the
// simulated soil.
#pragma once

#include <string>
#include <vector>

#include "core/textio.h"
#include "shell/outputs/daily_time_depth.h"
#include "shell/outputs/run_description.h"
#include "shell/outputs/time_depth_files.h"
#include "shell/run/run_settings.h"
#include "shell/run/shell_state.h"

namespace kovalin {

// The description of the run about to start, from its state and settings.
RunDescription describe_run(const ShellState& st, const RunSettings& set, bool continuation);
// The run record line: program version, build type and the host's record of
// the run's options.
std::string run_record_line(const RunSettings& set);

class RunOutputs {
 public:
  RunOutputs() = default;
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;
  // The process model no longer points at the daily files.
  ~RunOutputs();

  // "PSD.txt", "Ectorganic.out" and the 88 annual time-depth files, with
  // their headers, in the working folder.
  void open(ShellState& st, int years);
  // The daily files of the year for the selected screen variables; the
  // process model writes their lines at the end of every day.
  void open_daily_year(ShellState& st, int year, const std::vector<std::string>& selected);
  void close_daily_year(ShellState& st);
  // The year's line of "PSD.txt" (before the end state follows the year's
  // organic carbon).
  void psd_line(ShellState& st, int year, bool physweath);
  // The year's line of "Ectorganic.out" (after bioturbation and tillage).
  void ectorganic_line(ShellState& st, int year);
  // WRITETIMEDEPTH: the year's line of every time-depth file (after the
  // radiocarbon decay).
  void time_depth_line(ShellState& st);
  void close();

  const TimeDepthFiles& time_depth() const { return time_depth_; }

 private:
  TimeDepthFiles time_depth_;
  DailyTimeDepthFiles daily_;
  TextWriter ectorganic_, psd_;
  ModelLinks* linked_ = nullptr;  // links that point at daily_
};

}  // namespace kovalin
