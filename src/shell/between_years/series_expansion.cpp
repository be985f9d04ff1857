#include "shell/between_years/series_expansion.h"

#include <algorithm>

namespace kovalin {

double interpolate(double va, double vb, long long ya, long long yb, int year) {
  return va + (vb - va) * static_cast<double>(year - ya) / static_cast<double>(yb - ya);
}

void expand_series(const std::vector<long long>& years, int N, const SeriesWriters& w) {
  const long long n = N;
  // Years before the first line.
  for (long long y = 1; y <= std::min(n, years.front() - 1); ++y) w.outside(static_cast<int>(y), 0);
  for (size_t b = 1; b < years.size(); ++b) {
    const size_t a = b - 1;
    if (years[a] >= 1 && years[a] <= n) w.given(static_cast<int>(years[a]), a);
    if (years[b] - years[a] >= 2)
      for (long long y = std::min(n, years[a]) + 1; y <= std::min(n, years[b] - 1); ++y)
        if (y >= 1) w.between(static_cast<int>(y), a, b);
  }
  // The last line and the years after it. A last line older than the run
  // gives its values to every year of the run, never to years before it.
  const size_t last = years.size() - 1;
  if (years[last] >= 1 && years[last] <= n) w.given(static_cast<int>(years[last]), last);
  for (long long y = std::max(1LL, years[last] + 1); y <= n; ++y) w.outside(static_cast<int>(y), last);
}

}  // namespace kovalin
