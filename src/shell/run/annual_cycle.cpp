#include "shell/run/annual_cycle.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/numerics.h"
#include "model/frame/percol.h"
#include "model/water/hydraulics_state.h"
#include "core/textio.h"
#include "shell/run/continuation.h"
#include "shell/run/crash_dump.h"
#include "shell/inputs/carbon_files.h"
#include "shell/inputs/forced_file.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/between_years/bioturbation_series.h"
#include "shell/between_years/climate_of_year.h"
#include "shell/between_years/climate_series.h"
#include "shell/between_years/event_series.h"
#include "shell/between_years/event_translation.h"
#include "shell/between_years/mixing.h"
#include "shell/between_years/slope_effects.h"
#include "shell/between_years/tillage.h"
#include "shell/between_years/fertilization_series.h"
#include "shell/between_years/radiocarbon_decay.h"
#include "shell/between_years/oc_cec.h"
#include "shell/between_years/recalc_oc.h"
#include "shell/between_years/salt_loss.h"
#include "shell/between_years/vegetation_of_year.h"
#include "shell/between_years/weathering_indices.h"
#include "shell/inputs/series_line.h"
#include "shell/run/run_files.h"
#include "shell/inputs/weathering_files.h"
#include "shell/outputs/run_outputs.h"

namespace kovalin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgramName = "KovalinDEVELOP2.25.1";

// A year file of a series, read one line per simulated year.
class YearFile {
 public:
  void open(const fs::path& path) {
    lines_ = read_series_lines(path, false);
    name_ = path.filename().string();
    next_ = 0;
  }
  SeriesLine next(int year) {
    if (next_ >= lines_.size())
      throw InOutError("no line left for simulated year " + std::to_string(year), name_);
    return lines_[next_++];
  }

 private:
  std::vector<SeriesLine> lines_;
  std::string name_;
  size_t next_ = 0;
};

// Everything one call of the run command works with.
struct Run {
  ShellState& st;
  RunHost& host;
  RunSettings set;  // settings as read at the start of the run
  TextWriter monitor;
  std::chrono::steady_clock::time_point start_time;
  bool continuation_present = false;
  YearFile climate, bioturbation, fertilization, events;  // year files in use
  MonthlyWeather monthly;                                 // monthly weather files in use
  RunOutputs outputs;                                     // time-depth, litter and particle-size files

  Run(ShellState& s, RunHost& h) : st(s), host(h), set(h.settings()) {}

  DriverState& dv() { return st.driver; }
  DATAREC& init() { return *st.DATAINIT; }
  DATAREC& in() { return *st.DATAYEARIN; }
  DATAREC& out() { return *st.DATAYEAROUT; }
  ProcessModel& pm() { return *st.pm; }
  bool exists(const std::string& name) const {
    std::error_code ec;
    return fs::exists(st.dir / name, ec);
  }
  void trace(const std::string& text) {
    st.log.SINGLETRACEWRITELN(text);
    if (st.driver.GUITRACE == 1) st.driver.GUILAST100.store(text);
  }
  void message(const std::string& text) { st.log.DSHOWMESSAGE(text); }
  void monitor_line(const std::string& text = {}) {
    if (monitor.is_open()) {
      monitor.writeln(text);
      monitor.flush();
    }
  }
  // A line on the failure path: a monitor file that cannot be written
  // (full disk, removed folder) must not raise a second failure there.
  void monitor_line_on_failure(const std::string& text = {}) noexcept {
    try {
      monitor_line(text);
    } catch (...) {
    }
  }
  double hours_since_start() const {
    const std::chrono::duration<double, std::ratio<3600>> h =
        std::chrono::steady_clock::now() - start_time;
    return h.count();
  }
  // Working folder followed by a path delimiter.
  std::string dir_with_delimiter() const {
    std::string d = st.dir.string();
    if (d.empty() || d.back() != fs::path::preferred_separator) d += fs::path::preferred_separator;
    return d;
  }
};

void remove_if_present(const Run& r, const std::string& name) {
  std::error_code ec;
  fs::remove(r.st.dir / name, ec);
}

// Deletes a year file. A report the process model names with an upper-case
// extension (".OUT") counts as the same file, as on a case-insensitive file
// system. Returns false when no such file could be deleted.
bool delete_year_file(const Run& r, const std::string& name) {
  std::error_code ec;
  if (fs::remove(r.st.dir / name, ec)) return true;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string upper = name;
  for (auto k = dot + 1; k < upper.size(); ++k)
    upper[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[k])));
  return upper != name && fs::remove(r.st.dir / upper, ec);
}

