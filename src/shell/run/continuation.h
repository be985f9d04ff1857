// Continuation of a run: the folder "continuation" with everything a later
// run needs (copies of the inputs, a batch file, the record images of the
// state and the driver state outside the records), reading it back at the
// start of a run, and the report of the state a run continues from.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/file_replace.h"
#include "model/datarec.h"
#include "shell/run/carried_state.h"
#include "shell/run/shell_state.h"

namespace kovalin {

// Copies a whole record.
void COPYRECTOFROM(DATAREC& target, const DATAREC& source);

// The carbon-input, crop and cultivation settings of the input files
// (DATAINIT) into KEEP; KEEP into DATAYEARIN, DATAYEAROUT, DATAINIT and
// ONDISPLAY.
void KEEPSELECTEDDATA(ShellState& st);
void OVERRIDESELECTEDDATA(ShellState& st);

// Name of an input file's copy: "original " and its bare name (the part
// after the last "\" or "/").
std::string original_copy_name(const std::string& input_file);

// Writes the folder "continuation" in the working folder from the current
// state. The new set is written beside the old one and put in its place at
// the end, so the folder always holds one complete set (or, only while the
// two are swapped, none; the previous set is then "continuation.old").
// Copies of files that are missing are skipped.
void PREPARE_CONTINUATION(ShellState& st);

// The two text files of the driver state (each written to a temporary
// name and renamed; synced to disk unless told otherwise).
void write_van_genuchten_file(const std::filesystem::path& path, const MeasuredVanGenuchten& v,
                              FileSync sync = FileSync::Disk);
void read_van_genuchten_file(const std::filesystem::path& path, MeasuredVanGenuchten& v);
void write_physical_weathering_file(const std::filesystem::path& path,
                                    const PhysicalWeatheringCounts& pw,
                                    FileSync sync = FileSync::Disk);
void read_physical_weathering_file(const std::filesystem::path& path, PhysicalWeatheringCounts& pw);

// The saved state of a continuation set, read whole.
struct SavedState {
  MeasuredVanGenuchten vgn;
  PhysicalWeatheringCounts pw;
  DATAREC init, in, out;  // "continue.rec", "continue2.rec", "continue3.rec"
};
// Reads the five files of the saved state in `dir`; a missing or broken
// file raises InOutError naming it.
std::unique_ptr<SavedState> read_saved_state(const std::filesystem::path& dir);

// Reads the saved state of the working folder ("continueVanGenuchtenMeasured.txt",
// "continuePhysicalWeathering.txt", "continue.rec", "continue2.rec",
// "continue3.rec"); the run then starts from the state the previous run
// ended with (DATAINIT := DATAYEARIN). Everything is read before anything
// is changed: a missing or broken file raises InOutError and leaves the
// state as it was.
void READCONTINUATION(ShellState& st);

// ONDISPLAY from "continue2.rec", the kept settings applied, and
// "ContinueReport.txt" written from ONDISPLAY.
void CONTINUESTARTSTATUS(ShellState& st);

// "ContinueReport.txt" of record `d` (with the driver's measured van
// Genuchten parameters).
void write_continue_report(const std::filesystem::path& path, const DATAREC& d,
                           const MeasuredVanGenuchten& vgn);

}  // namespace kovalin
