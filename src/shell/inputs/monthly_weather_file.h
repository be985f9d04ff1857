// A monthly weather file: header, then one line per simulated year with the
// years before present and twelve monthly values (precipitation or
// potential evaporation in mm, or mean air temperature in degrees C).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/constants.h"

namespace kovalin {

struct MonthlyLine {
  double yearbp = 0;
  MONTHLY v{};  // 1..12
  int line = 0;
};

class MonthlyWeatherFile {
 public:
  // Reads and checks every line: thirteen numbers each; precipitation and
  // evaporation (`non_negative`) not below 0.
  void open(const std::filesystem::path& path, const std::string& what, bool non_negative);
  bool is_open() const { return open_; }

  // The year's values when the next line belongs to `yearbp` (both rounded);
  // otherwise false, and the line stays for the next year. A file without a
  // line left is an input error.
  bool read_year(double yearbp, MONTHLY& values);

  const std::vector<MonthlyLine>& lines() const { return lines_; }
  const std::string& name() const { return name_; }

 private:
  std::vector<MonthlyLine> lines_;
  std::string name_;
  size_t next_ = 0;
  bool open_ = false;
};

}  // namespace kovalin