// Writes the three files from which a later run can start: the state at the
// start of the current year (DATAYEARIN).
void write_continuation_inputs(Run& r) {
  WRITEDATA(r.st, "LC2BCont.", r.set.bbc);
  WRITEDATAC(r.st, "RC2BCont.");
  WRITEDATAWE(r.st, "WE2BCont.");
}

// ---- Start of run ----------------------------------------------------------

void link_process_model(Run& r) {
  ModelLinks& link = r.pm().link;
  link.dir = r.st.dir;
  link.DATAYEARIN = r.st.DATAYEARIN.get();
  link.DATAYEAROUT = r.st.DATAYEAROUT.get();
  link.PHLAB = &r.st.PHLAB;
  link.soft = &r.st.soft;
  link.log = &r.st.log;
  link.host = &r.host;
  link.PHYSWEATHALLOWED = r.set.phys_weathering;
  link.CLAYMIGRATIONALLOWED = r.set.clay_migration;
  link.MACROMICROHPA = r.st.soft.CLAY_HTHETAMACRO;
  link.MINDISPAR_IN_USE = mindispar_in_use(r.st.soft.MINDISPAR_GIVEN);
  link.THREADS = r.set.threads;
  link.SIMD = r.set.simd;
}

void read_forced(Run& r) {
  const CarbonRateModifiers m = read_forced_file(r.st.dir);
  DriverState& dv = r.dv();
  dv.MINERALFACTORDPM = m.DPM;
  dv.MINERALFACTORRPM = m.RPM;
  dv.MINERALFACTORBIO = m.BIO;
  dv.MINERALFACTORHUM = m.HUM;
}

// Prepares the series of the run: expands the sparse series of the
// switched-on series into their year files and opens the files in use.
// Year files of switched-off or absent series are removed, except the
// bioturbation year file, which may be the user's own.
void prepare_series(Run& r) {
  ShellState& st = r.st;
  DriverState& dv = r.dv();
  const int N = r.set.years;
  dv.CLIMATEFILE = r.set.climate && READCHECKCLIMATE(st.dir, N);
  if (!dv.CLIMATEFILE) remove_if_present(r, "climateINT.txt");

  // The bioturbation series is expanded as its editor does on saving.
  if (r.set.bioturbation) {
    const std::string src = bioturbation_source_name(st.dir);
    if (!src.empty())
      write_bioturbation_years(read_bioturbation_source(st.dir / src), N, st.dir / "bioturbINT.txt");
  }
  const std::string bioturb_file = bioturbation_year_file_name(st.dir);
  dv.BIOTURBFILE = r.set.bioturbation && !bioturb_file.empty();

  dv.FERTILFILE = READCHECKFERTIL(st.dir, N, r.set.fertilization);
  dv.EVENTSFILE = READCHECKEVENTS(st.dir, N, r.set.events, r.init().NOLAYERS, dv.MAXPLUSCOMPARTMENTS);

  if (dv.CLIMATEFILE) r.climate.open(st.dir / "climateINT.txt");
  if (dv.BIOTURBFILE) r.bioturbation.open(st.dir / bioturb_file);
  if (dv.FERTILFILE) r.fertilization.open(st.dir / "fertilINT.txt");
  if (dv.EVENTSFILE) r.events.open(st.dir / "EventsINT.txt");

  // The monthly weather files serve the climate series.
  r.monthly.on = r.set.special_climate;
  if (r.monthly.on) {
    r.monthly.P.open(st.dir / r.set.monthly_precipitation, "monthly precipitation (mm)", true);
    r.monthly.PE.open(st.dir / r.set.monthly_evaporation, "monthly potential evaporation (mm)", true);
    r.monthly.T.open(st.dir / r.set.monthly_temperature, "monthly temperature (degrees C)", false);
  }
}

// The series in use, for the monitor file.
std::string series_in_use(const Run& r) {
  const DriverState& dv = r.st.driver;
  std::string list;
  auto add = [&](bool on, const std::string& what) {
    if (on) list += (list.empty() ? "" : ", ") + what;
  };
  add(dv.CLIMATEFILE, "climate");
  add(dv.CLIMATEFILE && r.monthly.on, "monthly weather files");
  add(dv.BIOTURBFILE, "bioturbation");
  add(dv.FERTILFILE, "fertilization");
  add(dv.EVENTSFILE, "events");
  return list.empty() ? "none" : list;
}

