// Weather, vegetation and litter input of a year with a climate series: the
// weather of the soil and water file (DATAINIT) rescaled to the year's
// annual totals and January/July temperatures, or month by month to three
// monthly weather files.
#pragma once

#include <array>

#include "core/constants.h"
#include "shell/between_years/climate_series.h"
#include "shell/inputs/monthly_weather_file.h"
#include "shell/run/shell_state.h"

namespace kovalin {

// The three monthly weather files of a run, when used.
struct MonthlyWeather {
  MonthlyWeatherFile P, PE, T;  // precipitation, potential evaporation, temperature
  bool on = false;
};

// Weekly temperature offsets from the January difference a (week 3) and the
// July difference b (week 29): straight ramps from week 3 to week 29 and
// from week 29 to week 3 of the next year.
void temperature_offsets(double a, double b, std::array<double, MAXNOWEEKS + 1>& CORT);

// Month of day d of the year (day 366 in December).
int month_of_day(int d);

// The month(s) of week w: m1 and the days a1 of the week in m1; m2 the next
// month for a week that spans two months, else 0.
struct WeekMonths {
  int m1, a1, m2;
};
WeekMonths week_months(int w);

// Recognised vegetation names.
bool is_vegetation(const std::string& name);
bool is_forest(const std::string& name);

// Everything the year's climate line sets: the driver's climate values and
// factors, the vegetation and carbon inputs of DATAYEARIN, and its rescaled
// weather. Logs out-of-step lines and unknown vegetation names and goes on
// with the values read.
void climate_of_year(ShellState& st, const ClimateYear& c, int I, int N, MonthlyWeather* monthly);

}  // namespace kovalin
