// Reading a NetCDF file of time-depth outputs back in the tests and
// comparing it with the time-depth files it was written from.
#pragma once

#include <gtest/gtest.h>

#include <netcdf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kovalin::test {

// The year lines of a time-depth file as numbers, read on their own.
inline std::vector<std::vector<double>> tdd_values(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  for (int i = 0; i < 3; ++i) std::getline(in, line);
  std::vector<std::vector<double>> out;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<double> v;
    std::string w;
    while (words >> w) v.push_back(std::strtod(w.c_str(), nullptr));
    if (!v.empty()) out.push_back(v);
  }
  return out;
}

inline std::string text_att(int id, int var, const char* name) {
  size_t n = 0;
  if (nc_inq_attlen(id, var, name, &n) != NC_NOERR) return "";
  std::string s(n, '\0');
  nc_get_att_text(id, var, name, s.data());
  return s;
}

// Every variable with a time-depth file equals that file's year lines
// (run r of the file, or the only run); returns how many were compared.
inline int expect_netcdf_equals_time_depth_files(const std::filesystem::path& nc, const std::vector<std::vector<std::filesystem::path>>& runs_parts,
                                                 const std::vector<std::string>& skip = {}) {
  int id = -1;
  EXPECT_EQ(nc_open(nc.c_str(), NC_NOWRITE, &id), NC_NOERR);
  int nvars = 0;
  nc_inq_nvars(id, &nvars);
  int compared = 0;
  size_t years = 0, rows = 0;
  int d;
  nc_inq_dimid(id, "year", &d);
  nc_inq_dimlen(id, d, &years);
  nc_inq_dimid(id, "depth", &d);
  nc_inq_dimlen(id, d, &rows);
  for (int v = 0; v < nvars; ++v) {
    const std::string file = text_att(id, v, "time_depth_file");
    if (file.empty() || std::find(skip.begin(), skip.end(), file) != skip.end()) continue;
    std::vector<double> all(runs_parts.size() * years * rows);
    EXPECT_EQ(nc_get_var_double(id, v, all.data()), NC_NOERR);
    for (size_t r = 0; r < runs_parts.size(); ++r) {
      std::vector<std::vector<double>> lines;
      for (const std::filesystem::path& part : runs_parts[r])
        for (auto& l : tdd_values(part / file)) lines.push_back(l);
      bool shape = lines.size() <= years;
      for (const auto& l : lines) shape = shape && l.size() == rows;
      if (!shape) {
        ADD_FAILURE() << file << ": " << lines.size() << " years of another number of rows than the "
                      << years << " x " << rows << " of the NetCDF file";
        nc_close(id);
        return compared;
      }
      for (size_t i = 0; i < years; ++i)
        for (size_t j = 0; j < rows; ++j) {
          const double got = all[(r * years + i) * rows + j];
          const double want = i < lines.size() ? lines[i][j] : -999;
          if (got != want) {
            ADD_FAILURE() << file << " run " << r << " year " << i + 1 << " row " << j + 1 << ": "
                          << got << " in the NetCDF file, " << want << " in the time-depth file";
            nc_close(id);
            return compared;
          }
        }
    }
    ++compared;
  }
  nc_close(id);
  return compared;
}

}  // namespace kovalin::test
