/*
 * Builds a table of the output variables for every compartment of an end-of-year record, and maps
 * variable names to its columns. A variable's number is its index in output_variables(), counted
 * from 1; the same number selects the value in a row and the limits in default_range. screen_value
 * rebuilds the whole table for one cell, so code that needs many values should call screen_rows
 * once.
 */
#include "ui/screen_variables.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "model/process_model.h"
#include "shell/between_years/weathering_indices.h"

namespace kovalin {

const std::array<std::string, NSCREENVARIABLES + 1>& screen_variable_names() {
  // Filled once, on the first call. Element 0 stays empty, which leaves 0 free to mean "not found"
  // in screen_variable_number.
  static const std::array<std::string, NSCREENVARIABLES + 1> names = [] {
    std::array<std::string, NSCREENVARIABLES + 1> n;
    for (int k = 1; k <= NSCREENVARIABLES; ++k) n[k] = std::string(output_variables()[k].name);
    return n;
  }();
  return names;
}

int screen_variable_number(const std::string& name) {
  const auto& n = screen_variable_names();
  for (int k = 1; k <= NSCREENVARIABLES; ++k)
    if (n[k] == name) return k;
  return 0;
}

std::string units_text(const std::string& name) {
  // The bracket stays in the result: "Depth (cm)" gives "(cm)", and a name without a bracket gives
  // an empty text.
  const size_t p = name.find('(');
  return p == std::string::npos ? std::string() : name.substr(p);
}

std::string blank_free_name(const std::string& name) {
  std::string s;
  for (char c : name)
    if (c != ' ') s += c;
  return s;
}

ValueRange default_range(int k) {
  struct Entry {
    int from, to;
    double min, max;
  };
  static const Entry table[] = {
      {3, 3, 0, 50},      {4, 4, 0, 0.5},    {5, 7, 0, 10},     {9, 9, 0, 5},
      {11, 11, 0, 10},    {13, 13, -20, 20}, {14, 14, 0, 0.5},  {15, 15, 0, 10},
      {17, 17, 0, 10},    {19, 19, 0, 10},   {21, 21, 0, 10},   {16, 16, 0, 50},
      {18, 18, 0, 50},    {20, 20, 0, 50},   {22, 22, 3, 10},   {23, 23, -100, 0},
      {24, 25, 0, 1},     {26, 26, 0, 10},   {27, 27, 0, 0.6},  {28, 28, 0.5, 2},
      {29, 29, 0, 40},    {34, 34, 0, 40},   {30, 31, 0, 70},   {32, 32, 0, 2},
      {33, 33, 0.1, 0.6}, {35, 35, 0, 1},    {36, 36, -5, 25},  {37, 37, 0, 0.5},
      {39, 40, 0, 0.5},   {38, 38, 0, 5},    {41, 41, 0, 5},    {42, 42, 0, 0.02},
      {43, 43, 0, 50},    {46, 46, 0, 50},   {45, 45, 0, 10},   {47, 47, 0, 500},
      {49, 49, 0, 1},     {52, 57, 0, 2},    {59, 59, 0, 0.6},  {60, 64, 0, 500},
      {65, 65, 0, 700},   {66, 66, 0, 500},  {67, 71, 0, 75},   {72, 72, 0, 150},
      {76, 78, 0, 150},   {73, 75, 0, 75},   {79, 80, 0, 75},   {82, 83, 0, 75},
      {81, 81, 3, 10},    {84, 84, 0, 500},  {85, 85, 0, 5},    {86, 86, 0, 3}};
  // The entries do not overlap, so their order is free. For example, 6 lies in {5, 7} and gets 0
  // to 10, while 44 lies in no entry and gets the general 0 to 100.
  for (const Entry& e : table)
    if (k >= e.from && k <= e.to) return {e.min, e.max};
  return {0, 100};
}

std::vector<RowValues> screen_rows(const ScreenSource& s) {
  // The time-depth line stores the texture, porosity and clay volume it
  // derives into the record; the screen works on a copy so that drawing
  // leaves the run's state as it is.
  auto copy = std::make_unique<DATAREC>(*s.out);
  YearEndSources y;
  y.out = copy.get();
  y.PHLAB = s.PHLAB;
  y.FK = s.FK;
  y.vgn = s.pm ? &s.pm->hyd : nullptr;
  y.YEARAD = s.YEARAD;
  if (s.INDICES) {
    y.CIA = &s.INDICES->CIA;
    y.INDEXB = &s.INDICES->INDEXB;
    y.CIW = &s.INDICES->CIW;
    y.PIA = &s.INDICES->PIA;
    y.WI = &s.INDICES->WI;
    y.CPA = &s.INDICES->CPA;
    y.TRB = &s.INDICES->TRB;
  }
  // A negative count is taken as no compartments. Row 0 is only a filler that lets compartment j
  // sit at rows[j], so the result has at least one row.
  const int layers = std::clamp(s.out->NOLAYERS, 0, MAXLAYERS);
  std::vector<RowValues> rows(static_cast<size_t>(layers) + 1);
  PROFILE available{};
  for (int j = 1; j <= layers; ++j) {
    RowValues& r = rows[static_cast<size_t>(j)];
    r = annual_values(y, j, available);
    // An absent value is a blank cell on screen, never a level of grey.
    for (double& v : r)
      if (v == ABSENT) v = std::numeric_limits<double>::quiet_NaN();
  }
  return rows;
}

double screen_value(const ScreenSource& s, int k, int j) {
  // An unknown variable, 0 included, gives the same NaN as an absent value; a caller cannot tell
  // the two apart.
  if (k < 1 || k > NSCREENVARIABLES || j < 1 || j > s.out->NOLAYERS)
    return std::numeric_limits<double>::quiet_NaN();
  return screen_rows(s)[static_cast<size_t>(j)][static_cast<size_t>(k)];
}

}  // namespace kovalin
