// The 88 output variables as the screen panels show them: names, units
// text, default value ranges and the end-of-year value of a compartment.
// Plain C++ (no Qt): the values come from the state records of the run.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/datarec.h"
#include "shell/outputs/time_depth_files.h"

namespace kovalin {

struct ProcessModel;
struct RadiocarbonRatios;
struct WeatheringIndices;

constexpr int NSCREENVARIABLES = NOUTPUTVARIABLES;

// Names of the variables 1..88 (index 0 empty), in their fixed order.
const std::array<std::string, NSCREENVARIABLES + 1>& screen_variable_names();
// Number 1..88 of a variable name, 0 when the name is none of them.
int screen_variable_number(const std::string& name);
// EENHEDEN: the part of the name from its first "(" to its end.
std::string units_text(const std::string& name);
// The name with every blank removed (name of its time-depth file).
std::string blank_free_name(const std::string& name);

// Default value range of variable k (MINNEN, MAXEN).
struct ValueRange {
  double min = 0, max = 100;
};
ValueRange default_range(int k);

// What the end-of-year values are taken from.
struct ScreenSource {
  const DATAREC* out = nullptr;          // end-of-year state (DATAYEAROUT)
  const PROFILE* PHLAB = nullptr;        // laboratory pH by compartment
  const ProcessModel* pm = nullptr;      // van Genuchten parameters by node
  const RadiocarbonRatios* FK = nullptr; // radiocarbon ratios of the pools
  const WeatheringIndices* INDICES = nullptr;  // weathering indices of the year
  int YEARAD = 1950;                     // calendar year of the simulated year
};

// The values of every compartment (index 1..NOLAYERS) of the end-of-year
// state, computed as the yearly time-depth files compute them; NaN where
// the files hold the absent value -999.
std::vector<RowValues> screen_rows(const ScreenSource& s);
// Value of variable k in compartment j (1..NOLAYERS); NaN for a number
// that is none of the variables or compartments.
double screen_value(const ScreenSource& s, int k, int j);

}  // namespace kovalin
