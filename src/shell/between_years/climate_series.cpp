#include "shell/between_years/climate_series.h"

#include "core/errors.h"
#include "core/textio.h"
#include "shell/between_years/series_expansion.h"

namespace kovalin {

const char* const kClimateFields[6] = {
    "annual precipitation P (mm)",      "annual potential evaporation EP (mm)",
    "January temperature (degrees C)",  "July temperature (degrees C)",
    "plant carbon input (ton C/ha/yr)", "manure carbon input (ton C/ha/yr)"};

std::vector<ClimateLine> read_climate_source(const std::filesystem::path& path) {
  std::vector<ClimateLine> out;
  for (SeriesLine& l : read_series_lines(path, true)) {
    ClimateLine c;
    c.line = l.line();
    c.yearbp = l.year("years before present");
    for (int k = 0; k < 6; ++k) c.v[k] = l.real(kClimateFields[k]);
    for (int k : {0, 1, 4, 5})
      if (c.v[k] < 0) l.fail(std::string(kClimateFields[k]) + " cannot be negative");
    c.text = l.rest();
    out.push_back(std::move(c));
  }
  if (out.empty()) throw InOutError("the climate series holds no data line", path.filename().string());
  return out;
}

namespace {
void write_line(TextWriter& f, int year, const std::array<double, 6>& v, const std::string& text) {
  f.writeln(fmt_i(year) + " " + fmt_f(v[0], 5, 2) + " " + fmt_f(v[1], 5, 2) + " " +
            fmt_f(v[2], 5, 1) + " " + fmt_f(v[3], 5, 1) + " " + fmt_f(v[4], 4, 1) + " " +
            fmt_f(v[5], 4, 1) + " " + text);
}
}  // namespace

void write_climate_years(const std::vector<ClimateLine>& src, int N,
                         const std::filesystem::path& out) {
  TextWriter f(out);
  std::vector<long long> years;
  for (const ClimateLine& c : src) years.push_back(N - c.yearbp + 1);
  SeriesWriters w;
  w.given = [&](int y, size_t k) { write_line(f, y, src[k].v, src[k].text); };
  w.outside = w.given;
  w.between = [&](int y, size_t a, size_t b) {
    std::array<double, 6> v;
    for (int k = 0; k < 6; ++k) v[k] = interpolate(src[a].v[k], src[b].v[k], years[a], years[b], y);
    write_line(f, y, v, src[a].text);
  };
  expand_series(years, N, w);
  f.close();
}

ClimateYear parse_climate_year(SeriesLine& l) {
  ClimateYear c;
  c.YEAR = l.real("year");
  c.PTOT = l.real(kClimateFields[0]);
  c.PETOT = l.real(kClimateFields[1]);
  c.JANT = l.real(kClimateFields[2]);
  c.JULT = l.real(kClimateFields[3]);
  c.PLANTRESSUM = l.real(kClimateFields[4]);
  c.MANURESUM = l.real(kClimateFields[5]);
  c.text = l.rest();
  return c;
}

std::string climate_source_name(const std::filesystem::path& dir) {
  return present_series_file(dir, {"Climate.txt", "climate.txt"});
}

bool READCHECKCLIMATE(const std::filesystem::path& dir, int N) {
  const std::string name = climate_source_name(dir);
  if (name.empty()) return false;
  write_climate_years(read_climate_source(dir / name), N, dir / "climateINT.txt");
  return true;
}

}  // namespace kovalin
