// Expansion of a sparse yearly series into one line for every simulated
// year 1..N: a specified year gets its own line, a year between two
// specified years the interpolation between them, the years before the
// first and after the last specified year that line's values. Lines out of
// order give no interpolated years and are written only when their year
// lies in 1..N, so the year file can then hold a year twice or miss one.
#pragma once

#include <functional>
#include <vector>

namespace kovalin {

struct SeriesWriters {
  std::function<void(int year, size_t k)> given;                 // year of line k itself
  std::function<void(int year, size_t a, size_t b)> between;     // between lines a and b
  std::function<void(int year, size_t k)> outside;               // before the first / after the last
};

// `years` holds the simulated year of every source line (at least one).
void expand_series(const std::vector<long long>& years, int N, const SeriesWriters& w);

// Linear interpolation of a value between two specified years.
double interpolate(double va, double vb, long long ya, long long yb, int year);

}  // namespace kovalin