void start_of_run(Run& r) {
  ShellState& st = r.st;
  DriverState& dv = r.dv();
  const int N = r.set.years;
  link_process_model(r);

  // A saved state replaces the state of the input files; the carbon-input,
  // crop and cultivation settings of the input files replace the saved
  // ones. Without a batch start those settings are taken from the input
  // files read now, never left empty.
  r.continuation_present = r.exists("continue.rec");
  if (r.continuation_present) {
    if (!st.KEEPFILLED) KEEPSELECTEDDATA(st);
    READCONTINUATION(st);
    CONTINUESTARTSTATUS(st);
  }

  // Flow mode; the fragmentation gradient is converted from per hour to per day.
  for (DATAREC* d : {&r.init(), &r.in()}) {
    if (r.set.capacity) {
      d->IFLOW = 2;
      d->ITERCH = 1;
    } else {
      d->IFLOW = 1;
    }
  }
  st.soft.PW_DTDTPMAX = 24 * st.soft.PW_DTDTPMAX;  // per hour -> per day

  // No measured hydraulic parameters yet; the process model keeps its log file shut.
  for (DATAREC* d : {&r.init(), &r.in(), &r.out()}) d->VGNMEASURED.fill(false);
  r.pm().frame.EXTERNALCALL = true;
  dv.CHEMSTARTED = false;

  r.trace("Entering bttnRunClick");
  r.host.lock_inputs(true);
  dv.CINPUT = 0;
  dv.TURNINGPLOW = r.set.turning_plow;
  r.host.years_progress_max(N);

  // Carbon rate modifiers.
  r.pm().link.FORCED = r.set.forced;
  if (r.set.forced) read_forced(r);
  r.pm().link.MINERALFACTORDPM = dv.MINERALFACTORDPM;
  r.pm().link.MINERALFACTORRPM = dv.MINERALFACTORRPM;
  r.pm().link.MINERALFACTORBIO = dv.MINERALFACTORBIO;
  r.pm().link.MINERALFACTORHUM = dv.MINERALFACTORHUM;

  // The progress of the current year is shown only when the process model runs.
  r.host.year_progress_visible(!r.set.dos);

  // The scenario series. A switched-off series is not used; the user's own
  // series files are kept (removing them would lose the user's scenario).
  prepare_series(r);

  // Start state of physical weathering: particle counts per size class.
  // A continued run goes on with the counts it saved.
  r.pm().link.PW = &dv.PW;
  if (!r.continuation_present) {
    dv.PW.ready = false;
    if (r.set.phys_weathering) init_particle_classes(dv.PW, r.init());
  }

  // The monitor file, new in every case: the run description, the run
  // record and the series in use.
  r.monitor.open(st.dir / r.set.monitor_name);
  BESCHRIJF_SCENARIO(r.monitor, st.dir, describe_run(st, r.set, r.continuation_present));
  r.monitor_line(run_record_line(r.set));
  r.monitor_line("Scenario series in use: " + series_in_use(r) + ".");
  if (r.continuation_present)
    r.monitor_line("This run continues from the saved state (\"continue.rec\"); see "
                   "\"ContinueReport.txt\".");

  // "PSD.txt", "Ectorganic.out" and the 88 time-depth files.
  r.outputs.open(st, N);

  // The first simulated year lies N years before present.
  dv.YEARBP = N;
  dv.YEARAD = 1950 - dv.YEARBP;

  // Radiocarbon twin pools of a new run.
  if (!r.continuation_present) {
    ROTHCREC& c = r.init().ROTHC;
    c.ECTODPMXPOOL = c.ECTORPMXPOOL = c.ECTOBIOXPOOL = c.ECTOHUMXPOOL = c.ECTOIOMXPOOL = 0;
    const double d14c = dv.D14C(dv.YEARBP);
    for (int i = 1; i <= r.init().NOLAYERS; ++i) {
      c.DPMXPOOL[i] = c.DPMPOOL[i] * d14c;
      c.RPMXPOOL[i] = c.RPMPOOL[i] * d14c;
      c.BIOXPOOL[i] = c.BIOPOOL[i] * d14c;
      c.HUMXPOOL[i] = c.HUMPOOL[i] * d14c;
      c.IOMXPOOL[i] = c.IOMPOOL[i] * d14c;
    }
  }

  // Empty plots; the first year starts from the initial record.
  r.host.SCREENOUTPUT0();
  dv.NEWCOMPARTMENTS = r.init().NOLAYERS;
  r.in() = r.init();
  for (int i = 1; i <= r.in().NOLAYERS && i <= MAXLAYERS; ++i) r.in().MODRET[i] = 5;

  // Site values; the batch file gives them exactly.
  if (!r.set.batch_mode) {
    for (DATAREC* d : {&r.init(), &r.in()}) {
      d->SLOPE = r.set.slope_angle;
      d->UPSLOPEBEARING = r.set.slope_bearing;
      d->DOWNWINDBEARING = r.set.wind_bearing;
      d->LATITUDE = r.set.latitude;
    }
  }

  // Rain and potential evaporation of the site follow its slope and its
  // exposure to the rain-bearing wind and to the sun.
  const SlopeFactors slope = CALCSLOPEEFFECTS(r.init());
  dv.SLOPEWINDFACP = slope.SLOPEWINDFACP;
  dv.SLOPEWINDFACPE = slope.SLOPEWINDFACPE;

  // Runoff settings from the slope.
  r.init().ROSLOPE = runoff_slope(r.init().SLOPE);
  r.init().ROCN2 = 75;
  r.in().ROSLOPE = r.init().ROSLOPE;
  r.in().ROCN2 = r.init().ROCN2;

  // The clock of the remaining-time estimate starts.
  r.start_time = std::chrono::steady_clock::now();
  r.trace("bttnRunClick: starting annual cycle loop");
}

