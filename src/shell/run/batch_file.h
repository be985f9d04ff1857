// Start-up logic without a window: the batch file "KovalinBatch.txt", the
// chain that reads the four initial input files, and INITCHEM.
#pragma once

#include <filesystem>
#include <string>

#include "shell/run/run_settings.h"
#include "shell/run/shell_state.h"

namespace kovalin {

// The nine lines of "KovalinBatch.txt".
struct BatchFile {
  std::string soil_water;       // line 1: soil & water file, relative to the working folder
  std::string equil_constants;  // line 2: equilibrium-constants file
  std::string carbon;           // line 3: carbon-turnover file
  std::string mineralogy;       // line 4: mineralogy file
  int years = 0;                // line 5: number of years
  double slope = 0;             // line 6: slope angle (degrees)
  double upslope_bearing = 0;   // line 7: upslope bearing (degrees)
  double wind_bearing = 0;      // line 8: bearing of the rain-bringing wind (degrees)
  double latitude = 0;          // line 9: latitude (degrees, north positive)
};

// Reads a batch file. A missing file, a missing line or a non-numeric value
// on lines 5 to 9 raises InOutError naming the file and the line.
BatchFile read_batch_file(const std::filesystem::path& path);

// Start chemistry of every compartment of DATAINIT before the soil and
// water file is read.
void INITCHEM(ShellState& st);

// Result of one link of the reading chain.
struct ReadOutcome {
  bool attempted = false;
  bool ok = false;
  std::string error;  // what went wrong and where (empty when ok)
};

// The four links of the reading chain, each as its read button does after a
// file was chosen. A reader error leaves the link's flag false and is
// returned; nothing is thrown for it. The carbon and mineralogy links need
// the soil & water file: without it they leave their flag false unread.
ReadOutcome open_soil_water_file(ShellState& st, const std::filesystem::path& name);
ReadOutcome open_equil_constants_file(ShellState& st, const std::filesystem::path& name);
ReadOutcome open_carbon_file(ShellState& st, const std::filesystem::path& name);
ReadOutcome open_mineralogy_file(ShellState& st, const std::filesystem::path& name);

// The run command is available: all four files were read.
bool run_enabled(const ShellState& st);

// Outcome of the batch start.
struct BatchStart {
  BatchFile batch;
  ReadOutcome soil_water, equil_constants, carbon, mineralogy;
  bool continuation_found = false;   // "continue.rec" exists
  std::string continuation_message;  // the message shown then
};

// Batch start: reads "KovalinBatch.txt" of st.dir, walks the reading chain
// with its four files and sets the number of years, the site values of
// DATAINIT and the screen variables in `settings` (batch_mode := true).
// A missing batch line, a bad number or a missing input file raises
// InOutError; the start stops there.
BatchStart BATCHMODE(ShellState& st, RunSettings& settings);

// Program start without a window: the soft constants (defaults, then
// "SoftConstants.txt" when present), "Messages.txt" moved to
// "MessagesOLD.txt", the message prefix "When reading initial inputs" and
// the carbon rate modifiers 1. A bad "SoftConstants.txt" raises InOutError.
// keep_messages leaves "Messages.txt" where it is (a start that only checks
// the inputs must not push away the log of an earlier run).
void start_up(ShellState& st, bool keep_messages = false);

// The six screen variables a batch start selects.
const std::vector<std::string>& batch_screen_variables();

}  // namespace kovalin
