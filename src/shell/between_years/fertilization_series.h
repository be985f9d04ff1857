// The fertilization series: the user's sparse "fertilization.txt" (years
// before present and eight yearly amounts Ca, Mg, Na, K, Cl, SO4, HCO3,
// CO3) and its year file "fertilINT.txt". Years without a line get no
// fertilizer; a line at b years before present acts in simulated year N - b.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "model/datarec.h"
#include "shell/inputs/series_line.h"

namespace kovalin {

struct FertilizationLine {
  long long yearbp = 0;
  std::array<double, 8> amount{};  // Ca, Mg, Na, K, Cl, SO4, HCO3, CO3
  std::string text;
  int line = 0;
};

extern const char* const kFertilizerFields[8];

std::vector<FertilizationLine> read_fertilization_source(const std::filesystem::path& path);
void write_fertilization_years(const std::vector<FertilizationLine>& src, int N,
                               const std::filesystem::path& out);

struct FertilizationYear {
  double year = 0;
  std::array<double, 8> amount{};
};
FertilizationYear parse_fertilization_year(SeriesLine& l);

// "fertilization.txt" or "Fertilization.txt" when present, else empty.
std::string fertilization_source_name(const std::filesystem::path& dir);

// With a source present and the series switched on: writes "fertilINT.txt"
// and returns true; otherwise removes "fertilINT.txt" when present.
bool READCHECKFERTIL(const std::filesystem::path& dir, int N, bool switched_on);

// Day of the year on which the year's fertilizer is applied (1 October).
constexpr int kFertilizationDay = 274;

// Puts the year's amounts into the broadcast applications of `in`, starting
// from those of the soil and water file (`init`): the application on day
// 274 takes the amounts; when the file has none on that day, one is
// inserted in day order, mixed into the top compartment.
void apply_fertilization(DATAREC& in, const DATAREC& init, const std::array<double, 8>& amount);

}  // namespace kovalin