// ---- One year --------------------------------------------------------------

std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string year_status_line(Run& r, int I) {
  DriverState& dv = r.dv();
  const DATAREC& in = r.in();
  double p, pe, jan, jul;
  if (r.set.special_climate) {
    p = pe = 0;
    for (int m = 1; m <= 12; ++m) {
      p += dv.PTOTMONTHLY[m];
      pe += dv.PETOTMONTHLY[m];
    }
    p = p * dv.CORP / (1 - dv.FRPINT);
    pe = pe * dv.CORPE;
    jan = dv.AVTEMPMONTHLY[1];
    jul = dv.AVTEMPMONTHLY[7];
  } else {
    p = dv.PTOT * dv.SLOPEWINDFACP;
    pe = dv.PETOT * dv.SLOPEWINDFACPE;
    jan = dv.JANT;
    jul = dv.JULT;
  }
  std::string s = "Year=" + std::to_string(I) + "| P=" + trimmed(fmt_f(p, 4, 0)) + " mm " +
                  "| PE=" + trimmed(fmt_f(pe, 4, 0)) + " mm " + "| JanT/JulT =" +
                  fmt_f(jan, 5, 1) + "/" + fmt_f(jul, 5, 1) + " \u00B0C " +
                  "| Veg=" + in.ROTHC.VEGETATIE + " " + " ";
  if (in.WATERTABLEDEPTH <= in.PDEPTH)
    s += "| perched WT: " + fmt_f(in.WATERTABLEDEPTH, 4, 0) + " mm ";
  if (in.BBC == 2) s += "| free drainage ";
  else if (in.BBC == 3) s += "| 0-drainage ";
  if (dv.EVENTSFILE && dv.EVENTKEYWORD != "none") s += "| Event: " + dv.EVENTKEYWORD;
  if (r.exists("stones.txt")) s += "| stones present.";
  return s;
}

void abort_between_years(Run& r) {
  write_continuation_inputs(r);
  r.monitor_line();
  r.monitor_line("Program aborted by user");
  r.monitor_line();
  r.monitor_line("The following files were saved:");
  r.monitor_line(" <LC2BCont.> as new soil & water input file;");
  r.monitor_line(" <RC2BCont.> as C-turnover status file;");
  r.monitor_line(" <WE2BCont.> as weathering status file.");
  throw InOutError("Aborted by user!");
}

