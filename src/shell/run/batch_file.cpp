#include "shell/run/batch_file.h"

#include <filesystem>

#include "core/errors.h"
#include "core/numerics.h"
#include "core/textio.h"
#include "shell/inputs/carbon_files.h"
#include "shell/inputs/equil_constants_file.h"
#include "shell/inputs/soft_constants_file.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/inputs/weathering_files.h"
#include "shell/run/continuation.h"

namespace kovalin {

namespace {

// Line-by-line reading of the batch file; every failure names the file and
// the line.
class BatchLines {
 public:
  explicit BatchLines(const std::filesystem::path& path) : name_(path.string()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
      throw InOutError("batch file not found", name_);
    lines_ = split_lines(read_file(path));
  }

  // Line n (1-based) whole, without a carriage return at its end.
  std::string text(int n, const char* what) const {
    if (n > static_cast<int>(lines_.size()))
      throw InOutError(std::string("line missing: expected ") + what, name_, n);
    std::string s = lines_[n - 1];
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
  }

  std::string file_name(int n, const char* what) const {
    std::string s = text(n, what);
    if (s.find_first_not_of(" \t") == std::string::npos)
      throw InOutError(std::string("empty line: expected ") + what, name_, n);
    return s;
  }

  // A finite number in lo..hi.
  double real(int n, const char* what, double lo, double hi) const {
    const std::string s = text(n, what);
    double x = 0;
    if (!parse_real(s, x))
      throw InOutError(std::string("not a number: \"") + printable(s) + "\" (expected " + what + ")",
                       name_, n);
    if (x < lo || x > hi)
      throw InOutError(std::string(what) + " " + printable(s) + " outside " + fmt_f(lo, 0, 0) +
                           ".." + fmt_f(hi, 0, 0),
                       name_, n);
    return x;
  }

  int years(int n) const {
    const std::string s = text(n, "the number of years");
    long long y = 0;
    if (!parse_int(s, y))
      throw InOutError("not a whole number: \"" + printable(s) + "\" (expected the number of years)",
                       name_, n);
    if (y < 1 || y > MAXNOYEARS)
      throw InOutError("number of years " + printable(s) + " outside 1.." + std::to_string(MAXNOYEARS),
                       name_, n);
    return static_cast<int>(y);
  }

