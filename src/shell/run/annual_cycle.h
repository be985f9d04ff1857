// The annual cycle: one complete multi-year run (the run command). Reads
// its settings from a host, runs the process model year after year and
// applies what acts between years. Never touches a window.
#pragma once

#include <string>

#include "core/errors.h"
#include "shell/run/run_host.h"
#include "shell/run/shell_state.h"

namespace kovalin {

// Name of a year's process-model file: prefix ("LC", "RC", "WE") and the
// year as six digits with leading zeros (the last six digits of 1000000 + year).
std::string year_file_name(const std::string& prefix, int year);

// How a run ended.
struct RunOutcome {
  bool ok = false;             // all years ran and the end-of-run files are written
  bool aborted = false;        // the user stopped it between years
  FaultKind kind = FaultKind::Other;  // kind of the failure (when !ok)
  std::string message;         // the failure message as logged (may be empty)
  std::string detail;          // what() of the failure: what went wrong and where
  int years_done = 0;          // years completed
  bool continuation_written = false;  // a failed run left its continuation folder
  std::string crash_report;    // the crash message of the dump (failed runs)
};

// Message of a failure kind, as appended to "Messages.txt" and the monitor
// file. Empty for kinds without a message of their own. `aborting` is the
// state of the abort box when an input/output failure arrives.
std::string fault_message(FaultKind kind, bool aborting, const std::string& CURRENTYEAR);

// The run command. The inputs have been read into st (DATAINIT ...); the
// working folder is st.dir. Failures end the run through the failure
// handling and are reported in the outcome; nothing is thrown.
RunOutcome BTTNRUNCLICK(ShellState& st, RunHost& host);

// Hook for running the process model as a separate program: does nothing.
void RUNPERCOL(const std::string& name);

}  // namespace kovalin
