// kovalin-netcdf: the time-depth files of an output folder, or of many runs,
// as one NetCDF file. Exit status: 0 written, 2 usage or input error.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "core/errors.h"
#include "core/textio.h"
#include "shell/netcdf/netcdf_output.h"

namespace fs = std::filesystem;
using namespace kovalin;

namespace {

// The list of runs: one line per stretch, "ID<tab>YEARS<tab>FOLDER";
// consecutive lines of one id are the stretches of that run in order.
std::vector<RunOutputs> read_run_list(const fs::path& path) {
  std::vector<RunOutputs> runs;
  const std::vector<std::string> lines = split_lines(read_file(path));
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const size_t a = l.find('\t'), b = a == std::string::npos ? a : l.find('\t', a + 1);
    long long years = 0;
    if (b == std::string::npos || a == 0 || !parse_int(l.substr(a + 1, b - a - 1), years) ||
        years < 0 || b + 1 >= l.size())
      throw InOutError("not \"ID<tab>YEARS<tab>FOLDER\"", path.string(), static_cast<int>(i) + 1);
    const std::string id = l.substr(0, a);
    if (runs.empty() || runs.back().id != id) runs.push_back({id, {}});
    runs.back().stretches.push_back({fs::path(l.substr(b + 1)), static_cast<int>(years)});
  }
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder, out, list;
  std::vector<std::string> names;
  CLI::App app{
      "Writes the 88 annual time-depth files of the output folder FOLDER (every year line "
      "they hold) as one NetCDF file OUT with the dimensions year and depth; with --runs, "
      "the time-depth files of many runs with a further dimension run.",
      "kovalin-netcdf"};
  app.add_option("FOLDER OUT", names,
                 "output folder of a run (its scenario folder; not with --runs) and the NetCDF file "
                 "to write")
      ->required()
      ->expected(1, 2);
  app.add_option("--runs", list,
                 "file listing the runs, one line per stretch of years: run id, number of years, "
                 "folder, separated by tabs");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (names.size() != (list.empty() ? 2u : 1u)) {
    std::cerr << "kovalin-netcdf: give FOLDER and OUT, or --runs LIST and OUT\n";
    return 2;
  }
  out = names.back();
  if (names.size() == 2) folder = names.front();
  if (!out.ends_with(".nc")) {
    std::cerr << "kovalin-netcdf: the name of a NetCDF file ends in \".nc\"\n";
    return 2;
  }
  try {
    if (!list.empty())
      write_runs_netcdf(read_run_list(list), out);
    else
      write_run_netcdf({{fs::path(folder), -1}}, out);
  } catch (const std::exception& e) {
    std::cerr << "kovalin-netcdf: " << printable(e.what()) << '\n';
    return 2;
  }
  return 0;
}
