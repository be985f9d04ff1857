#include "shell/inputs/atmosphere_series.h"

#include <algorithm>
#include <vector>

#include "core/constants.h"
#include "core/errors.h"
#include "core/textio.h"
#include "shell/inputs/series_line.h"

namespace kovalin {

namespace {

// Fills the years without a value of values[lo..hi] (offset `base` turns a
// year into an index): constant beyond the oldest and the youngest year,
// linear between two years with values.
void fill_gaps(std::vector<double>& values, const std::vector<bool>& has, long long lo,
               long long hi, long long base) {
  long long P = hi;
  while (!has[P + base]) --P;
  for (long long y = hi; y > P; --y) values[y + base] = values[P + base];
  for (;;) {
    long long F = P - 1;
    while (F >= lo && !has[F + base]) --F;
    if (F < lo) break;
    for (long long y = P - 1; y > F; --y)
      values[y + base] = values[P + base] -
                         (values[P + base] - values[F + base]) * static_cast<double>(P - y) /
                             static_cast<double>(P - F);
    P = F;
  }
  for (long long y = P - 1; y >= lo; --y) values[y + base] = values[P + base];
}

struct Rule {
  long long lo, hi;        // years of the series
  long long take_lo, take_hi;  // years taken from the file
  bool reject_below;       // a year below take_lo is an input error (else skipped)
};

AtmosphereImport import_series(const std::filesystem::path& file, std::vector<double>& values,
                               long long base, const Rule& rule, const char* what,
                               double (*convert)(SeriesLine&, double)) {
  AtmosphereImport imp;
  const std::vector<std::string> all = split_lines(read_file(file));
  imp.header = all.empty() ? std::string() : all.front();
  if (!imp.header.empty() && imp.header.back() == '\r') imp.header.pop_back();
  std::vector<double> v(values.size(), 0.0);
  std::vector<bool> has(values.size(), false);
  for (SeriesLine& l : read_series_lines(file, true)) {
    const long long y = l.year("years before present");
    const double x = l.real(what);
    if (y < rule.take_lo && rule.reject_below)
      l.fail("years before present " + std::to_string(y) + " below " + std::to_string(rule.take_lo));
    if (y < rule.take_lo || y > rule.take_hi) continue;
    v[y + base] = convert(l, x);
    has[y + base] = true;
    if (imp.lines == 0) imp.oldest = imp.youngest = y;
    imp.oldest = std::max(imp.oldest, y);
    imp.youngest = std::min(imp.youngest, y);
    ++imp.lines;
  }
  if (imp.lines == 0)
    throw InOutError("no data line with years before present in " + std::to_string(rule.take_lo) +
                         ".." + std::to_string(rule.take_hi),
                     file.filename().string());
  fill_gaps(v, has, rule.lo, rule.hi, base);
  for (long long y = rule.lo; y <= rule.hi; ++y) values[y + base] = v[y + base];
  return imp;
}

double d14c_ratio(SeriesLine& l, double delta) {
  if (delta < -1000) l.fail("delta-14C below -1000 per mil");
  return delta / 1000 + 1;
}

double co2_bar(SeriesLine& l, double p) {
  if (!(p > 0) || p > 1)
    l.fail("CO2 partial pressure " + fmt_f(p, 0, 6) +
           " outside 0..1 bar (280 ppm is 0.00028 bar)");
  return p;
}

void write_temp(const std::filesystem::path& out, const std::string& header,
                const std::vector<double>& values, long long from, long long to, long long base) {
  TextWriter f(out);
  f.writeln(header);
  for (long long y = from; y >= to; --y) f.writeln(fmt_i(y) + " " + fmt_f(values[y + base], 10, 8));
  f.close();
}

}  // namespace

AtmosphereImport import_d14c(const std::filesystem::path& file, DriverState& dv) {
  const Rule rule{-MAXNOYEARS, MAXNOYEARS, -MAXNOYEARS, MAXNOYEARS - 1, true};
  AtmosphereImport imp =
      import_series(file, dv.D14C_BY_YEAR, MAXNOYEARS, rule, "delta-14C (per mil)", d14c_ratio);
  dv.D14CFILENAME = file.filename().string();
  return imp;
}

AtmosphereImport import_co2(const std::filesystem::path& file, DriverState& dv) {
  const Rule rule{1, MAXNOYEARS, 1, MAXNOYEARS - 1, false};
  AtmosphereImport imp =
      import_series(file, dv.SERIESPCO2, 0, rule, "CO2 partial pressure (bar)", co2_bar);
  dv.CO2FILENAME = file.filename().string();
  return imp;
}

void write_d14c_temp(const std::filesystem::path& out, const std::string& header,
                     const DriverState& dv) {
  write_temp(out, header, dv.D14C_BY_YEAR, MAXNOYEARS, -MAXNOYEARS, MAXNOYEARS);
}

void write_co2_temp(const std::filesystem::path& out, const std::string& header,
                    const DriverState& dv) {
  write_temp(out, header, dv.SERIESPCO2, MAXNOYEARS, 1, 0);
}

}  // namespace kovalin
