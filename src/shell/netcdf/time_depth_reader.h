// Reading an annual time-depth file back: three header lines (rows of a
// line, years, compartment thickness), then one line per year with one value
// per compartment row ("-999" above the surface).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kovalin {

struct TimeDepthTable {
  int rows = 0;                // values per line (compartment rows)
  int years = 0;               // years the header announces
  double DLZ = 0;              // compartment thickness (mm)
  std::string units;           // the units text after "UNITS="
  std::vector<std::vector<double>> lines;  // one per year written
};

// Reads the file; `max_lines` (when not negative) stops after that many year
// lines. A malformed file raises InOutError naming the file and line: a
// header that is not one, a line with another number of values, a value that
// is not a finite number, fewer than `max_lines` year lines.
TimeDepthTable read_time_depth_file(const std::filesystem::path& path, int max_lines = -1);

}  // namespace kovalin