void run_year(Run& r, int I) {
  ShellState& st = r.st;
  DriverState& dv = r.dv();
  ModelLinks& link = r.pm().link;
  const int N = r.set.years;

  // Daily time-depth files of the year.
  link.WRITEDAILY = r.host.settings().daily_tdd;
  if (link.WRITEDAILY) r.outputs.open_daily_year(st, I, r.set.screen_variables);

  // Atmosphere and counters of the year.
  dv.PCO2ATM = dv.SERIESPCO2.at(N - I + 1);
  dv.IYEAR = I;
  dv.GLOBALTIME = I;
  dv.YEARBP = N - I + 1;
  dv.YEARAD = 1950 - dv.YEARBP;

  // No water table unless an event of the year sets one.
  r.in().WATERTABLEDEPTH = 202 * r.in().DLZ;

  // Tracing.
  const int tracing = I < r.set.trace_start ? 0 : r.set.trace;
  link.TRACE = tracing;
  dv.GUITRACE = tracing;

  // Stop before this year when asked.
  if (r.host.abort_requested()) abort_between_years(r);

  // Message prefix, progress text and the names of the year's files.
  st.CURRENTYEAR = "Simulation year " + std::to_string(I);
  r.in().FIRSTYEAR = (I == 1);
  r.host.progress_text("Progress (ready: year 1-" + std::to_string(I - 1) + ").");
  const std::string lc = year_file_name("LC", I);
  const std::string rc = year_file_name("RC", I);
  const std::string we = year_file_name("WE", I);

  // Climate and vegetation: without a climate series only year 1 sets
  // the default vegetation; the weather stays that of the soil and water
  // file.
  if (dv.CLIMATEFILE) {
    SeriesLine line = r.climate.next(I);
    climate_of_year(st, parse_climate_year(line), I, N, &r.monthly);
  } else if (I == 1) {
    set_default_vegetation(st);
  }

  // Fertilization of the year.
  if (dv.FERTILFILE) {
    SeriesLine line = r.fertilization.next(I);
    const FertilizationYear f = parse_fertilization_year(line);
    apply_fertilization(r.in(), r.init(), f.amount);
    if (round_even(f.year) != I)
      r.message("Year " + st.CURRENTYEAR + "; Fatal error: synchronisation error fertilization file");
    r.trace("bttnRunClick: fertilization variables calculated for current year");
  }

  // The event of the year changes the profile before the year's files are
  // written.
  link.WATERTABLEINROOTINGZONE = false;
  if (dv.EVENTSFILE) {
    SeriesLine line = r.events.next(I);
    const EventYear e = parse_event_year(line);
    dv.EVENTKEYWORD = e.keyword;
    r.trace("bttnRunClick: event read for current year");
    apply_event(st, I, e.keyword, e.compartments, e.rest);
    r.trace("bttnRunClick: event translated to boundary conditions for current year");
  }

  // Crop of the year's vegetation.
  set_crop_of_vegetation(r.in(), r.init());

  // The year's input files.
  WRITEDATAC(st, rc);
  WRITEDATAWE(st, we);
  WRITEDATA(st, lc, r.set.bbc);
  r.host.caption(std::string(kProgramName) + " running inputfile " + r.dir_with_delimiter() + lc);
  r.trace("bttnRunClick: input files for C, Weathering and soil props created for current year");

  // Status line of the year.
  r.host.screen_status(" Screen TDD (blue=air). " + year_status_line(r, I));

  // Radiocarbon level of the year.
  r.host.GENERALREFRESH();
  dv.YEARBP = N - I + 1;
  link.D14CVALUE = dv.D14C(dv.YEARBP);
  r.trace("bttnRunClick: about to enter Process Unit for current year");

  // The process model runs the year.
  if (r.set.dos) {
    RUNPERCOL(lc);
  } else {
    link.FILE0 = lc;
    link.FILEWE = we;
    link.PCO2ATM = dv.PCO2ATM;
    link.YEARBP = dv.YEARBP;
    link.IYEAR = I;
    link.CONTINUED = r.continuation_present;
    link.BIOTURBFILE = dv.BIOTURBFILE;
    link.DBOT = dv.DBOT;
    link.FRACTOP = dv.FRACTOP;
    // Measured hydraulic parameters where an event imposed them.
    VanGenuchtenParams measured;
    const MeasuredVanGenuchten& v = dv.VGN;
    measured.VGNTS = v.VGNTS, measured.VGNTR = v.VGNTR, measured.VGNAL = v.VGNAL;
    measured.VGNEN = v.VGNEN, measured.VGNEL = v.VGNEL, measured.VGNKS = v.VGNKS;
    measured.VGNEM = v.VGNEM;
    struct Unlink {
      ModelLinks& l;
      ~Unlink() { l.MEASUREDVGN = nullptr; }  // the parameters live for this year only
    } unlink{link};
    link.MEASUREDVGN = &measured;
    dv.CHEMSTARTED = true;
    PERCOL(r.pm());
    dv.CHEMSTARTED = false;
  }
  r.trace("bttnRunClick: just ended Process Units for current year");
  if (link.WRITEDAILY) r.outputs.close_daily_year(st);

  // Carbon and weathering results.
  READOUTC(st, rc + ".out");
  READOUTWE(st, we + ".out");
  r.trace("bttnRunClick: read C and Weathering outputfiles for current year");

  // From the second year on the start water profile is given as potentials.
  if (I == 1) {
    r.out().NN1 = 0;
    r.out().PRIOR = 2;
  }

  // The year's end state follows the organic carbon the turnover left: soil
  // properties, then the organic exchange complex.
  r.outputs.psd_line(st, I, r.set.phys_weathering);
  RECALCOC(st);
  ADJUSTCECAXSE2OC(st);

  // Bioturbation of the year: its depths within the unfrozen soil above a
  // water table.
  if (dv.BIOTURBFILE) {
    SeriesLine line = r.bioturbation.next(I);
    const BioturbationYear b = parse_bioturbation_year(line);
    if (round_even(b.year) != I)
      r.message("Year " + st.CURRENTYEAR + "; Fatal error: synchronisation error bioturbation file");
    const double limit = std::min(r.in().UNFROZEN, r.in().WATERTABLEDEPTH);
    dv.DTOP = std::min(b.DTOP, limit);
    dv.DMAX = std::min(b.DMAX, limit);
    dv.DBOT = std::min(b.DBOT, limit);
    dv.FRACTOP = b.FRACTOP;
    dv.FRACMAX = b.FRACMAX;
    dv.FRACBOT = b.FRACBOT;
    if (dv.DBOT > 0) TURBATION(st, dv.DTOP, dv.DMAX, dv.DBOT, dv.FRACTOP, dv.FRACMAX, dv.FRACBOT);
  }
  r.trace("bttnRunClick: just ended (natural) bioturbation routine for current year");

  // Agricultural year: the litter goes into the soil and the plough layer
  // is turned or mixed.
  till_agricultural_year(st);

  r.outputs.ectorganic_line(st, I);

  // Progress of the years.
  r.host.years_progress(I);
  r.host.year_progress(0);

  // The end state becomes the next year's start state.
  r.out().OLDCALCITEA = r.in().CALCITEA;
  r.out().OLDGYPA = r.in().GYPA;
  r.in() = r.out();

  // From the second year on the texture takes up the calcite and gypsum the
  // year dissolved or precipitated (the first year of a continued run is not
  // the first year of the soil); then the weathering indices of the end
  // state, and the radiocarbon of the year decays.
  if (I >= 2 || r.continuation_present)
    EFFECTSALTLOSS(st, r.set.salt_loss, r.set.phys_weathering ? &dv.PW : nullptr);
  WEATHERINGINDICES(r.init(), r.in(), dv.INDICES);
  r.trace("bttnRunClick: just calculated weathering indices for current year");
  DECAY(r.in(), r.out(), dv.FK);

  r.host.SCREENOUTPUT1(I);
  r.outputs.time_depth_line(st);
  r.trace("bttnRunClick: just wrote TDDs to file for current year");

  // The year's process-model files.
  if (!r.set.keep_files) {
    const std::pair<std::string, const char*> files[] = {
        {lc, "cannot delete LC*."},        {lc + ".out", "cannot delete LC*.out"},
        {rc, "cannot delete RC*."},        {rc + ".out", "cannot delete RC*.out"},
        {we, "cannot delete WE*."},        {we + ".out", "cannot delete WE*.out"}};
    for (const auto& [name, complaint] : files)
      if (!delete_year_file(r, name)) st.log.DEBUGLOG(complaint);
  }

  // Remaining time.
  const double h = r.hours_since_start();
  r.host.remaining_hours(h * N / I - h);
}

