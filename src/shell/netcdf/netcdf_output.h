// The time-depth variables of a run, or of many runs, in one NetCDF file
// following the CF conventions: dimensions year and depth (and run for many
// runs), each variable with its long name and units from the table of output
// variables, -999 (absent, above the surface) as the fill value.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kovalin {

// One stretch of a run's years: a folder with time-depth files and the
// number of year lines taken from it (negative: all). A run continued from
// its continuation folder is several stretches in order.
struct TimeDepthStretch {
  std::filesystem::path folder;
  int years = -1;
};

struct RunOutputs {
  std::string id;                           // run id (the run dimension)
  std::vector<TimeDepthStretch> stretches;  // in the order of the years
};

// NetCDF name of an output variable: its shown name with every run of
// characters other than letters and digits as one "_" (none at the ends).
std::string netcdf_variable_name(const std::string& shown_name);

// Writes `out` (through a temporary file put in place at the end) from the
// 88 time-depth files of one run. A missing or malformed file raises
// InOutError; a library failure raises InOutError with its text.
void write_run_netcdf(const std::vector<TimeDepthStretch>& run, const std::filesystem::path& out);

// Many runs in one file with a leading run dimension and a run_id variable;
// runs shorter or shallower than the longest and deepest are filled with
// -999 (the bottom of every profile in the last depth row).
void write_runs_netcdf(const std::vector<RunOutputs>& runs, const std::filesystem::path& out);

}  // namespace kovalin
