#include "shell/between_years/climate_of_year.h"

#include <algorithm>
#include <string>

#include "core/numerics.h"
#include "core/textio.h"

namespace kovalin {

void temperature_offsets(double a, double b, std::array<double, MAXNOWEEKS + 1>& CORT) {
  CORT[3] = a;
  CORT[29] = b;
  for (int w = 4; w <= 28; ++w) CORT[w] = (w - 3) * (b - a) / 26 + a;
  for (int w = 30; w <= 53; ++w) CORT[w] = (w - 29) * (a - b) / 27 + b;
  for (int w = 1; w <= 2; ++w) CORT[w] = (w + 53) * (a - b) / 56 + b;
}

int month_of_day(int d) {
  static constexpr int ends[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  for (int m = 1; m <= 12; ++m)
    if (d <= ends[m - 1]) return m;
  return 12;
}

WeekMonths week_months(int w) {
  struct Transition {
    int week, month, a;
  };
  static constexpr Transition transitions[] = {{5, 1, 3},   {9, 2, 3},   {13, 3, 6}, {18, 4, 1},
                                               {22, 5, 4},  {26, 6, 6},  {31, 7, 2}, {35, 8, 5},
                                               {44, 10, 3}, {48, 11, 5}};
  for (const auto& t : transitions)
    if (t.week == w) return {t.month, t.a, t.month + 1};
  static constexpr int last_week[12] = {4, 8, 12, 17, 21, 25, 30, 34, 39, 43, 47, 53};
  for (int m = 1; m <= 12; ++m)
    if (w <= last_week[m - 1]) return {m, 7, 0};
  return {12, 7, 0};
}

bool is_forest(const std::string& v) { return v == "deciduouswood" || v == "coniferouswood"; }
bool is_vegetation(const std::string& v) {
  return v == "agriculture" || v == "grassscrub" || is_forest(v);
}

namespace {

double interception(const SoftConstants& s, const std::string& v) {
  if (v == "agriculture") return s.FRPINT_AGRICULTURE;
  if (v == "grassscrub") return s.FRPINT_GRASSSCRUB;
  if (v == "deciduouswood") return s.FRPINT_DECIDUOUSWOOD;
  if (v == "coniferouswood") return s.FRPINT_CONIFEROUSWOOD;
  return 0;
}

// The vegetation name: the first word of the text after the numbers.
std::string vegetation_name(const std::string& text) {
  const auto a = text.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const auto b = text.find(' ', a);
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

void read_monthly(ShellState& st, MonthlyWeather& mw, double yearbp) {
  DriverState& dv = st.driver;
  const struct {
    MonthlyWeatherFile& f;
    MONTHLY& v;
    const char* what;
  } files[] = {{mw.P, dv.PTOTMONTHLY, "precipitation"},
               {mw.PE, dv.PETOTMONTHLY, "evaporation"},
               {mw.T, dv.AVTEMPMONTHLY, "temperature"}};
  for (const auto& x : files)
    if (!x.f.read_year(yearbp, x.v))
      st.log.DSHOWMESSAGE("Year " + st.CURRENTYEAR + "; Fatal error: synchronisation error monthly " +
                          x.what + " file");
}

void rescale_monthly(ShellState& st) {
  const DriverState& dv = st.driver;
  const DATAREC& init = *st.DATAINIT;
  DATAREC& in = *st.DATAYEARIN;
  auto ratio = [](double value, double reference) { return value / std::max(reference, 0.1); };
  for (int d = 1; d <= init.NIRRIG; ++d) {
    const int m = month_of_day(d);
    in.IRRIGA[d] = init.IRRIGA[d] * dv.PTOTMONTHLY[m] * dv.CORP / std::max(st.DEFAULTPTOTMONTHLY[m], 0.1);
  }
  for (int w = 1; w <= init.NWEEK; ++w) {
    const WeekMonths wm = week_months(w);
    const int m = wm.m1;
    if (wm.m2 == 0) {
      in.PAN[w] = init.PAN[w] * dv.CORPE * ratio(dv.PETOTMONTHLY[m], st.DEFAULTPETOTMONTHLY[m]);
      in.AVETEM[w] = init.AVETEM[w] + dv.AVTEMPMONTHLY[m] - st.DEFAULTAVTEMPMONTHLY[m];
    } else {
      const int n = wm.m2;
      const double a = wm.a1;
      in.PAN[w] = (a * ratio(dv.PETOTMONTHLY[m], st.DEFAULTPETOTMONTHLY[m]) +
                   (7 - a) * ratio(dv.PETOTMONTHLY[n], st.DEFAULTPETOTMONTHLY[n])) *
                  init.PAN[w] * dv.CORPE / 7;
      in.AVETEM[w] = init.AVETEM[w] + a / 7 * (dv.AVTEMPMONTHLY[m] - st.DEFAULTAVTEMPMONTHLY[m]) +
                     (7 - a) / 7 * (dv.AVTEMPMONTHLY[n] - st.DEFAULTAVTEMPMONTHLY[n]);
    }
  }
}

void rescale_annual(ShellState& st) {
  const DriverState& dv = st.driver;
  const DATAREC& init = *st.DATAINIT;
  DATAREC& in = *st.DATAYEARIN;
  for (int d = 1; d <= init.NIRRIG; ++d) in.IRRIGA[d] = init.IRRIGA[d] * dv.CORP;
  for (int w = 1; w <= init.NWEEK; ++w) {
    in.PAN[w] = init.PAN[w] * dv.CORPE;
    in.AVETEM[w] = init.AVETEM[w] + dv.CORT[w];
  }
}

}  // namespace

void climate_of_year(ShellState& st, const ClimateYear& c, int I, int N, MonthlyWeather* monthly) {
  DriverState& dv = st.driver;
  DATAREC& in = *st.DATAYEARIN;
  const DATAREC& init = *st.DATAINIT;
  dv.YEAR = c.YEAR;
  dv.PTOT = c.PTOT;
  dv.PETOT = c.PETOT;
  dv.JANT = c.JANT;
  dv.JULT = c.JULT;
  in.ROTHC.PLANTRESSUM = c.PLANTRESSUM;
  in.ROTHC.MANURESUM = c.MANURESUM;

  const bool use_monthly = monthly && monthly->on;
  if (use_monthly) read_monthly(st, *monthly, N - c.YEAR + 1);

  // Annual factors. A soil and water file without rain or without
  // evaporation has nothing to rescale: its factor stays 1 instead of a
  // division by zero.
  dv.CORP = st.DEFAULTP > 0 ? dv.PTOT / st.DEFAULTP : 1.0;
  dv.CORPE = st.DEFAULTPE > 0 ? dv.PETOT / st.DEFAULTPE : 1.0;
  dv.CORP = dv.CORP * dv.SLOPEWINDFACP;

  // Weekly temperature offsets from the January and July means of the file.
  const double janfilegem = (init.AVETEM[1] + init.AVETEM[2] + init.AVETEM[3] + init.AVETEM[4]) / 4;
  const double julfilegem = (init.AVETEM[27] + init.AVETEM[28] + init.AVETEM[29] + init.AVETEM[30]) / 4;
  temperature_offsets(dv.JANT - janfilegem, dv.JULT - julfilegem, dv.CORT);

  // Vegetation.
  const std::string veg = vegetation_name(c.text);
  in.ROTHC.VEGETATIE = veg.substr(0, 15);
  if (!is_vegetation(veg))
    st.log.DSHOWMESSAGE("Year " + st.CURRENTYEAR + "; Fatal error: unknown type of vegetation [" +
                        veg + "] in climate file");

  // Interception; the exposure of the site changes the evaporation of open
  // vegetation only.
  const bool forest = is_forest(veg);
  dv.FRPINT = interception(st.soft, veg);
  dv.CORP = (1 - dv.FRPINT) * dv.CORP;
  if (!forest) dv.CORPE = dv.CORPE * dv.SLOPEWINDFACPE;

  if (round_even(c.YEAR) != I)
    st.log.DSHOWMESSAGE("Year " + st.CURRENTYEAR + "; Fatal error: synchronisation error climate file");

  if (use_monthly) {
    dv.CORP = (1 - dv.FRPINT) * dv.SLOPEWINDFACP;
    dv.CORPE = forest ? 1.0 : dv.SLOPEWINDFACPE;
    rescale_monthly(st);
  } else {
    rescale_annual(st);
  }
  st.log.SINGLETRACEWRITELN("bttnRunClick: climate variables downscaled for current year");
}

}  // namespace kovalin