// ---- End of run ------------------------------------------------------------

void write_final_vgn(Run& r) {
  TextWriter f(r.st.dir / "FinalVGNparam.txt");
  f.writeln("   Layer  Theta-Sat Theta-Res     alpha(cm-1)   n     gamma       ksat(mm/day)");
  const HydraulicState& h = r.pm().hyd;
  for (int i = 1; i <= r.out().NOLAYERS && i + 1 <= MAXLAYERS; ++i) {
    const int node = i + 1;  // compartment i is node i + 1
    f.writeln(" " + fmt_i(i, 8) + " " + " " + fmt_f(h.VGNTS[node], 9, 5) + " " +
              fmt_f(h.VGNTR[node], 9, 5) + " " + fmt_f(h.VGNAL[node], 9, 5) + " " +
              fmt_f(h.VGNEN[node], 9, 5) + " " + fmt_f(h.VGNEL[node], 9, 5) + " " +
              fmt_f(h.VGNKS[node], 10, 5));
  }
  f.close();
}

// Removes the scratch files the run writes itself (the series' year files,
// the process model's scratch file); a file of any other name is the user's
// and stays.
void cleanup_disk(const Run& r) {
  for (const char* name : {"climateINT.txt", "fertilINT.txt", "EventsINT.txt", "tmpdmp.txt"})
    remove_if_present(r, name);
}

