// Names of the files of a scenario folder: those a run writes or removes,
// and those it reads. A name of one kind must never be given to the other:
// the run would overwrite or delete the user's input.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kovalin {

// True when the run writes, replaces or removes a file of this name in its
// working folder: the year files ("LC", "RC", "WE" + six digits, with or
// without ".out" and the process model's report extensions), the
// continuation and final files, the message log, the crash dump, the lock
// and the temporary files the run clears away. Case is ignored.
bool is_run_file(const std::string& name);

// True for the names of the optional inputs the run reads from its working
// folder (batch file, soft constants, rate modifiers, mineral compositions,
// scenario series). Case is ignored.
bool is_fixed_input(const std::string& name);

// Why `monitor` cannot be the monitor file of a run whose four initial
// files are `inputs` (paths; only those in `dir` matter); empty when it can.
std::string monitor_name_problem(const std::string& monitor, const std::filesystem::path& dir,
                                 const std::vector<std::filesystem::path>& inputs);

// Why an initial input file cannot be used by a run in `dir` (its name in
// that folder is one the run writes or removes); empty when it can.
std::string input_name_problem(const std::filesystem::path& input, const std::filesystem::path& dir);

}  // namespace kovalin
