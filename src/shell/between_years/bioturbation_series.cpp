#include "shell/between_years/bioturbation_series.h"

#include "core/errors.h"
#include "core/numerics.h"
#include "core/textio.h"
#include "shell/between_years/series_expansion.h"

namespace kovalin {

namespace {
const char* const kFields[6] = {"DTOP (mm)", "DMAX (mm)", "DBOT (mm)", "intensity at DTOP (per mille)",
                                "intensity at DMAX (per mille)", "intensity at DBOT (per mille)"};

void write_line(TextWriter& f, int year, const std::array<long long, 6>& v, const char* tag) {
  std::string s = fmt_i(year) + " ";
  for (int k = 0; k < 3; ++k) s += fmt_i(v[k]) + " ";
  for (int k = 3; k < 6; ++k) s += fmt_f(static_cast<double>(v[k]) / 1000, 5, 3) + " ";
  f.writeln(s + tag);
}
}  // namespace

std::vector<BioturbationLine> read_bioturbation_source(const std::filesystem::path& path) {
  std::vector<BioturbationLine> out;
  for (SeriesLine& l : read_series_lines(path, false)) {
    BioturbationLine b;
    b.line = l.line();
    b.year = l.year("simulated year");
    for (int k = 0; k < 6; ++k) {
      b.v[k] = l.integer(kFields[k]);
      if (b.v[k] < 0) l.fail(std::string(kFields[k]) + " cannot be negative");
    }
    if (b.v[0] > b.v[1] || b.v[1] > b.v[2]) l.fail("the depths must satisfy DTOP <= DMAX <= DBOT");
    for (int k = 3; k < 6; ++k)
      if (b.v[k] > 1000) l.fail(std::string(kFields[k]) + " above 1000 per mille");
    out.push_back(b);
  }
  if (out.empty())
    throw InOutError("the bioturbation series holds no data line", path.filename().string());
  return out;
}

void write_bioturbation_years(const std::vector<BioturbationLine>& src, int N,
                              const std::filesystem::path& out) {
  TextWriter f(out);
  std::vector<long long> years;
  for (const BioturbationLine& b : src) years.push_back(b.year);
  SeriesWriters w;
  w.given = [&](int y, size_t k) { write_line(f, y, src[k].v, " SET data"); };
  w.outside = [&](int y, size_t k) { write_line(f, y, src[k].v, " extrapolated data"); };
  w.between = [&](int y, size_t a, size_t b) {
    std::array<long long, 6> v;
    for (int k = 0; k < 6; ++k)
      v[k] = round_even(interpolate(static_cast<double>(src[a].v[k]),
                                    static_cast<double>(src[b].v[k]), years[a], years[b], y));
    write_line(f, y, v, " interpolated data");
  };
  expand_series(years, N, w);
  f.close();
}

BioturbationYear parse_bioturbation_year(SeriesLine& l) {
  BioturbationYear b;
  b.year = l.real("year");
  b.DTOP = l.real(kFields[0]);
  b.DMAX = l.real(kFields[1]);
  b.DBOT = l.real(kFields[2]);
  b.FRACTOP = l.real("fraction mixed at DTOP");
  b.FRACMAX = l.real("fraction mixed at DMAX");
  b.FRACBOT = l.real("fraction mixed at DBOT");
  return b;
}

std::string bioturbation_source_name(const std::filesystem::path& dir) {
  return present_series_file(dir, {"bioturbSET.txt", "BioturbSET.txt"});
}

std::string bioturbation_year_file_name(const std::filesystem::path& dir) {
  return present_series_file(dir, {"bioturbINT.txt", "BioturbINT.txt"});
}

}  // namespace kovalin