void end_of_run(Run& r) {
  // Final hydraulic parameters.
  r.trace("bttnRunClick: ending annual cycle loop");
  write_final_vgn(r);

  // The continuation folder and the three start files.
  PREPARE_CONTINUATION(r.st);
  write_continuation_inputs(r);

  // Closing lines of the monitor file.
  r.monitor_line();
  r.monitor_line("Program terminated normally.");
  r.monitor_line("This run can be continued from folder " + r.dir_with_delimiter() +
                 "continuation" + std::string(1, fs::path::preferred_separator));
  r.monitor_line("This folder contains a complete dump of alle relevant variables.");
  r.monitor_line("The following files were also saved:");
  r.monitor_line(" <LC2BCont.> = soil & water input file;");
  r.monitor_line(" <RC2BCont.> contains status of C-pools ");
  r.monitor_line(" <WE2BCont.> contains status of Cation pools in primary minerals.");
  r.monitor_line("This run took " + fmt_f(r.hours_since_start(), 5, 1) + " hours runtime.");

  // Progress text and caption.
  r.host.progress_text("Multiple years simulation ready.");
  r.host.caption(std::string(kProgramName) + " ready");

  // Monitor file closed, temporary files removed.
  r.monitor.close();
  r.outputs.close();
  cleanup_disk(r);

  // Inputs unlocked.
  r.host.lock_inputs(false);
  r.trace("Leaving bttnRunClick");
}

// ---- Failures --------------------------------------------------------------

// The common failure handling after the message: tracing off, the
// continuation set, the continuation start files, the dump, the monitor file
// closed and the working folder cleaned. Every step is tried on its own: a
// step that fails is noted in the monitor file and the next one still runs.
void HANDLEIT(Run& r, RunOutcome& outcome) noexcept {
  // Whether this year was traced, for the trace list of the dump.
  const bool traced = r.set.trace == 1 && r.dv().IYEAR >= r.set.trace_start;
  r.pm().link.TRACE = 0;
  r.dv().GUITRACE = 0;
  auto note = [&](const std::string& text) {
    try {
      r.monitor_line(text);
    } catch (...) {
      // The monitor file itself failed; the outcome still says what happened.
    }
  };
  auto attempt = [&](const char* what, auto&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      note(std::string(what) + " could not be written: " + e.what());
    } catch (...) {
      note(std::string(what) + " could not be written.");
    }
  };
  attempt("The continuation folder", [&] {
    PREPARE_CONTINUATION(r.st);
    r.monitor_line("A set of continuation files were written to a folder with that name.");
    outcome.continuation_written = true;
  });
  attempt("The continuation start files", [&] {
    write_continuation_inputs(r);
    r.monitor_line("The following files were saved:");
    r.monitor_line(" <LC2BCont.> as new soil & water input file;");
    r.monitor_line(" <RC2BCont.> as C-turnover status file;");
    r.monitor_line(" <WE2BCont.> as weathering status file.");
  });
  attempt("The memory dump", [&] {
    const DumpReport dump = WRITEDUMP(r.st, r.dv().IYEAR, traced, &r.monitor);
    r.dv().CRASHREPORT = dump.crash_message;
    outcome.crash_report = dump.crash_message;
    r.monitor_line(" <dump.txt> contains a memory dump.");
  });
  r.dv().CHEMSTARTED = false;
  try {
    r.monitor.close();
  } catch (...) {
  }
  try {
    cleanup_disk(r);
  } catch (...) {
  }
  r.host.lock_inputs(false);
}

}  // namespace

std::string year_file_name(const std::string& prefix, int year) {
  const std::string digits = std::to_string(1000000LL + year);
  return prefix + digits.substr(digits.size() - 6);
}

