// The dump of a failed run ("dump.txt"): the state of every compartment in
// the initial record, at the start of the failing year and during it, as
// 173 quantities per compartment, one number per line.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "model/datarec.h"
#include "shell/run/shell_state.h"

namespace kovalin {

constexpr int DUMP_QUANTITIES = 173;

// Row labels of the 173 quantities, 1..173 (index 0 empty).
const std::array<std::string, DUMP_QUANTITIES + 1>& dump_labels();

// Value of quantity q (1..173) of compartment i as written to the dump
// (23 and 24 as mass fractions; 0 when the compartment has no mass).
double dump_value(const DATAREC& d, int q, int i);

// What WRITEDUMP reports.
struct DumpReport {
  std::string crash_message;  // the text of the crash dialog
  bool inside_model = false;  // the failure came while the process model ran
};

// Writes "dump.txt" into the working folder from DATAINIT, DATAYEARIN and
// DATAYEAROUT (after the process model's hand-back when it was running),
// appends the crash record to `monitor` (when open) and returns the crash
// message. `year` is the current simulated year; `tracing` says whether the
// run traces this year (the trace ring is then listed). Raises InOutError
// when the file cannot be written.
DumpReport WRITEDUMP(ShellState& st, int year, bool tracing, TextWriter* monitor);

// Reads "dump.txt" of `path` back into DATAINIT, DATAYEARIN and
// DATAYEAROUT; returns the viewer's caption. Raises InOutError for a file
// that is short or not numeric.
std::string READDUMP(ShellState& st, const std::filesystem::path& path);

}  // namespace kovalin
