#include "shell/inputs/soil_water_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/errors.h"
#include "core/numerics.h"
#include "model/water/hydraulics.h"
#include "core/file_replace.h"
#include "core/textio.h"
#include "shell/inputs/cec_split.h"

namespace kovalin {

namespace {

constexpr const char* ID_TEXT = "PERCOL SALINITY DATA FILE";
// Compartments the process model can run: two of its LL nodes are the
// surface node and the node below the profile.
constexpr int kMaxCompartments = LL - 2;
constexpr double kMinDELM = SOIL_MIN_DELM;
constexpr double kMinDLZ = SOIL_MIN_DLZ;
// Largest size of any number of the file. Far above every physical value,
// it keeps the products the reader forms (masses from fractions, bulk
// density and thickness) finite.
constexpr double kMaxMagnitude = 1e15;
constexpr size_t TBLOCK_WIDTH = 153;

// Species of the solution table and of the water applications.
constexpr int SOLUTION_SPECIES[] = {1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15};
constexpr int RAIN_SPECIES[] = {1, 2, 3, 4, 5, 6, 7, 12};
constexpr int FER_SPECIES[] = {1, 2, 3, 4, 5, 6, 7, 8, 12};
constexpr int CHARGE_SPECIES[] = {1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16};

constexpr int MONTH_DAYS[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Reads the lines of the soil and water file in their fixed order.
class SoilWaterReader {
 public:
  SoilWaterReader(TextReader& r, DATAREC& d) : r_(r), d_(d) {}

  // Explanatory lines E[first..last], kept verbatim (truncated).
  void text(int first, int last) {
    for (int e = first; e <= last; ++e) {
      if (r_.eof()) r_.fail("unexpected end of file, explanatory line " + std::to_string(e) + " is missing");
      std::string line = r_.read_line();
      if (line.size() > TBLOCK_WIDTH) line.resize(TBLOCK_WIDTH);
      d_.TBLOCK[e] = std::move(line);
    }
  }
  // A line holding one value; the rest of the line is ignored.
  double real_line() {
    const double v = real();
    r_.readln();
    return v;
  }
  int int_line() {
    const int v = to_int(r_.read_int());
    r_.readln();
    return v;
  }
  double real() {
    const double v = r_.read_real();
    if (std::fabs(v) > kMaxMagnitude)
      r_.fail("value " + fmt_real(v) + " too large in size (at most 1E+15)");
    return v;
  }
  int integer() { return to_int(r_.read_int()); }
  void end_line() { r_.readln(); }

  // A line holding a count of table rows, checked against the capacity of
  // its arrays.
  int count_line(const char* name, int capacity) {
    const int n = integer();
    check_count(name, n, capacity);
    r_.readln();
    return n;
  }
  void check_count(const char* name, long long n, int capacity, int line = 0) {
    if (n > capacity)
      throw InOutError(std::string(name) + " = " + std::to_string(n) +
                           " exceeds the largest allowed value " + std::to_string(capacity),
                       r_.name(), line > 0 ? line : r_.line());
    if (n < 0)
      throw InOutError(std::string(name) + " = " + std::to_string(n) + " is negative",
                       r_.name(), line > 0 ? line : r_.line());
  }
  TextReader& reader() { return r_; }

 private:
  int to_int(long long v) {
    if (v > 2147483647LL || v < -2147483647LL - 1)
      r_.fail("integer " + std::to_string(v) + " out of range (at most 2147483647 in size)");
    return static_cast<int>(v);
  }
  TextReader& r_;
  DATAREC& d_;
};

// Day of the year of a date packed in the IDATE format.
struct PackedDate {
  int day, month, year;
};

PackedDate unpack_date(int IDATE, int v) {
  PackedDate p{};
  p.year = v % 100;
  if (IDATE == 2) {
    p.day = v / 10000;
    p.month = (v / 100) % 100;
  } else {
    p.month = v / 10000;
    p.day = (v / 100) % 100;
  }
  return p;
}

int year_length(int yy) { return yy % 4 == 0 ? 366 : 365; }

int day_of_year(const PackedDate& p) {
  int doy = p.day;
  for (int m = 1; m < p.month && m <= 12; ++m) doy += (m == 2 && p.year % 4 == 0) ? 29 : MONTH_DAYS[m];
  return doy;
}

// Share of week w (1..53) in its months for the monthly reference climate:
// (month, days). A transition week lies in two months; week 53 counts one
// day (day 365) for the temperature and its whole evaporation.
struct WeekShare {
  int m1, a1, m2, a2;
};

WeekShare week_share(int w) {
  struct Transition {
    int week, month, a;
  };
  static constexpr Transition transitions[] = {{5, 1, 3},   {9, 2, 3},   {13, 3, 6}, {18, 4, 1},
                                               {22, 5, 4},  {26, 6, 6},  {31, 7, 2}, {35, 8, 5},
                                               {44, 10, 3}, {48, 11, 5}};
  for (const auto& t : transitions)
    if (t.week == w) return {t.month, t.a, t.month + 1, 7 - t.a};
  int month;
  if (w <= 4) month = 1;
  else if (w <= 8) month = 2;
  else if (w <= 12) month = 3;
  else if (w <= 17) month = 4;
  else if (w <= 21) month = 5;
  else if (w <= 25) month = 6;
  else if (w <= 30) month = 7;
  else if (w <= 34) month = 8;
  else if (w <= 39) month = 9;
  else if (w <= 43) month = 10;
  else if (w <= 47) month = 11;
  else month = 12;
  return {month, 7, 0, 0};
}

void build_reference_climate(ShellState& s, const DATAREC& d) {
  s.DEFAULTP = 0;
  s.DEFAULTPE = 0;
  s.DEFAULTPTOTMONTHLY.fill(0);
  s.DEFAULTPETOTMONTHLY.fill(0);
  s.DEFAULTAVTEMPMONTHLY.fill(0);
  // Rain: the application index is read as the day of the year.
  for (int i = 1; i <= d.NIRRIG; ++i) {
    s.DEFAULTP += d.IRRIGA[i];
    int end = 0;
    for (int m = 1; m <= 12; ++m) {
      end += MONTH_DAYS[m];
      if (i <= end) {
        s.DEFAULTPTOTMONTHLY[m] += d.IRRIGA[i];
        break;
      }
    }
  }
  // Evaporation and temperature: each week split over its months by days.
  std::array<double, 13> tempdays{};
  for (int w = 1; w <= d.NWEEK; ++w) {
    s.DEFAULTPE += d.PAN[w];
    const WeekShare ws = week_share(w);
    if (ws.m2 == 0) {
      s.DEFAULTPETOTMONTHLY[ws.m1] += d.PAN[w];
      const int days = w == 53 ? 1 : 7;
      tempdays[ws.m1] += days * d.AVETEM[w];
    } else {
      s.DEFAULTPETOTMONTHLY[ws.m1] += ws.a1 / 7.0 * d.PAN[w];
      s.DEFAULTPETOTMONTHLY[ws.m2] += ws.a2 / 7.0 * d.PAN[w];
      tempdays[ws.m1] += ws.a1 * d.AVETEM[w];
      tempdays[ws.m2] += ws.a2 * d.AVETEM[w];
    }
  }
  for (int m = 1; m <= 12; ++m) s.DEFAULTAVTEMPMONTHLY[m] = tempdays[m] / MONTH_DAYS[m];
}

// round(PDEPTH/DLZ); -1 when that is not a usable number.
int layers_of(const DATAREC& d) {
  const double q = d.PDEPTH / d.DLZ;
  if (!std::isfinite(q) || std::fabs(q) > 1e6) return -1;
  return static_cast<int>(round_even(q));
}

// Conductivity at the matching potential of compartment k estimated from
// its texture, bulk density and organic carbon; stored as CMATCH/HMATCH.
void estimate_matching_point(ProcessModel& pm, DATAREC& d, int k) {
  pm.frame.RHOS1 = d.RHOS1;
  pm.frame.RHOS2 = d.RHOS2;
  pm.frame.RHOS3 = d.RHOS3;
  double ksat = 0, kath = 0, ath = 0;
  ESTIMATE_KATH(pm, k + 1, d.CLAY[k], d.SILT[k], d.RHO[k], d.OC[k], ksat, kath, ath);
  d.CMATCH[k] = kath;
  d.HMATCH[k] = ath;
}

}  // namespace

int soil_water_nweek(int IDATE, int DAY1, int CUMT1) {
  const long long w = soil_water_nweek_ll(IDATE, DAY1, CUMT1);
  return static_cast<int>(std::clamp<long long>(w, -2147483647LL, 2147483647LL));
}

long long soil_water_nweek_ll(int IDATE, int DAY1, int CUMT1) {
  long long days;
  if (CUMT1 < 10101) {
    // CUMT1 counts days. Counted from a start day number, or, when DAY1 is
    // a calendar date, the period is CUMT1 days long (as the year loader
    // takes it): subtracting a packed date from a day count means nothing.
    days = DAY1 < 10101 ? static_cast<long long>(CUMT1) - DAY1 + 1 : CUMT1;
  } else {
    const PackedDate a = unpack_date(IDATE, DAY1);
    const PackedDate b = unpack_date(IDATE, CUMT1);
    if (a.year == b.year) {
      days = day_of_year(b) - day_of_year(a) + 1;
    } else {
      days = year_length(a.year) - day_of_year(a) + 1;
      for (int y = (a.year + 1) % 100; y != b.year; y = (y + 1) % 100) days += year_length(y);
      days += day_of_year(b);
    }
  }
  // A period of no days or fewer has no week (integer division would round
  // a negative count up to week 1).
  if (days < 1) return 0;
  return days / 7 + 1;
}

// ------------------------------------------------------------------ reading

namespace {

void read_soil_water(ShellState& s, const std::string& filename) {
  TextReader r = TextReader::open(s.dir / filename);
  DATAREC& d = *s.DATAINIT;
  SoilWaterReader in(r, d);

  // Identification (a short file is still told apart from a broken one).
  for (int e = 1; e <= 7; ++e) {
    std::string line = r.eof() ? std::string() : r.read_line();
    if (line.size() > TBLOCK_WIDTH) line.resize(TBLOCK_WIDTH);
    d.TBLOCK[e] = std::move(line);
  }
  bool found = false;
  for (int e = 1; e <= 7; ++e) found = found || d.TBLOCK[e].find(ID_TEXT) != std::string::npos;
  if (!found) throw InOutError("This is no PERCOL-file!", r.name());

  // Calendar, period and profile geometry.
  d.IDATE = in.int_line();
  d.DAY1 = in.int_line();
  const int cumt1_line = r.line();
  d.CUMT1 = in.int_line();
  const int delm_line = r.line();
  d.DELM = in.real_line();
  // The largest step must advance the day: a step of zero, a negative one
  // or one of less than a few seconds would never (or hardly ever) end it.
  if (!(d.DELM >= kMinDELM && d.DELM <= 1.0))
    throw InOutError("largest time step DELM = " + fmt_real(d.DELM) + " d outside " +
                         fmt_f(kMinDELM, 0, 4) + "..1 d",
                     r.name(), delm_line);
  d.NYC = in.int_line();
  d.PDEPTH = in.real_line();
  d.DLZ = in.real();
  // The number of compartments is stored only once it fits the arrays.
  const int layers = layers_of(d);
  if (!(d.DLZ >= kMinDLZ) || layers < 1)
    r.fail("the compartment thickness must be at least 1 mm and the profile hold at least one "
           "compartment (PDEPTH " + fmt_real(d.PDEPTH) + ", DLZ " + fmt_real(d.DLZ) + ")");
  in.check_count("number of compartments PDEPTH/DLZ", layers, kMaxCompartments);
  d.NOLAYERS = layers;
  in.end_line();
  d.BBC = in.int_line();
  d.ABBPOT = in.real_line();
  in.text(8, 12);
  d.IFLOW = in.int_line();
  d.THETA1 = in.real_line();
  in.text(13, 14);
  d.IFILE = in.int_line();
  in.text(15, 16);
  d.UNITS = in.int_line();
  d.R54 = in.int_line();
  d.PRNTOP2 = in.int_line();
  d.PRINT2 = in.int_line();
  d.NPRINT = in.count_line("NPRINT", MAXNOPRINTS);
  d.PRNTAB = in.int_line();
  d.INITFLG = in.int_line();
  in.text(17, 18);
  d.NSUM = in.real_line();
  d.ND1 = in.int_line();
  d.ND2 = in.int_line();
  d.ND3 = in.int_line();
  d.ND4 = in.int_line();
  in.text(19, 20);
  d.FWBTC = in.real_line();
  in.text(21, 26);

  // Weeks of the period; a period that ends before it starts has none.
  const long long weeks = soil_water_nweek_ll(d.IDATE, d.DAY1, d.CUMT1);
  if (weeks < 1)
    throw InOutError("the period ends before it starts (DAY1 " + std::to_string(d.DAY1) +
                         ", CUMT1 " + std::to_string(d.CUMT1) + ")",
                     r.name(), cumt1_line);
  in.check_count("NWEEK", weeks, MAXNOWEEKS, cumt1_line);
  d.NWEEK = static_cast<int>(weeks);

  // Print times.
  for (int k = 1; k <= d.NPRINT; ++k) {
    d.PRTIME[k] = in.integer();
    d.FRAC1PRINT[k] = in.real();
    in.end_line();
  }
  in.text(27, 38);

  // Texture, start water, roots and temperature.
  const int n = d.NOLAYERS;
  for (int k = 1; k <= n; ++k) {
    d.NDUM = in.integer();
    d.CLAY[k] = in.real();
    d.SILT[k] = in.real();
    d.OC[k] = in.real();
    d.MODRET[k] = in.integer();
    d.AW[k] = in.real();
    d.AH[k] = in.real();
    d.RDF[k] = in.real();
    d.ATEM[k] = in.real();
    d.TEM[k] = d.ATEM[k];
    in.end_line();
    d.OC[k] = std::max(d.OC[k], 1e-5);
  }
  d.UNFROZEN = d.PDEPTH;
  for (int k = n; k >= 1 && !(d.TEM[k] > 0) && k != 1; --k)
    if (d.TEM[k] < 0) d.UNFROZEN = k * d.DLZ;
  in.text(39, 39);
  d.PRIOR = in.int_line();
  in.text(40, 40);
  d.RHOS2 = in.real();
  d.RHOS1 = in.real();
  d.RHOS3 = in.real();
  in.end_line();
  in.text(41, 44);
  d.RHO1 = in.real();
  d.PARDEN1 = in.real();
  in.end_line();
  d.AEV1 = in.real_line();
  d.BCAM1 = in.real_line();
  d.CMAT1 = in.real();
  d.HMAT1 = in.real();
  in.end_line();
  d.RP1 = in.real_line();
  d.ALAMB1 = in.real_line();
  d.ADDFC = in.real_line();
  d.ADDTH = in.real_line();
  in.text(45, 50);

  // Hydraulic table.
  for (int k = 1; k <= n; ++k) {
    d.DUM = in.real();
    d.AAEV[k] = in.real();
    d.ABCAM[k] = in.real();
    d.RHO[k] = in.real();
    d.CMATCH[k] = in.real();
    d.HMATCH[k] = in.real();
    d.RP[k] = in.real();
    d.LAMBDA[k] = in.real();
    d.FC[k] = in.real();
    d.D[k] = in.real();
    // Masses and concentrations per volume divide by the bulk density.
    if (!(d.RHO[k] > 0))
      r.fail("bulk density RHO of compartment " + std::to_string(k) + " must be positive");
    in.end_line();
    if (d.MODRET[k] != 0) estimate_matching_point(*s.pm, d, k);
    d.SAND[k] = 100 - d.CLAY[k] - d.SILT[k] - 1.7 * d.OC[k];
    d.CLAYM[k] = d.CLAY[k] * d.DLZ * d.RHO[k] / 100;
    d.SILTM[k] = d.SILT[k] * d.DLZ * d.RHO[k] / 100;
    d.SANDM[k] = d.SAND[k] * d.DLZ * d.RHO[k] / 100;
    d.FINESANDM[k] = 0.4 * d.SANDM[k];
    d.OCM[k] = d.OC[k] * d.DLZ * d.RHO[k] / 100;
  }
  in.text(51, 57);
  d.ROCN2 = in.real_line();
  d.ROSLOPE = in.real_line();
  in.text(58, 65);
  d.KLPLT = in.int_line();
  d.NCROP = in.count_line("NCROP", MAXNOCROPS);
  d.HDRY = in.real_line();
  d.HLOW = in.real_line();
  d.AK2 = in.real_line();
  d.RRES = in.real_line();
  in.text(66, 70);

  // Crops.
  for (int c = 1; c <= d.NCROP; ++c) {
    d.IGROWTH[c] = in.integer();
    d.ICUT[c] = in.integer();
    d.RTYPE[c] = in.integer();
    d.PDAY[c] = in.integer();
    d.ESTART[c] = in.integer();
    d.RDFDAY[c] = in.integer();
    d.ESTOP[c] = in.integer();
    d.DAYHAR[c] = in.integer();
    d.RDEP[c] = in.real();
    d.AK1[c] = in.real();
    d.PANFAC[c] = in.real();
    in.end_line();
  }
  in.text(71, 77);

  // Solution.
  for (int k = 1; k <= n; ++k) {
    d.NDUM = in.integer();
    for (int sp : SOLUTION_SPECIES) d.SEA[sp][k] = std::max(in.real(), 1e-9);
    d.DOCPERC[k] = in.real();
    in.end_line();
    d.DOC[k] = d.DOCPERC[k] * d.RHO[k] * 1.0 * d.DLZ / 10;
    d.ALKALINITY[k] = d.SEA[7][k];
  }
  in.text(78, 79);
  for (int sp : CHARGE_SPECIES) d.CHARGE[sp] = in.real();
  in.end_line();
  in.text(80, 80);
  d.CELLW = in.real_line();
  in.text(81, 87);

  // Exchange complex.
  for (int k = 1; k <= n; ++k) {
    d.NDUM = in.integer();
    for (int sp = 1; sp <= 4; ++sp) d.AXSE[sp][k] = std::max(in.real(), 1e-9);
    d.ACEC[k] = in.real();
    d.AXSE[10][k] = std::max(in.real(), 1e-9);
    d.AXSE[12][k] = std::max(in.real(), 1e-9);
    in.end_line();
  }
  SPLITCEC(s);
  in.text(88, 92);

  // Selectivity coefficients, pCO2, calcite and gypsum.
  for (int k = 1; k <= n; ++k) {
    d.NDUM = in.integer();
    d.SC1[k] = in.real();
    d.SC2[k] = in.real();
    d.SC3[k] = in.real();
    d.APCO2[k] = in.real();
    d.CALCITEA[k] = in.real() * d.RHO[k] * d.DLZ;
    d.GYPA[k] = in.real() * d.RHO[k] * d.DLZ;
    d.SC7[k] = in.real();
    d.SC8[k] = in.real();
    in.end_line();
  }
  in.text(93, 99);
  d.NN1 = in.int_line();
  d.ITERCH = in.int_line();
  if (d.IFLOW != 1) d.ITERCH = 1;
  in.text(100, 102);
  d.DIFO = in.real_line();
  in.text(103, 106);
  d.IFR = in.count_line("IFR", MAXNOCHEMAPP);
  in.text(107, 110);
  for (int f = 1; f <= d.IFR; ++f) {
    d.DFER[f] = in.integer();
    d.INCOR[f] = in.integer();
    for (int sp : FER_SPECIES) d.FER[sp][f] = in.real();
    in.end_line();
  }
  in.text(111, 114);
  d.ICULT = in.count_line("ICULT", MAXNOCULTIV);
  in.text(115, 118);
  for (int c = 1; c <= d.ICULT; ++c) {
    d.DCULT[c] = in.integer();
    d.CULTDEP[c] = in.real();
    in.end_line();
  }
  in.text(119, 122);
  d.NIRRIG = in.count_line("NIRRIG", MAXNOIRRIG);
  d.CH_IRR_FLAG = in.int_line();
  in.text(123, 126);
  for (int i = 1; i <= d.NIRRIG; ++i) {
    d.AIRRBG[i] = in.integer();
    d.FRAC1[i] = in.real();
    d.IRRIGA[i] = in.real();
    d.IRATEA[i] = in.real();
    for (int sp : RAIN_SPECIES) d.ARSE[sp][i] = in.real();
    in.end_line();
  }
  in.text(127, 133);
  for (int w = 1; w <= d.NWEEK; ++w) {
    d.NDUM = in.integer();
    d.PAN[w] = in.real();
    d.WTDEP[w] = in.real();
    d.AVETEM[w] = in.real();
    d.AMP[w] = in.real();
    in.end_line();
  }
  build_reference_climate(s, d);
}

}  // namespace

void READDATA(ShellState& s, const std::string& filename) {
  s.READSOILOK = false;
  // The file is read into a copy of the record, which replaces DATAINIT only
  // when the whole file was read: a broken file leaves no half-read profile.
  auto previous = std::make_unique<DATAREC>(*s.DATAINIT);
  try {
    read_soil_water(s, filename);
  } catch (...) {
    std::swap(s.DATAINIT, previous);
    throw;
  }
  s.READSOILOK = true;
}

// ------------------------------------------------------------------ writing

void prepare_soil_water_record(ProcessModel& pm, DATAREC& d, const std::string& filename,
                               BBCChoice bbc) {
  std::string name = filename;
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const std::string& e1 = d.TBLOCK[1];
  const size_t lt = e1.find('<');
  std::string rest = lt == std::string::npos ? e1 : e1.substr(lt + 1);
  std::string line = name + " <" + rest;
  if (line.size() > TBLOCK_WIDTH) line.resize(TBLOCK_WIDTH);
  d.TBLOCK[1] = line;

  const int layers = layers_of(d);
  if (layers >= 0) d.NOLAYERS = layers;

  switch (bbc) {
    case BBCChoice::AlwaysFree: d.BBC = 2; break;
    case BBCChoice::AlwaysZero: d.BBC = 3; break;
    case BBCChoice::FreeIfSurplus: {
      double rain = 0, evap = 0;
      for (int i = 1; i <= d.NIRRIG && i <= MAXNOIRRIG; ++i) rain += d.IRRIGA[i];
      for (int w = 1; w <= d.NWEEK && w <= MAXNOWEEKS; ++w) evap += d.PAN[w] * d.PANFAC[1];
      d.BBC = rain > evap ? 2 : 3;
      break;
    }
    case BBCChoice::None: break;
  }

  for (int k = 1; k <= d.NOLAYERS && k <= MAXLAYERS; ++k)
    if (d.MODRET[k] != 0) estimate_matching_point(pm, d, k);
}

void WRITEDATA(ShellState& s, const std::string& filename, BBCChoice bbc) {
  DATAREC& d = *s.DATAYEARIN;
  prepare_soil_water_record(*s.pm, d, filename, bbc);
  WRITEDATA(d, s.dir / filename);
}

void WRITEDATA(const DATAREC& d, const std::filesystem::path& path) {
  const int n = layers_of(d);
  if (n > MAXLAYERS || n < 0)
    throw InOutError("number of compartments PDEPTH/DLZ outside 0.." + std::to_string(MAXLAYERS),
                     path.filename().string());
  auto bounded = [&](const char* name, int v, int cap) {
    if (v > cap)
      throw InOutError(std::string(name) + " = " + std::to_string(v) +
                           " exceeds the largest allowed value " + std::to_string(cap),
                       path.filename().string());
    return v;
  };
  const int nprint = bounded("NPRINT", d.NPRINT, MAXNOPRINTS);
  const int ncrop = bounded("NCROP", d.NCROP, MAXNOCROPS);
  const int ifr = bounded("IFR", d.IFR, MAXNOCHEMAPP);
  const int icult = bounded("ICULT", d.ICULT, MAXNOCULTIV);
  const int nirrig = bounded("NIRRIG", d.NIRRIG, MAXNOIRRIG);
  const int nweek = bounded("NWEEK", d.NWEEK, MAXNOWEEKS);

  FileReplacement file(path, FileSync::Flush);
  TextWriter& out = file.out();
  auto text = [&](int first, int last) {
    for (int e = first; e <= last; ++e) out.writeln(d.TBLOCK[e]);
  };
  auto I = [&](int v) { out.writeln(fmt_i(v)); };
  auto F = [&](double v, int w, int dd) { out.writeln(fmt_f(v, w, dd)); };

  text(1, 7);
  I(d.IDATE);
  I(d.DAY1);
  I(d.CUMT1);
  F(d.DELM, 4, 2);
  I(d.NYC);
  F(d.PDEPTH, 4, 0);
  F(d.DLZ, 3, 0);
  I(d.BBC);
  F(d.ABBPOT, 4, 0);
  text(8, 12);
  I(d.IFLOW);
  F(d.THETA1, 3, 1);
  text(13, 14);
  I(d.IFILE);
  text(15, 16);
  I(d.UNITS);
  I(d.R54);
  I(d.PRNTOP2);
  I(d.PRINT2);
  I(d.NPRINT);
  I(d.PRNTAB);
  I(d.INITFLG);
  text(17, 18);
  F(d.NSUM, 4, 2);
  I(d.ND1);
  I(d.ND2);
  I(d.ND3);
  I(d.ND4);
  text(19, 20);
  F(d.FWBTC, 3, 1);
  text(21, 26);
  for (int k = 1; k <= nprint; ++k)
    out.writeln(fmt_i(d.PRTIME[k]) + blanks(7) + fmt_f(d.FRAC1PRINT[k], 3, 1));
  text(27, 38);
  for (int k = 1; k <= n; ++k)
    out.writeln(fmt_i(k, 2) + blanks(5) + fmt_f(d.CLAY[k], 5, 2) + blanks(2) + fmt_f(d.SILT[k], 5, 2) +
                blanks(2) + fmt_f(d.OC[k], 5, 2) + blanks(9) + fmt_i(d.MODRET[k]) + blanks(2) +
                fmt_f(d.AW[k], 5, 3) + blanks(2) + fmt_f(d.AH[k], 7, 1) + blanks(7) +
                fmt_f(d.RDF[k], 4, 2) + blanks(7) + fmt_f(d.TEM[k], 5, 1));
  text(39, 39);
  I(d.PRIOR);
  text(40, 40);
  out.writeln(blanks(17) + fmt_f(d.RHOS2, 4, 2) + blanks(9) + fmt_f(d.RHOS1, 4, 2) + blanks(14) +
              fmt_f(d.RHOS3, 4, 2));
  text(41, 44);
  out.writeln(fmt_f(d.RHO1, 4, 1) + " " + fmt_f(d.PARDEN1, 4, 1));
  F(d.AEV1, 4, 1);
  F(d.BCAM1, 4, 1);
  out.writeln(fmt_f(d.CMAT1, 4, 1) + " " + fmt_f(d.HMAT1, 4, 1));
  F(d.RP1, 4, 1);
  F(d.ALAMB1, 4, 1);
  F(d.ADDFC, 4, 1);
  F(d.ADDTH, 4, 1);
  text(45, 50);
  for (int k = 1; k <= n; ++k)
    out.writeln(" " + fmt_i(k, 2) + blanks(8) + fmt_f(d.AAEV[k], 5, 2) + blanks(4) +
                fmt_f(d.ABCAM[k], 4, 2) + blanks(5) + fmt_f(d.RHO[k], 5, 3) + blanks(5) +
                fmt_f(d.CMATCH[k], 4, 0) + blanks(5) + fmt_f(d.HMATCH[k], 5, 1) + blanks(5) +
                fmt_f(d.RP[k], 3, 1) + blanks(5) + fmt_f(d.LAMBDA[k], 5, 1) + blanks(5) +
                fmt_f(d.FC[k], 6, 1) + blanks(9) + fmt_f(d.D[k], 6, 1));
  text(51, 57);
  F(d.ROCN2, 2, 0);
  F(d.ROSLOPE, 2, 0);
  text(58, 65);
  I(d.KLPLT);
  I(d.NCROP);
  F(d.HDRY, 5, 0);
  F(d.HLOW, 5, 0);
  F(d.AK2, 3, 1);
  F(d.RRES, 4, 2);
  text(66, 70);
  for (int c = 1; c <= ncrop; ++c)
    out.writeln(fmt_i(d.IGROWTH[c], 4) + blanks(4) + fmt_i(d.ICUT[c], 4) + blanks(4) +
                fmt_i(d.RTYPE[c], 4) + blanks(9) + fmt_i(d.PDAY[c], 6) + " " + fmt_i(d.ESTART[c], 6) +
                " " + fmt_i(d.RDFDAY[c], 6) + " " + fmt_i(d.ESTOP[c], 6) + " " +
                fmt_i(d.DAYHAR[c], 6) + blanks(2) + fmt_f(d.RDEP[c], 4, 2) + blanks(3) +
                fmt_f(d.AK1[c], 3, 1) + blanks(5) + fmt_f(d.PANFAC[c], 4, 2));
  text(71, 77);
  for (int k = 1; k <= n; ++k) {
    std::string line = blanks(4) + fmt_i(k, 3) + blanks(5);
    for (int sp : SOLUTION_SPECIES) line += fmt_f(d.SEA[sp][k], 15, 10) + " ";
    line += fmt_f(d.DOC[k] * 10 / (1.0 * d.DLZ * d.RHO[k]), 10, 7);
    out.writeln(line);
  }
  text(78, 79);
  {
    std::string line;
    for (int sp : CHARGE_SPECIES) line += fmt_f(d.CHARGE[sp], 7, 3) + " ";
    out.writeln(line);
  }
  text(80, 80);
  F(d.CELLW, 4, 0);
  text(81, 87);
  for (int k = 1; k <= n; ++k) {
    std::string line = blanks(5) + fmt_i(k, 3) + blanks(5);
    for (int sp = 1; sp <= 4; ++sp) line += fmt_f(d.AXSE[sp][k], 15, 10) + blanks(2);
    line += fmt_f(d.ACEC[k], 15, 10);
    // ACEC and AXSE[10] share no separator of their own: keep them apart
    // when AXSE[10] fills its whole field.
    std::string h = fmt_f(d.AXSE[10][k], 15, 10);
    if (h.front() != ' ') line += ' ';
    line += h + blanks(2) + fmt_f(d.AXSE[12][k], 15, 10) + blanks(2);
    out.writeln(line);
  }
  text(88, 92);
  for (int k = 1; k <= n; ++k) {
    const double mass = d.RHO[k] * d.DLZ;
    out.writeln(blanks(4) + fmt_i(k, 3) + blanks(3) + fmt_f(d.SC1[k], 15, 10) + " " +
                fmt_f(d.SC2[k], 15, 10) + " " + fmt_f(d.SC3[k], 15, 10) + " " +
                fmt_f(d.APCO2[k], 7, 5) + " " + fmt_f(d.CALCITEA[k] / mass, 15, 10) + " " +
                fmt_f(d.GYPA[k] / mass, 15, 10) + " " + fmt_f(d.SC7[k], 15, 10) + " " +
                fmt_f(d.SC8[k], 15, 10));
  }
  text(93, 99);
  I(d.NN1);
  I(d.ITERCH);
  text(100, 102);
  F(d.DIFO, 3, 0);
  text(103, 106);
  I(d.IFR);
  text(107, 110);
  for (int f = 1; f <= ifr; ++f) {
    std::string line = blanks(3) + fmt_i(d.DFER[f], 6) + blanks(9) + fmt_i(d.INCOR[f], 2) + blanks(10);
    for (int sp : FER_SPECIES) line += fmt_f(d.FER[sp][f], 5, 2) + " ";
    out.writeln(line);
  }
  text(111, 114);
  I(d.ICULT);
  text(115, 118);
  for (int c = 1; c <= icult; ++c) out.writeln(fmt_i(d.DCULT[c], 6) + blanks(7) + fmt_f(d.CULTDEP[c], 4, 0));
  text(119, 122);
  I(d.NIRRIG);
  I(d.CH_IRR_FLAG);
  text(123, 126);
  for (int i = 1; i <= nirrig; ++i) {
    std::string line = fmt_i(d.AIRRBG[i], 6) + blanks(6) + fmt_f(d.FRAC1[i], 3, 1) + blanks(3) +
                       fmt_f(d.IRRIGA[i], 5, 1) + blanks(4) + fmt_f(d.IRATEA[i], 5, 1) + blanks(7);
    for (int sp : RAIN_SPECIES) line += fmt_f(d.ARSE[sp][i], 5, 3) + " ";
    out.writeln(line);
  }
  text(127, 133);
  for (int w = 1; w <= nweek; ++w)
    out.writeln(blanks(7) + fmt_i(w, 3) + blanks(7) + fmt_f(d.PAN[w], 4, 1) + blanks(4) +
                fmt_f(d.WTDEP[w], 4, 1) + blanks(10) + fmt_f(d.AVETEM[w], 4, 1) + blanks(6) +
                fmt_f(d.AMP[w], 4, 1));
  file.commit();
}

// ------------------------------------------------------------------ checks

void CHECKNONSENSE(ShellState& s) {
  const DATAREC& d = *s.DATAINIT;
  bool any = false;
  auto warn = [&](const std::string& text) {
    s.log.DSHOWMESSAGE(text);
    any = true;
  };
  s.log.DSHOWMESSAGE("*** Soil data file checked for possibly erroneous inputs ***");
  const int n = std::min(d.NOLAYERS, MAXLAYERS);
  auto compartment = [](int k) { return "Compartment " + std::to_string(k) + "; Warning: "; };
  // Each check runs over the whole profile before the next one.
  for (int k = 1; k <= n; ++k)
    if (std::fabs(d.CLAY[k] + d.SILT[k] + d.SAND[k] + 1.7 * d.OC[k] - 100) > 0.001 || d.CLAY[k] < 0 ||
        d.SILT[k] < 0 || d.SAND[k] < 0 || d.OC[k] < 0)
      warn(compartment(k) + "Texture fractions contain error(s) in inputfile.");
  for (int k = 1; k <= n; ++k) {
    const double S = d.AXSE[1][k] + d.AXSE[2][k] + d.AXSE[3][k] + d.AXSE[4][k] + d.AXSE[10][k] +
                     d.AXSE[12][k];
    if (std::fabs(S - d.ACEC[k]) > 0.001)
      warn(compartment(k) + "CEC not equal to sum exchangeable cations in inputfile (perhaps change CEC to " +
           fmt_f(S, 10, 6) + ").");
  }
  for (int k = 1; k <= n; ++k) {
    const double Q = 2 * d.SEA[1][k] + 2 * d.SEA[2][k] + d.SEA[3][k] + d.SEA[4][k] - d.SEA[5][k] -
                     2 * d.SEA[6][k] - d.SEA[7][k] + 3 * d.SEA[12][k];
    if (std::fabs(Q) > 0.001)
      warn(compartment(k) + "Charge of solution not 0 in inputfile (perhaps change Alkalinity to " +
           fmt_f(Q + d.SEA[7][k], 10, 6) + ").");
  }
  const int nirrig = std::min(d.NIRRIG, MAXNOIRRIG);
  for (int j = 1; j <= nirrig; ++j) {
    const double Q = 2 * d.ARSE[1][j] + 2 * d.ARSE[2][j] + d.ARSE[3][j] + d.ARSE[4][j] - d.ARSE[5][j] -
                     2 * d.ARSE[6][j] - d.ARSE[7][j] + 3 * d.ARSE[12][j];
    if (std::fabs(Q) > 0.001)
      warn("Day " + std::to_string(j) +
           "; Warning: Charge of rainwater not 0 in inputfile (perhaps change Alkalinity to " +
           fmt_f(Q + d.ARSE[7][j], 10, 6) + ").");
  }
  for (int k = 1; k <= n; ++k) {
    const double f = d.CALCITEA[k] / (d.RHO[k] * d.DLZ);
    if (f > 1 || f < 0)
      warn("compartment " + std::to_string(k) +
           "; Warning: Calcite mass fraction outside range [0;1> in inputfile.");
  }
  for (int k = 1; k <= n; ++k) {
    const double f = d.GYPA[k] / (d.RHO[k] * d.DLZ);
    if (f > 1 || f < 0)
      warn("compartment " + std::to_string(k) +
           "; Warning: Gypsum mass fraction outside range [0;1> in inputfile.");
  }
  if (!any) s.log.DSHOWMESSAGE("*** none found ***");
  s.WARNINGSISSUED = any;
}

}  // namespace kovalin