std::string fault_message(FaultKind kind, bool aborting, const std::string& CURRENTYEAR) {
  const std::string p = "Year " + CURRENTYEAR;
  switch (kind) {
    case FaultKind::InvalidMemory: return p + "; Fatal error: Invalid memory access error!";
    case FaultKind::Conversion: return p + "; Fatal error: String or object conversion error!";
    case FaultKind::IntDivZero: return p + "; Fatal error: Integer divide-by-zero error!";
    case FaultKind::Unrecognized: return p + "; Fatal error: Unrecognized exception code!";
    case FaultKind::InOut:
      return aborting ? p + ": Program aborted by user!" : p + ": EInOutError!";
    case FaultKind::IntOverflow: return CURRENTYEAR + "Fatal error: Integer value too large!";
    case FaultKind::FloatDivZero:
      return p + "; Fatal error: Floating-point divide-by-zero error!";
    case FaultKind::Other: return {};
  }
  return {};
}

void RUNPERCOL(const std::string& /*name*/) {}

RunOutcome BTTNRUNCLICK(ShellState& st, RunHost& host) {
  Run r(st, host);
  RunOutcome outcome;

  // The host hears every message and trace of the run.
  auto saved_on_message = st.log.on_message;
  auto saved_on_trace = st.log.on_trace;
  st.log.on_message = [&host, saved_on_message](const std::string& t) {
    if (saved_on_message) saved_on_message(t);
    host.message(t);
  };
  st.log.on_trace = [&host, saved_on_trace](const std::string& t) {
    if (saved_on_trace) saved_on_trace(t);
    host.trace(t);
  };

  // The run turns the fragmentation gradient into a per-day value; the
  // soft constant itself keeps its per-hour value between runs, so that a
  // second run of the same program does not convert it again.
  const double dtdt_per_hour = st.soft.PW_DTDTPMAX;

  FaultKind kind = FaultKind::Other;
  bool failed = false;
  try {
    if (r.set.years < 1 || r.set.years > MAXNOYEARS)
      throw InOutError("number of years " + std::to_string(r.set.years) + " outside 1.." +
                       std::to_string(MAXNOYEARS));
    // The monitor file must not replace an input or a file of the run.
    const std::vector<fs::path> inputs = {st.FIRSTSOILFILENAME, st.FIRSTEQFILENAME,
                                          st.FIRSTCARBONFILENAME, st.FIRSTWEATHERFILENAME};
    if (const std::string p = monitor_name_problem(r.set.monitor_name, st.dir, inputs);
        !p.empty())
      throw InOutError("monitor file \"" + r.set.monitor_name + "\": " + p);
    start_of_run(r);
    for (int I = 1; I <= r.set.years; ++I) {
      run_year(r, I);
      outcome.years_done = I;
    }
    end_of_run(r);
    outcome.ok = true;
  } catch (const RunError& e) {
    failed = true;
    kind = e.kind();
    outcome.detail = e.what();
  } catch (const std::out_of_range& e) {
    failed = true;
    kind = FaultKind::InvalidMemory;  // an index outside its bounds
    outcome.detail = e.what();
  } catch (const std::invalid_argument& e) {
    failed = true;
    kind = FaultKind::Conversion;
    outcome.detail = e.what();
  } catch (const std::exception& e) {
    failed = true;
    kind = FaultKind::Other;
    outcome.detail = e.what();
  } catch (...) {
    failed = true;
    kind = FaultKind::Other;
    outcome.detail = "a failure of unknown kind";
  }

  if (failed) {
    outcome.kind = kind;
    const bool aborting = kind == FaultKind::InOut && host.abort_requested();
    outcome.aborted = aborting;
    outcome.message = fault_message(kind, aborting, st.CURRENTYEAR);
    if (!outcome.message.empty()) {
      try {
        r.message(outcome.message);
      } catch (...) {
        // The message log itself failed; the outcome still carries the message.
      }
      r.monitor_line_on_failure();
      r.monitor_line_on_failure(outcome.message);
    }
    HANDLEIT(r, outcome);
    try {
      r.trace("Leaving bttnRunClick with errors");
    } catch (...) {
    }
  }

  st.soft.PW_DTDTPMAX = dtdt_per_hour;
  st.log.on_message = saved_on_message;
  st.log.on_trace = saved_on_trace;
  return outcome;
}

}  // namespace kovalin
