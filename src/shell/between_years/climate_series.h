// The climate series: the user's sparse "Climate.txt" (years before
// present, P, EP, January and July temperature, plant and manure carbon
// input, vegetation and comment) and its year file "climateINT.txt" with one
// line for every simulated year.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/inputs/series_line.h"

namespace kovalin {

struct ClimateLine {
  long long yearbp = 0;         // years before present
  // P and EP (mm/year), January and July mean temperature (degrees C),
  // plant-residue and manure carbon input (ton C/ha per year).
  std::array<double, 6> v{};
  std::string text;             // rest of the line: vegetation and comment
  int line = 0;                 // line in the source file
};

// Names of the six values, as input errors name them.
extern const char* const kClimateFields[6];

// Reads the source file (header skipped). Every data line needs its seven
// numbers; precipitation, evaporation and the carbon inputs cannot be
// negative. At least one data line.
std::vector<ClimateLine> read_climate_source(const std::filesystem::path& path);

// Writes the year file of an N-year run from the source lines; line y of
// a source line at b years before present is N - b + 1.
void write_climate_years(const std::vector<ClimateLine>& src, int N,
                         const std::filesystem::path& out);

// One line of the year file as the driver reads it.
struct ClimateYear {
  double YEAR = 0, PTOT = 0, PETOT = 0, JANT = 0, JULT = 0, PLANTRESSUM = 0, MANURESUM = 0;
  std::string text;  // rest of the line (vegetation and comment)
};
ClimateYear parse_climate_year(SeriesLine& l);

// Source file of the climate series present in `dir` ("Climate.txt" or
// "climate.txt"), or empty.
std::string climate_source_name(const std::filesystem::path& dir);

// When a climate source is present: writes "climateINT.txt" for an N-year
// run and returns true.
bool READCHECKCLIMATE(const std::filesystem::path& dir, int N);

}  // namespace kovalin