 private:
  std::string name_;
  std::vector<std::string> lines_;
};

// Lines 6 to 9: the site values and their ranges (degrees).
struct SiteLine {
  const char* what;
  double lo, hi;
};
constexpr SiteLine kSiteLines[4] = {{"the slope angle", 0, 90},
                                    {"the upslope bearing", -360, 360},
                                    {"the bearing of the rain-bringing wind", -360, 360},
                                    {"the latitude", -90, 90}};

const char* const kFileWhat[5] = {"", "the soil & water file name",
                                  "the equilibrium-constants file name",
                                  "the carbon-turnover file name", "the mineralogy file name"};

// The file a batch line names, relative to the working folder; it must exist.
std::filesystem::path batch_input(const ShellState& st, const BatchLines& b, int n) {
  const std::filesystem::path p = std::filesystem::absolute(st.dir / b.file_name(n, kFileWhat[n]));
  std::error_code ec;
  if (!std::filesystem::exists(p, ec))
    throw InOutError("input file named on this line not found: " + p.string(),
                     (st.dir / "KovalinBatch.txt").string(), n);
  if (!std::filesystem::is_regular_file(p, ec))
    throw InOutError("input file named on this line is not a regular file (a folder, pipe or "
                     "device cannot be read): " + p.string(),
                     (st.dir / "KovalinBatch.txt").string(), n);
  return p;
}

// Runs one reader; a failure leaves its flag false and is returned.
template <class Read>
ReadOutcome guarded_read(ShellState& st, const char* handler, bool& flag, Read&& read) {
  ReadOutcome out;
  out.attempted = true;
  st.log.SINGLETRACEWRITELN(std::string("Entering ") + handler + "Click");
  flag = false;
  try {
    read();
    out.ok = flag;
    if (!out.ok) out.error = "the file was not accepted (see \"Messages.txt\")";
  } catch (const std::exception& e) {
    flag = false;
    out.error = e.what();
  }
  st.log.SINGLETRACEWRITELN(std::string("Leaving ") + handler + "Click");
  return out;
}

}  // namespace

BatchFile read_batch_file(const std::filesystem::path& path) {
  const BatchLines b(path);
  BatchFile f;
  f.soil_water = b.file_name(1, kFileWhat[1]);
  f.equil_constants = b.file_name(2, kFileWhat[2]);
  f.carbon = b.file_name(3, kFileWhat[3]);
  f.mineralogy = b.file_name(4, kFileWhat[4]);
  f.years = b.years(5);
  f.slope = b.real(6, kSiteLines[0].what, kSiteLines[0].lo, kSiteLines[0].hi);
  f.upslope_bearing = b.real(7, kSiteLines[1].what, kSiteLines[1].lo, kSiteLines[1].hi);
  f.wind_bearing = b.real(8, kSiteLines[2].what, kSiteLines[2].lo, kSiteLines[2].hi);
  f.latitude = b.real(9, kSiteLines[3].what, kSiteLines[3].lo, kSiteLines[3].hi);
  return f;
}

void INITCHEM(ShellState& st) {
  st.log.SINGLETRACEWRITELN("Entering InitChem");
  DATAREC& r = *st.DATAINIT;
  const double pco2 = st.driver.PCO2ATM;
  for (int i = 1; i <= MAXLAYERS; ++i) {
    r.ACEC[i] = 0;
    r.APCO2[i] = pco2;
    r.CALCITEA[i] = 0;
    r.GYPA[i] = 0;
    for (PROFILE* sc : {&r.SC1, &r.SC2, &r.SC3, &r.SC4, &r.SC5, &r.SC6, &r.SC7, &r.SC8,
                        &r.SC9, &r.SC10, &r.SC11, &r.SC12, &r.SC13, &r.SC14, &r.SC15})
      (*sc)[i] = 0.5;
    for (int s = 1; s <= MAXCHEM; ++s) {
      r.SEA[s][i] = 0;
      r.AXSE[s][i] = 0;
    }
  }
  st.log.SINGLETRACEWRITELN("Leaving InitChem");
}

ReadOutcome open_soil_water_file(ShellState& st, const std::filesystem::path& name) {
  return guarded_read(st, "btbttnOpenDefaultPercol", st.READSOILOK, [&] {
    INITCHEM(st);
    READDATA(st, name.string());
    CHECKNONSENSE(st);
    st.FIRSTSOILFILENAME = name.string();
    *st.DATAYEARIN = *st.DATAINIT;
    DATAREC& in = *st.DATAYEARIN;
    in.OLDCALCITEA = in.CALCITEA;
    in.OLDGYPA = in.GYPA;
  });
}

ReadOutcome open_equil_constants_file(ShellState& st, const std::filesystem::path& name) {
  return guarded_read(st, "btbttnOpenEquilibrium", st.READEQOK, [&] {
    st.FIRSTEQFILENAME = name.string();
    READDATAEQ(st, name.string());
  });
}

// The carbon and mineralogy files are read onto the profile of the soil and
// water file; without it they are not read at all (their messages would only
// hide the soil file's error).
static ReadOutcome not_read_without_soil(bool& flag) {
  flag = false;
  ReadOutcome out;
  out.attempted = true;
  out.error = "not read, because the soil & water file was not read";
  return out;
}

ReadOutcome open_carbon_file(ShellState& st, const std::filesystem::path& name) {
  if (!st.READSOILOK) return not_read_without_soil(st.READCARBONOK);
  return guarded_read(st, "btbttnOpenDefaultCModel", st.READCARBONOK, [&] {
    READDATAC(st, name.string());
    st.FIRSTCARBONFILENAME = name.string();
    *st.DATAYEARIN = *st.DATAINIT;
  });
}

ReadOutcome open_mineralogy_file(ShellState& st, const std::filesystem::path& name) {
  if (!st.READSOILOK) return not_read_without_soil(st.READWEATHEROK);
  return guarded_read(st, "btbttnOpenWeathering", st.READWEATHEROK, [&] {
    READDATAWE(st, name.string());
    st.FIRSTWEATHERFILENAME = name.string();
    *st.DATAYEARIN = *st.DATAINIT;
  });
}

bool run_enabled(const ShellState& st) {
  return st.READSOILOK && st.READEQOK && st.READCARBONOK && st.READWEATHEROK;
}

void start_up(ShellState& st, bool keep_messages) {
  CHECKSOFTCONSTANTS(st);
  st.pm->link.MACROMICROHPA = st.soft.CLAY_HTHETAMACRO;
  // Messages of an earlier start are kept one generation.
  std::error_code ec;
  if (!keep_messages && std::filesystem::exists(st.dir / "Messages.txt", ec))
    std::filesystem::rename(st.dir / "Messages.txt", st.dir / "MessagesOLD.txt", ec);
  st.CURRENTYEAR = "When reading initial inputs";
  DriverState& dv = st.driver;
  dv.MINERALFACTORDPM = dv.MINERALFACTORRPM = dv.MINERALFACTORBIO = dv.MINERALFACTORHUM = 1.0;
}

const std::vector<std::string>& batch_screen_variables() {
  static const std::vector<std::string> v = {
      "Clay (mass% fine earth)",   "Base Saturation (%)", "Calcite (mass fraction)",
      "OC (mass% solid fraction)", "RHO (kg per dm.3)",   "pH    (-log mol per l)"};
  return v;
}

BatchStart BATCHMODE(ShellState& st, RunSettings& settings) {
  BatchStart out;
  settings.batch_mode = true;
  const BatchLines b(st.dir / "KovalinBatch.txt");

  // The four files in the order of the reading chain; a reader that fails
  // does not stop the following lines.
  out.batch.soil_water = b.file_name(1, kFileWhat[1]);
  out.soil_water = open_soil_water_file(st, batch_input(st, b, 1));
  out.batch.equil_constants = b.file_name(2, kFileWhat[2]);
  out.equil_constants = open_equil_constants_file(st, batch_input(st, b, 2));
  out.batch.carbon = b.file_name(3, kFileWhat[3]);
  out.carbon = open_carbon_file(st, batch_input(st, b, 3));
  out.batch.mineralogy = b.file_name(4, kFileWhat[4]);
  out.mineralogy = open_mineralogy_file(st, batch_input(st, b, 4));

  // The carbon-model, crop and cultivation settings of these files are kept
  // for a continuation run.
  KEEPSELECTEDDATA(st);

  // The exact site values stay in DATAINIT; the settings show them rounded.
  out.batch.years = b.years(5);
  settings.years = out.batch.years;
  out.batch.slope = b.real(6, kSiteLines[0].what, kSiteLines[0].lo, kSiteLines[0].hi);
  st.DATAINIT->SLOPE = out.batch.slope;
  settings.slope_angle = static_cast<int>(round_even(out.batch.slope));
  out.batch.upslope_bearing = b.real(7, kSiteLines[1].what, kSiteLines[1].lo, kSiteLines[1].hi);
  st.DATAINIT->UPSLOPEBEARING = out.batch.upslope_bearing;
  settings.slope_bearing = static_cast<int>(round_even(out.batch.upslope_bearing));
  out.batch.wind_bearing = b.real(8, kSiteLines[2].what, kSiteLines[2].lo, kSiteLines[2].hi);
  st.DATAINIT->DOWNWINDBEARING = out.batch.wind_bearing;
  settings.wind_bearing = static_cast<int>(round_even(out.batch.wind_bearing));
  out.batch.latitude = b.real(9, kSiteLines[3].what, kSiteLines[3].lo, kSiteLines[3].hi);
  st.DATAINIT->LATITUDE = out.batch.latitude;
  settings.latitude = static_cast<int>(round_even(out.batch.latitude));

  settings.screen_variables = batch_screen_variables();

  std::error_code ec;
  out.continuation_found = std::filesystem::exists(st.dir / "continue.rec", ec);
  if (out.continuation_found)
    out.continuation_message =
        "Kovalin found continuation files.\r\n\r\nThe new run will be started with final values "
        "of the preceding run.\r\nA summary of the status of variables will be reported in "
        "<ContinueReport.txt>.\r\n\r\nYou have to specify the following before pressing "
        "RUN:\r\n1. The number of simulation years\r\nCorrect versions of the following files "
        "(not mandatory) \r\n2. <climate.txt>\r\n3. <BioturbINT.txt> (annual bioturbation "
        "values as mass fractions)\r\n4. <Fertilization.txt>\r\n5. <Events.txt>\r\nThese files "
        "can also be imported via the user interface\r\n6. file with atmospheric pCO2-data."
        "\r\nPlease note that the starting year in the continuation run will again be 1 \r\nand "
        "that the above files must reflect this !";
  return out;
}

}  // namespace kovalin
