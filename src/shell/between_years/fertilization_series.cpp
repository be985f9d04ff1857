#include "shell/between_years/fertilization_series.h"

#include <system_error>

#include "core/errors.h"
#include "core/textio.h"
#include "shell/between_years/series_expansion.h"

namespace kovalin {

const char* const kFertilizerFields[8] = {"Ca", "Mg", "Na", "K", "Cl", "SO4", "HCO3", "CO3"};

std::vector<FertilizationLine> read_fertilization_source(const std::filesystem::path& path) {
  std::vector<FertilizationLine> out;
  for (SeriesLine& l : read_series_lines(path, true)) {
    FertilizationLine f;
    f.line = l.line();
    f.yearbp = l.year("years before present");
    for (int k = 0; k < 8; ++k) {
      f.amount[k] = l.real(std::string(kFertilizerFields[k]) + " amount");
      if (f.amount[k] < 0) l.fail(std::string(kFertilizerFields[k]) + " amount cannot be negative");
    }
    f.text = l.rest();
    out.push_back(std::move(f));
  }
  if (out.empty())
    throw InOutError("the fertilization series holds no data line", path.filename().string());
  return out;
}

namespace {
void write_line(TextWriter& f, int year, const std::array<double, 8>& a, const std::string& text) {
  std::string s = fmt_i(year);
  for (double v : a) s += " " + fmt_f(v, 5, 2);
  f.writeln(s + " " + text);
}
}  // namespace

void write_fertilization_years(const std::vector<FertilizationLine>& src, int N,
                               const std::filesystem::path& out) {
  TextWriter f(out);
  std::vector<long long> years;
  for (const FertilizationLine& l : src) years.push_back(N - l.yearbp);
  const std::array<double, 8> none{};
  SeriesWriters w;
  w.given = [&](int y, size_t k) { write_line(f, y, src[k].amount, src[k].text); };
  w.outside = [&](int y, size_t k) { write_line(f, y, none, src[k].text); };
  w.between = [&](int y, size_t a, size_t) { write_line(f, y, none, src[a].text); };
  expand_series(years, N, w);
  f.close();
}

FertilizationYear parse_fertilization_year(SeriesLine& l) {
  FertilizationYear f;
  f.year = l.real("year");
  for (int k = 0; k < 8; ++k) f.amount[k] = l.real(std::string(kFertilizerFields[k]) + " amount");
  return f;
}

std::string fertilization_source_name(const std::filesystem::path& dir) {
  return present_series_file(dir, {"fertilization.txt", "Fertilization.txt"});
}

bool READCHECKFERTIL(const std::filesystem::path& dir, int N, bool switched_on) {
  const std::string name = fertilization_source_name(dir);
  if (!name.empty() && switched_on) {
    write_fertilization_years(read_fertilization_source(dir / name), N, dir / "fertilINT.txt");
    return true;
  }
  std::error_code ec;
  std::filesystem::remove(dir / "fertilINT.txt", ec);
  return false;
}

namespace {
// Day of the year of an application day: a day number, or a month-day-year
// date (10199 = 1 January).
int day_of_year(int v) {
  if (v < 10100) return v;
  static constexpr int before[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int month = v / 10000;
  const int day = (v / 100) % 100;
  return month >= 1 && month <= 12 ? before[month] + day : v;
}
}  // namespace

void apply_fertilization(DATAREC& in, const DATAREC& init, const std::array<double, 8>& amount) {
  // Start from the applications of the soil and water file every year, so
  // the inserted application never accumulates.
  in.IFR = init.IFR;
  in.DFER = init.DFER;
  in.INCOR = init.INCOR;
  in.FER = init.FER;
  int at = 0;  // application that takes the amounts
  for (int f = 1; f <= in.IFR; ++f)
    if (day_of_year(in.DFER[f]) == kFertilizationDay) {
      at = f;
      break;
    }
  if (at == 0) {
    if (in.IFR >= MAXNOCHEMAPP) return;  // the list is full: every day already has one
    at = in.IFR + 1;
    for (int f = 1; f <= in.IFR; ++f)
      if (day_of_year(in.DFER[f]) > kFertilizationDay) {
        at = f;
        break;
      }
    for (int f = in.IFR; f >= at; --f) {
      in.DFER[f + 1] = in.DFER[f];
      in.INCOR[f + 1] = in.INCOR[f];
      for (int s = 1; s <= MAXCHEM; ++s) in.FER[s][f + 1] = in.FER[s][f];
    }
    ++in.IFR;
    in.DFER[at] = kFertilizationDay;
    in.INCOR[at] = 1;
    for (int s = 1; s <= MAXCHEM; ++s) in.FER[s][at] = 0;
  }
  for (int k = 0; k < 8; ++k) in.FER[k + 1][at] = amount[k];
}

}  // namespace kovalin
