// The bioturbation series: the user's sparse "bioturbSET.txt" (no header;
// simulated year, the depths DTOP, DMAX, DBOT in mm and the mixing
// intensities at those depths in per mille of the mass per year) and its
// year file "bioturbINT.txt", with the intensities as fractions and a tag
// telling how each year's values came about.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/inputs/series_line.h"

namespace kovalin {

struct BioturbationLine {
  long long year = 0;                 // simulated year
  std::array<long long, 6> v{};       // DTOP, DMAX, DBOT (mm); intensities (per mille per year)
  int line = 0;
};

// Reads the source file: seven integers per line; depths and intensities
// not negative, DTOP <= DMAX <= DBOT, intensities at most 1000 per mille.
std::vector<BioturbationLine> read_bioturbation_source(const std::filesystem::path& path);
void write_bioturbation_years(const std::vector<BioturbationLine>& src, int N,
                              const std::filesystem::path& out);

struct BioturbationYear {
  double year = 0;
  double DTOP = 0, DMAX = 0, DBOT = 0, FRACTOP = 0, FRACMAX = 0, FRACBOT = 0;
};
BioturbationYear parse_bioturbation_year(SeriesLine& l);

// "bioturbSET.txt" or "BioturbSET.txt" when present, else empty.
std::string bioturbation_source_name(const std::filesystem::path& dir);
// "bioturbINT.txt" or "BioturbINT.txt" when present, else empty.
std::string bioturbation_year_file_name(const std::filesystem::path& dir);

}  // namespace kovalin
