// kovalin-run: runs a scenario folder without a window. Reads the four
// initial input files (from "KovalinBatch.txt" or from options), takes the
// run settings as options, shows the progress and exits with 0 (success),
// 1 (the run failed) or 2 (usage or input error before the run).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "core/errors.h"
#include "core/numerics.h"
#include "core/textio.h"
#include "shell/between_years/bioturbation_series.h"
#include "shell/between_years/climate_of_year.h"
#include "shell/between_years/climate_series.h"
#include "shell/between_years/event_series.h"
#include "shell/between_years/fertilization_series.h"
#include "shell/inputs/atmosphere_series.h"
#include "shell/inputs/forced_file.h"
#include "shell/inputs/monthly_weather_file.h"
#include "model/frame/phase_times.h"
#include "shell/inputs/soft_constants_file.h"
#include "shell/netcdf/netcdf_output.h"
#include "shell/outputs/output_variables.h"
#include "shell/run/annual_cycle.h"
#include "shell/run/continuation.h"
#include "shell/run/batch_file.h"
#include "shell/run/folder_lock.h"
#include "shell/run/run_files.h"
#include "shell/run/run_host.h"
#include "shell/run/run_settings.h"
#include "shell/run/shell_state.h"
#include "shell/outputs/output_variables.h"

namespace fs = std::filesystem;
using namespace kovalin;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitRunFailed = 1;
constexpr int kExitUsage = 2;

// Stop signals received (SIGTERM, SIGINT, SIGUSR1): the first stops the run
// after the current year, a second ends it at once.
std::atomic<int> g_stop_signals{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Whether stderr is a terminal (its progress line is cleared first).
volatile std::sig_atomic_t g_stderr_tty = 0;

// The first signal is acknowledged from the handler itself (write is safe
// there), so the message comes at once, whatever step the model is in.
extern "C" void on_stop_signal(int) {
  if (g_stop_signals.fetch_add(1) != 0) return;
  static const char kClear[] = "\r\033[K";
  static const char kNote[] =
      "kovalin-run: stop signal received; the run stops after the current year "
      "(a second signal ends it at once)\n";
  if (g_stderr_tty) (void)!::write(STDERR_FILENO, kClear, sizeof kClear - 1);
  (void)!::write(STDERR_FILENO, kNote, sizeof kNote - 1);
}

// A time span given in hours as "2h05m", "4m10s" or "12s".
std::string duration(double hours) {
  const long long s = static_cast<long long>(hours * 3600 + 0.5);
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lldh%02lldm", s / 3600, (s % 3600) / 60);
  else if (s >= 60)
    std::snprintf(buf, sizeof buf, "%lldm%02llds", s / 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%llds", s);
  return buf;
}

// Progress and messages on the terminal. On a terminal (stderr) one line
// redrawn in place; otherwise one line per finished year on stdout.
class Terminal {
 public:
  Terminal(bool quiet) : quiet_(quiet), tty_(::isatty(STDERR_FILENO) == 1) {}

  bool quiet() const { return quiet_; }

  // A line of its own on stderr, clearing the progress line first.
  void note(const std::string& text) {
    clear();
    std::cerr << text << '\n';
    std::cerr.flush();
    redraw(true);
  }

  void start(int years) {
    years_ = years;
    running_ = true;
  }
  void stop() {
    clear();
    running_ = false;
  }
  void year_days(int days) { days_ = days; day_ = 0; redraw(false); }
  void day(int d) {
    day_ = d;
    redraw(false);
  }
  void year_done(int year) {
    done_ = year;
    day_ = 0;
    if (!quiet_ && !tty_) {
      std::cout << "year " << year << "/" << years_ << " done";
      if (remaining_ >= 0) std::cout << ", remaining " << duration(remaining_);
      std::cout << '\n';
      std::cout.flush();
    }
    redraw(true);
  }
  void remaining(double hours) { remaining_ = hours; redraw(true); }

 private:
  void clear() {
    if (shown_) {
      std::cerr << "\r\033[K";
      std::cerr.flush();
      shown_ = false;
    }
  }
  void redraw(bool force) {
    if (quiet_ || !tty_ || !running_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && shown_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const int width = 30;
    const int current = std::min(done_ + 1, years_);
    const double frac = years_ > 0 ? static_cast<double>(done_) / years_ : 0;
    const int filled = static_cast<int>(frac * width);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(width, '.');
    std::string line = "[" + bar + "] year " + std::to_string(current) + "/" +
                       std::to_string(years_);
    if (days_ > 0) line += "  day " + std::to_string(day_) + "/" + std::to_string(days_);
    if (remaining_ >= 0) line += "  remaining " + duration(remaining_);
    std::cerr << "\r\033[K" << line;
    std::cerr.flush();
    shown_ = true;
  }

  bool quiet_;
  bool tty_;
  bool running_ = false;
  bool shown_ = false;
  int years_ = 0, done_ = 0, days_ = 0, day_ = 0;
  double remaining_ = -1;
  std::chrono::steady_clock::time_point last_{};
};

class TerminalHost : public RunHost {
 public:
  TerminalHost(RunSettings s, Terminal& t) : settings_(std::move(s)), term_(t) {}
  RunSettings settings() const override { return settings_; }
  void years_progress_max(int years) override { term_.start(years); }
  void years_progress(int year) override { term_.year_done(year); }
  void year_progress_max(int days) override { term_.year_days(days); }
  void year_progress(int day) override {
    const int signals = g_stop_signals.load();
    // A second signal ends the year where it is; the run's failure handling
    // then saves the state of the last complete year.
    if (signals >= 2) throw InOutError("Aborted by user!");
    term_.day(day);
  }
  void remaining_hours(double h) override { term_.remaining(h); }
  bool abort_requested() override { return g_stop_signals.load() >= 1; }

 private:
  RunSettings settings_;
  Terminal& term_;
};

struct Options {
  std::string folder = ".";
  std::string soil, constants, carbon, mineralogy;
  std::optional<int> years;
  bool keep_files = false, capacity = false, no_clay_migration = false,
       no_physical_weathering = false, turning_plow = false, forced = false,
       no_climate = false, no_bioturbation = false, no_fertilization = false, no_events = false,
       daily_tdd = false, quiet = false, check = false, soft_constant_keys = false;
  std::optional<BBCChoice> bbc;
  SaltLossRule salt_loss = SaltLossRule::SiltSand;
  std::optional<std::string> monitor;
  std::optional<int> trace_from;
  std::vector<std::string> screen;
  std::string netcdf;
  std::vector<std::string> png;
  std::optional<double> slope, slope_bearing, wind_bearing, latitude;
  std::string d14c, co2;
  std::vector<std::string> monthly;  // TEMP PREC EVAP
  int threads = 0;
  SimdLevel simd = SimdLevel::Auto;
  bool phase_times = false;
};

// Control characters of names and file contents are shown escaped: they
// must not act on the terminal.
void error(const std::string& text) { std::cerr << "kovalin-run: " << printable(text) << '\n'; }

// Checks "FORCED.txt" as the run reads it: four numbers.
bool check_forced(const fs::path& dir, std::string& why) {
  try {
    read_forced_file(dir);
    return true;
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
}

// Span of years of a series, oldest first.
std::string span(long long first, long long last, const char* unit) {
  return std::to_string(first) + " to " + std::to_string(last) + " " + unit;
}

std::string lines_text(size_t n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); }

// Reads and checks every series the run will use, as the run reads it, and
// imports the atmospheric series (their filled series are written to
// "d14Ctemp.txt" and "CO2temp.txt" when `write_temp`). `listing` gets a line per series: what is
// used, with its years. False (after an error on stderr) when a series is
// malformed.
bool prepare_series(const fs::path& dir, const Options& o, const RunSettings& set, ShellState& st,
                    std::vector<std::string>& listing, bool write_temp) {
  auto say = [&](const std::string& text) { listing.push_back(text); };
  try {
    // Climate.
    const std::string climate = climate_source_name(dir);
    if (climate.empty()) {
      say("Climate series: none (the weather of the soil & water file every year)");
    } else if (!set.climate) {
      say("Climate series: " + climate + " present, switched off (--no-climate)");
    } else {
      const auto src = read_climate_source(dir / climate);
      say("Climate series: " + climate + ", used; " + lines_text(src.size()) + ", " +
          span(src.front().yearbp, src.back().yearbp, "years before present"));
    }
    // Monthly weather files.
    if (set.special_climate) {
      MonthlyWeather m;
      const struct {
        MonthlyWeatherFile& f;
        const std::string& name;
        const char* what;
        bool non_negative;
      } files[] = {{m.P, set.monthly_precipitation, "monthly precipitation (mm)", true},
                   {m.PE, set.monthly_evaporation, "monthly potential evaporation (mm)", true},
                   {m.T, set.monthly_temperature, "monthly temperature (degrees C)", false}};
      for (const auto& x : files) {
        x.f.open(dir / x.name, x.what, x.non_negative);
        const auto& l = x.f.lines();
        std::string text = "Monthly weather file " + x.name + ": " + lines_text(l.size());
        if (!l.empty())
          text += ", " + span(round_even(l.front().yearbp), round_even(l.back().yearbp),
                              "years before present");
        if (climate.empty() || !set.climate) text += "; not used without a climate series";
        say(text);
      }
    }
    // Bioturbation.
    const std::string bio_src = bioturbation_source_name(dir);
    const std::string bio_int = bioturbation_year_file_name(dir);
    if (bio_src.empty() && bio_int.empty()) {
      say("Bioturbation series: none");
    } else if (!set.bioturbation) {
      say("Bioturbation series: " + (bio_src.empty() ? bio_int : bio_src) +
          " present, switched off (--no-bioturbation)");
    } else if (!bio_src.empty()) {
      const auto src = read_bioturbation_source(dir / bio_src);
      say("Bioturbation series: " + bio_src + ", used; " + lines_text(src.size()) + ", " +
          span(src.front().year, src.back().year, "simulated years"));
    } else {
      const auto lines = read_series_lines(dir / bio_int, false);
      for (SeriesLine l : lines) parse_bioturbation_year(l);
      say("Bioturbation series: " + bio_int + ", used as it stands; " + lines_text(lines.size()));
    }
    // Fertilization.
    const std::string fert = fertilization_source_name(dir);
    if (fert.empty()) {
      say("Fertilization series: none");
    } else if (!set.fertilization) {
      say("Fertilization series: " + fert + " present, switched off (--no-fertilization)");
    } else {
      const auto src = read_fertilization_source(dir / fert);
      say("Fertilization series: " + fert + ", used; " + lines_text(src.size()) + ", " +
          span(src.front().yearbp, src.back().yearbp, "years before present"));
    }
    // Events.
    const std::string events = event_source_name(dir);
    if (events.empty()) {
      say("Event series: none");
    } else if (!set.events) {
      say("Event series: " + events + " present, switched off (--no-events)");
    } else {
      const auto src = read_event_source(dir / events);
      const int most = max_compartments(src, st.DATAINIT->NOLAYERS, events);
      std::string text = "Event series: " + events + ", used; " +
                         std::to_string(src.size()) + (src.size() == 1 ? " event" : " events");
      if (!src.empty()) text += ", " + span(src.front().year, src.back().year, "simulated years");
      say(text + ", at most " + std::to_string(most) + " compartments");
    }
    // Atmospheric series.
    if (!o.d14c.empty()) {
      const AtmosphereImport imp = import_d14c(dir / o.d14c, st.driver);
      if (write_temp) write_d14c_temp(dir / "d14Ctemp.txt", imp.header, st.driver);
      say("Radiocarbon series: " + o.d14c + ", used; " + lines_text(imp.lines) + ", " +
          span(imp.oldest, imp.youngest, "years before present"));
    } else {
      say("Radiocarbon series: none (delta-14C 0 per mil every year)");
    }
    if (!o.co2.empty()) {
      const AtmosphereImport imp = import_co2(dir / o.co2, st.driver);
      if (write_temp) write_co2_temp(dir / "CO2temp.txt", imp.header, st.driver);
      say("Atmospheric CO2 series: " + o.co2 + ", used; " + lines_text(imp.lines) + ", " +
          span(imp.oldest, imp.youngest, "years before present"));
    } else {
      say("Atmospheric CO2 series: none (" + fmt_f(st.driver.PCO2ATM, 0, 4) + " bar every year)");
    }
  } catch (const RunError& e) {
    error(e.what());
    return false;
  }
  return true;
}

void report_read(const char* what, const ReadOutcome& r, const std::string& name, bool print) {
  if (!r.attempted) return;
  if (r.ok) {
    if (print) std::cout << what << ": " << printable(name) << ": read\n";
  } else {
    error(std::string("cannot read the ") + what + " " + name + ": " + r.error);
  }
}

// A word of a shell command: quoted unless it is made of safe characters.
std::string shell_word(const std::string& w) {
  if (!w.empty() && w.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                        "0123456789_+-=.,/:@%") == std::string::npos)
    return w;
  std::string q = "'";
  for (char c : w) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A number as a user would type it.
std::string plain_number(double x) {
  char buf[64];
  for (int digits : {15, 17}) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, x);
    if (std::strtod(buf, nullptr) == x) break;
  }
  return buf;
}

// The command that repeats this run: the folder, the four input files and
// every setting as the run uses it (batch file and options resolved).
std::string resolved_command(const fs::path& dir, const std::vector<fs::path>& inputs,
                             const RunSettings& s, const Options& o, const DATAREC& init) {
  std::vector<std::string> w = {"kovalin-run", dir.string()};
  const char* names[] = {"--soil", "--constants", "--carbon", "--mineralogy"};
  for (size_t k = 0; k < inputs.size() && k < 4; ++k) {
    w.push_back(names[k]);
    w.push_back(inputs[k].lexically_relative(dir).string());
  }
  w.push_back("--years");
  w.push_back(std::to_string(s.years));
  auto flag = [&](bool on, const char* f) {
    if (on) w.push_back(f);
  };
  flag(s.capacity, "--capacity");
  switch (s.bbc) {
    case BBCChoice::AlwaysFree: w.insert(w.end(), {"--bbc", "free"}); break;
    case BBCChoice::AlwaysZero: w.insert(w.end(), {"--bbc", "zero"}); break;
    case BBCChoice::FreeIfSurplus: w.insert(w.end(), {"--bbc", "surplus"}); break;
    case BBCChoice::None: break;
  }
  static const char* const salt[] = {"clay", "proportional", "silt-sand"};
  w.push_back("--salt-loss");
  w.push_back(salt[static_cast<int>(s.salt_loss)]);
  flag(!s.clay_migration, "--no-clay-migration");
  flag(!s.phys_weathering, "--no-physical-weathering");
  flag(s.turning_plow, "--turning-plow");
  flag(s.forced, "--forced");
  flag(!s.climate, "--no-climate");
  flag(!s.bioturbation, "--no-bioturbation");
  flag(!s.fertilization, "--no-fertilization");
  flag(!s.events, "--no-events");
  flag(s.keep_files, "--keep-files");
  const double site[] = {s.batch_mode ? init.SLOPE : s.slope_angle,
                         s.batch_mode ? init.UPSLOPEBEARING : s.slope_bearing,
                         s.batch_mode ? init.DOWNWINDBEARING : s.wind_bearing,
                         s.batch_mode ? init.LATITUDE : s.latitude};
  const char* site_options[] = {"--slope", "--slope-bearing", "--wind-bearing", "--latitude"};
  for (int k = 0; k < 4; ++k) {
    w.push_back(site_options[k]);
    w.push_back(plain_number(site[k]));
  }
  if (!o.d14c.empty()) w.insert(w.end(), {"--d14c", o.d14c});
  if (!o.co2.empty()) w.insert(w.end(), {"--co2", o.co2});
  if (s.special_climate)
    w.insert(w.end(), {"--monthly-climate", s.monthly_temperature, s.monthly_precipitation,
                       s.monthly_evaporation});
  w.insert(w.end(), {"--monitor", s.monitor_name});
  if (s.trace == 1) w.insert(w.end(), {"--trace-from", std::to_string(s.trace_start)});
  flag(s.daily_tdd, "--daily-tdd");
  for (const std::string& v : s.screen_variables) w.insert(w.end(), {"--screen", v});
  // Threads and instruction set change the speed, not the results.
  if (s.threads > 0) w.insert(w.end(), {"--threads", std::to_string(s.threads)});
  if (s.simd != SimdLevel::Auto) w.insert(w.end(), {"--simd", simd_name(s.simd)});
  std::string cmd;
  for (const std::string& x : w) cmd += (cmd.empty() ? "" : " ") + shell_word(x);
  return cmd;
}

// The depth-time images, drawn by kovalin-png beside this program (the
// runner itself does without Qt). The names are passed as arguments, never
// through a shell.
bool write_png_files(const fs::path& dir, const std::vector<std::string>& vars) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec).parent_path() / "kovalin-png";
  if (ec || !fs::exists(exe)) {
    error("--png: " + exe.string() + " is not there (it is built when Qt 6 is installed)");
    return false;
  }
  std::vector<std::string> args = {exe.string(), dir.string(), dir.string()};
  args.insert(args.end(), vars.begin(), vars.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error("--png: the images were not all written");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App app{
      "Runs the soil-genesis scenario in FOLDER (default: the current folder) without a "
      "window. The four initial input files come from FOLDER's \"KovalinBatch.txt\" or from "
      "--soil, --constants, --carbon and --mineralogy (all four; the batch file is then not "
      "read). Exit status: 0 success, 1 the run failed, 2 usage or input error.",
      "kovalin-run"};
  app.add_option("FOLDER", o.folder, "scenario folder, the working folder of the run");
  app.add_option("--soil", o.soil, "soil & water file (relative to FOLDER)");
  app.add_option("--constants", o.constants, "equilibrium-constants file");
  app.add_option("--carbon", o.carbon, "carbon-turnover file");
  app.add_option("--mineralogy", o.mineralogy, "mineralogy file");
  // Every number given must be finite: a range check alone lets NaN pass.
  const CLI::Validator finite(
      [](std::string& text) {
        double v;
        return parse_real(text, v) ? std::string() : "not a finite number: " + printable(text);
      },
      "FINITE");
  app.add_option("--years", o.years, "number of years to simulate (1..35000)")
      ->check(CLI::Range(1, 35000));
  app.add_option("--slope", o.slope, "slope angle (degrees); overrides the batch file")
      ->check(finite)
      ->check(CLI::Range(0.0, 90.0));
  app.add_option("--slope-bearing", o.slope_bearing,
                 "upslope bearing (degrees); overrides the batch file")
      ->check(finite)
      ->check(CLI::Range(0.0, 360.0));
  app.add_option("--wind-bearing", o.wind_bearing,
                 "bearing of the rain-bringing wind (degrees); overrides the batch file")
      ->check(finite)
      ->check(CLI::Range(0.0, 360.0));
  app.add_option("--latitude", o.latitude,
                 "latitude (degrees, north positive); overrides the batch file")
      ->check(finite)
      ->check(CLI::Range(-90.0, 90.0));
  app.add_flag("--keep-files", o.keep_files, "keep every year's process-model files");
  app.add_flag("--capacity", o.capacity, "capacity (tipping-bucket) water flow");
  const std::map<std::string, BBCChoice> bbc_map = {{"free", BBCChoice::AlwaysFree},
                                                    {"zero", BBCChoice::AlwaysZero},
                                                    {"surplus", BBCChoice::FreeIfSurplus}};
  app.add_option("--bbc", o.bbc,
                 "bottom boundary of every year: free, zero, or surplus (free only with a "
                 "precipitation surplus); default: as in the soil & water file")
      ->transform(CLI::CheckedTransformer(bbc_map, CLI::ignore_case));
  const std::map<std::string, SaltLossRule> salt_map = {
      {"clay", SaltLossRule::ClayOnly},
      {"proportional", SaltLossRule::Proportional},
      {"silt-sand", SaltLossRule::SiltSand}};
  app.add_option("--salt-loss", o.salt_loss,
                 "texture response to calcite and gypsum change: clay, proportional, silt-sand")
      ->transform(CLI::CheckedTransformer(salt_map, CLI::ignore_case))
      ->default_str("silt-sand");
  app.add_flag("--no-clay-migration", o.no_clay_migration, "do not simulate clay migration");
  app.add_flag("--no-physical-weathering", o.no_physical_weathering,
               "do not simulate physical weathering");
  app.add_flag("--turning-plow", o.turning_plow, "turning plough in agricultural years");
  app.add_flag("--forced", o.forced, "read carbon rate modifiers from \"FORCED.txt\"");
  app.add_flag("--no-climate", o.no_climate, "do not use a climate series");
  app.add_flag("--no-bioturbation", o.no_bioturbation, "do not use a bioturbation series");
  app.add_flag("--no-fertilization", o.no_fertilization, "do not use a fertilization series");
  app.add_flag("--no-events", o.no_events, "do not use an event series");
  app.add_option("--d14c", o.d14c,
                 "radiocarbon series: header, then years before present and delta-14C (per mil) "
                 "per line");
  app.add_option("--co2", o.co2,
                 "atmospheric CO2 series: header, then years before present and the partial "
                 "pressure (bar) per line");
  app.add_option("--monthly-climate", o.monthly,
                 "monthly weather files TEMP PREC EVAP (header, then years before present and "
                 "twelve monthly values per line), used with a climate series")
      ->expected(3);
  app.add_option("--monitor", o.monitor, "name of the monitor file (default \"Kovalin.txt\")");
  app.add_option("--trace-from", o.trace_from, "trace the process model from this year on")
      ->check(CLI::Range(1, 35000));
  app.add_flag("--daily-tdd", o.daily_tdd, "daily time-depth files of the screen variables");
  app.add_option("--screen", o.screen,
                 "screen / daily variable by its name or its time-depth file name without "
                 "\".tdd\" (repeat, at most six)")
      ->allow_extra_args(false);
  app.add_option("--threads", o.threads,
                 "threads that equilibrate the soil chemistry (default: every core the run may "
                 "use); the results are the same for any number")
      ->check(CLI::Range(1, 1024));
  const std::map<std::string, SimdLevel> simd_map = {{"auto", SimdLevel::Auto},
                                                     {"portable", SimdLevel::Portable},
                                                     {"sse2", SimdLevel::Sse2},
                                                     {"avx2", SimdLevel::Avx2},
                                                     {"avx512", SimdLevel::Avx512}};
  app.add_option("--simd", o.simd,
                 "instruction set of the chemistry: auto (default: KOVALIN_SIMD or the best the "
                 "processor has), portable, sse2, avx2, avx512; the results are the same for each")
      ->transform(CLI::CheckedTransformer(simd_map, CLI::ignore_case));
  app.add_flag("--phase-times", o.phase_times,
               "print the time spent in each process of the daily model at the end");
  app.add_option("--netcdf", o.netcdf,
                 "write every time-depth variable of the run into this NetCDF file (name ending "
                 "in \".nc\"; relative to the current folder) when the run ends");
  app.add_option("--png", o.png,
                 "depth-time image of a time-depth variable (shown or blank-free name; repeat "
                 "for more) as a PNG file in FOLDER when the run ends, named like its "
                 "time-depth file")
      ->allow_extra_args(false);
  app.add_flag("--quiet", o.quiet, "no progress and no echo of messages");
  app.add_flag("--check", o.check,
               "only read and check the inputs; exit 0 when the run could start, 2 otherwise");

  app.add_flag("--soft-constant-keys", o.soft_constant_keys,
               "print the key of every soft constant (the text its line in "
               "\"SoftConstants.txt\" holds), one a line, and exit");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitUsage;
  }
  if (o.soft_constant_keys) {
    for (const auto& k : SOFT_CONSTANT_KEYS) std::cout << k.key << '\n';
    for (int m = 1; m <= NRMINERALS; ++m)
      for (int p = 1; p <= NRPARAMS; ++p) std::cout << mineral_key(m, p) << '\n';
    return kExitOk;
  }
  if (o.simd != SimdLevel::Auto && !simd_supported(o.simd)) {
    error(std::string("--simd ") + simd_name(o.simd) + ": this processor does not offer it");
    return kExitUsage;
  }
  if (o.screen.size() > 6) {
    error("--screen given " + std::to_string(o.screen.size()) + " times; at most six variables");
    return kExitUsage;
  }
  // The screen variables by their names as the run looks them up.
  for (std::string& v : o.screen) {
    const std::optional<int> k = find_output_variable(v);
    if (!k) {
      error("--screen \"" + v + "\" is not an output variable; the variables are the names of "
            "the time-depth files without \".tdd\", for example \"pH(-logmolperl)\"");
      return kExitUsage;
    }
    v = std::string(output_variables()[*k].name);
  }
  fs::path netcdf_file;
  if (!o.netcdf.empty()) {
    // Only a ".nc" name: the file must not take the place of an input.
    if (!o.netcdf.ends_with(".nc") || fs::path(o.netcdf).filename() == ".nc") {
      error("--netcdf \"" + o.netcdf + "\": the name of a NetCDF file ends in \".nc\"");
      return kExitUsage;
    }
    netcdf_file = fs::absolute(o.netcdf);
  }
  for (const std::string& v : o.png)
    if (!find_output_variable(v)) {
      error("--png \"" + v + "\": not the name of a time-depth variable");
      return kExitUsage;
    }
  const int named = !o.soil.empty() + !o.constants.empty() + !o.carbon.empty() +
                    !o.mineralogy.empty();
  if (named != 0 && named != 4) {
    error("give all four input files (--soil, --constants, --carbon, --mineralogy) or none");
    return kExitUsage;
  }

  std::error_code ec;
  const fs::path dir = fs::weakly_canonical(fs::absolute(o.folder, ec), ec);
  if (ec || !fs::is_directory(dir, ec)) {
    error("scenario folder not found: " + o.folder);
    return kExitUsage;
  }

  Terminal term(o.quiet);
  ShellState st(dir);
  // Messages written to "Messages.txt" are echoed. A check writes nothing
  // into the folder: its messages go to the terminal only.
  if (o.check) st.log.set_file_output(false);
  st.log.on_message = [&term, check = o.check](const std::string& text) {
    if (check)
      std::cout << "message: " << printable(text) << "\n";
    else if (!term.quiet())
      term.note("Messages.txt: " + printable(text));
  };

  // One run per folder, for the whole life of this process. Taking the lock
  // also finds a folder that cannot be written before anything is read.
  FolderLock lock;
  if (!o.check) {
    std::string why;
    if (!lock.acquire(dir, why)) {
      error(why);
      return kExitUsage;
    }
  }

  RunSettings settings;
  bool inputs_ok = true;
  std::vector<fs::path> inputs;  // the four initial files
  try {
    start_up(st, /*keep_messages=*/o.check);
    if (named == 4) {
      if (!o.years) {
        error("--years is needed when the input files are given as options");
        return kExitUsage;
      }
      struct Link {
        const char* what;
        const std::string& name;
        ReadOutcome (*open)(ShellState&, const fs::path&);
      };
      const Link links[] = {{"soil & water file", o.soil, open_soil_water_file},
                            {"equilibrium-constants file", o.constants, open_equil_constants_file},
                            {"carbon-turnover file", o.carbon, open_carbon_file},
                            {"mineralogy file", o.mineralogy, open_mineralogy_file}};
      for (const Link& l : links) {
        const fs::path p = dir / l.name;
        inputs.push_back(p);
        if (!fs::exists(p, ec)) {
          error(std::string(l.what) + " not found: " + p.string());
          return kExitUsage;
        }
        if (!fs::is_regular_file(p, ec)) {
          error(std::string(l.what) + " is not a regular file (a folder, pipe or device cannot "
                "be read): " + p.string());
          return kExitUsage;
        }
        const ReadOutcome r = l.open(st, fs::absolute(p));
        report_read(l.what, r, l.name, o.check);
        inputs_ok = inputs_ok && r.ok;
      }
    } else {
      if (!fs::exists(dir / "KovalinBatch.txt", ec)) {
        error("no \"KovalinBatch.txt\" in " + dir.string() +
              " and no input files given (--soil, --constants, --carbon, --mineralogy)");
        return kExitUsage;
      }
      const BatchStart b = BATCHMODE(st, settings);
      for (const std::string* n : {&b.batch.soil_water, &b.batch.equil_constants, &b.batch.carbon,
                                   &b.batch.mineralogy})
        inputs.push_back(dir / *n);
      report_read("soil & water file", b.soil_water, b.batch.soil_water, o.check);
      report_read("equilibrium-constants file", b.equil_constants, b.batch.equil_constants,
                  o.check);
      report_read("carbon-turnover file", b.carbon, b.batch.carbon, o.check);
      report_read("mineralogy file", b.mineralogy, b.batch.mineralogy, o.check);
      inputs_ok = b.soil_water.ok && b.equil_constants.ok && b.carbon.ok && b.mineralogy.ok;
      if (o.check) std::cout << "KovalinBatch.txt: read, " << b.batch.years << " years\n";
    }
  } catch (const RunError& e) {
    error(e.what());
    return kExitUsage;
  } catch (const std::exception& e) {
    // A file-system failure outside the readers' own checks.
    error(e.what());
    return kExitUsage;
  }

  // A saved state in the folder is where the run starts: it is read like an
  // input, so a broken one is an input error before anything runs.
  bool saved_state_ok = true;
  if (fs::exists(dir / "continue.rec", ec)) {
    try {
      read_saved_state(dir);
    } catch (const RunError& e) {
      error(e.what());
      saved_state_ok = false;
    }
  }

  // Options over the batch values. Site values given as options are kept
  // exactly in the initial record, as the batch file's are.
  if (o.years) settings.years = *o.years;
  const struct {
    const std::optional<double>& value;
    double DATAREC::*field;
    int RunSettings::*shown;
  } site[] = {{o.slope, &DATAREC::SLOPE, &RunSettings::slope_angle},
              {o.slope_bearing, &DATAREC::UPSLOPEBEARING, &RunSettings::slope_bearing},
              {o.wind_bearing, &DATAREC::DOWNWINDBEARING, &RunSettings::wind_bearing},
              {o.latitude, &DATAREC::LATITUDE, &RunSettings::latitude}};
  for (const auto& v : site) {
    if (!v.value) continue;
    (*st.DATAINIT).*v.field = *v.value;
    (*st.DATAYEARIN).*v.field = *v.value;
    settings.*v.shown = static_cast<int>(round_even(*v.value));
  }
  // The driver then keeps the site values of the initial record.
  if (o.slope || o.slope_bearing || o.wind_bearing || o.latitude) settings.batch_mode = true;
  settings.keep_files = o.keep_files;
  settings.capacity = o.capacity;
  if (o.bbc) settings.bbc = *o.bbc;
  settings.salt_loss = o.salt_loss;
  settings.clay_migration = !o.no_clay_migration;
  settings.phys_weathering = !o.no_physical_weathering;
  settings.turning_plow = o.turning_plow;
  settings.forced = o.forced;
  settings.climate = !o.no_climate;
  settings.bioturbation = !o.no_bioturbation;
  settings.fertilization = !o.no_fertilization;
  settings.events = !o.no_events;
  if (!o.monthly.empty()) {
    settings.special_climate = true;
    settings.monthly_temperature = o.monthly[0];
    settings.monthly_precipitation = o.monthly[1];
    settings.monthly_evaporation = o.monthly[2];
  }
  if (o.monitor) settings.monitor_name = *o.monitor;
  if (o.trace_from) {
    settings.trace = 1;
    settings.trace_start = *o.trace_from;
  }
  settings.daily_tdd = o.daily_tdd;
  settings.threads = o.threads;
  settings.simd = o.simd;
  if (!o.screen.empty()) settings.screen_variables = o.screen;

  std::string why;
  bool forced_ok = true;
  if (settings.forced && !check_forced(dir, why)) {
    error("--forced: " + why);
    forced_ok = false;
  }
  if (const std::string p = monitor_name_problem(settings.monitor_name, dir, inputs); !p.empty()) {
    error("--monitor \"" + settings.monitor_name + "\": " + p);
    return kExitUsage;
  }
  // An input named like a file the run writes would be overwritten or
  // deleted by the run.
  bool names_ok = true;
  for (const fs::path& in : inputs)
    if (const std::string p = input_name_problem(in, dir); !p.empty()) {
      error(p);
      names_ok = false;
    }
  if (!names_ok) return kExitUsage;
  if (o.check && folder_locked(dir)) {
    error("another run is using the folder " + dir.string());
    inputs_ok = false;
  }

  // The series are checked (and the atmospheric series imported) only when
  // the inputs were read: the events need the compartments of the profile.
  std::vector<std::string> series_listing;
  const bool series_ok =
      inputs_ok && run_enabled(st) && prepare_series(dir, o, settings, st, series_listing, !o.check);
  const bool can_run = inputs_ok && run_enabled(st) && forced_ok && series_ok && saved_state_ok;
  if (o.check) {
    std::cout << "Working folder: " << printable(dir.string()) << "\n";
    std::cout << st.RESULTTXT << "\n";
    if (st.WARNINGSISSUED) std::cout << "Warnings on the inputs: see the messages above\n";
    if (fs::exists(dir / "continue.rec", ec))
      std::cout << "continue.rec: present; the run continues from the saved state\n";
    if (fs::exists(dir / "dump.txt", ec)) std::cout << "dump.txt: present (an earlier run failed)\n";
    if (settings.forced && forced_ok) std::cout << "FORCED.txt: four rate modifiers\n";
    for (const std::string& line : series_listing) std::cout << line << "\n";
    std::cout << "Years: " << settings.years << "\n";
    const DATAREC& init = *st.DATAINIT;
    if (settings.batch_mode)
      std::cout << "Site: slope " << init.SLOPE << ", upslope bearing " << init.UPSLOPEBEARING
                << ", wind bearing " << init.DOWNWINDBEARING << ", latitude " << init.LATITUDE
                << "\n";
    else
      std::cout << "Site: slope " << settings.slope_angle << ", upslope bearing "
                << settings.slope_bearing << ", wind bearing " << settings.wind_bearing
                << ", latitude " << settings.latitude << "\n";
    std::cout << (can_run ? "The run could start.\n" : "The run could not start.\n");
    return can_run ? kExitOk : kExitUsage;
  }
  if (!can_run) {
    error(!saved_state_ok ? "the saved state is broken; the run cannot start"
          : series_ok || !inputs_ok ? "the inputs were not all read; the run cannot start"
                                    : "a series file is malformed; the run cannot start");
    return kExitUsage;
  }

  // SIGTERM, SIGINT and SIGUSR1 stop the run after the current year; a
  // second one ends it within the day being simulated. Either way the run
  // leaves the continuation set of its last complete year.
  struct sigaction sa {};
  g_stderr_tty = ::isatty(STDERR_FILENO) == 1;
  sa.sa_handler = on_stop_signal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGUSR1}) sigaction(sig, &sa, nullptr);
  settings.run_record = resolved_command(dir, inputs, settings, o, *st.DATAINIT);
  TerminalHost host(settings, term);
  PhaseTimes times;
  if (o.phase_times) st.pm->link.times = &times;
  RunOutcome out;
  try {
    out = BTTNRUNCLICK(st, host);
  } catch (const std::exception& e) {
    // The run's own handler reports every failure; this is the last net.
    term.stop();
    error(std::string("run failed: ") + e.what());
    return kExitRunFailed;
  }
  term.stop();
  st.pm->link.times = nullptr;
  if (o.phase_times) {
    double total = 0;
    for (double s : times.seconds) total += s;
    std::printf("phase times (wall-clock seconds, share of the daily model):\n");
    for (int p = 0; p < PhaseTimes::kCount; ++p)
      std::printf("  %-28s %9.3f  %5.1f %%\n", PhaseTimes::kNames[p], times.seconds[p],
                  total > 0 ? 100.0 * times.seconds[p] / total : 0.0);
    std::printf("  %-28s %9.3f\n", "total", total);
    std::fflush(stdout);
  }
  // The NetCDF file and the images of the years the run finished, also of a
  // stopped or failed run.
  bool outputs_ok = true;
  if (!netcdf_file.empty()) {
    try {
      write_run_netcdf({{dir, -1}}, netcdf_file);
    } catch (const std::exception& e) {
      error(std::string("the NetCDF file was not written: ") + e.what());
      outputs_ok = false;
    }
  }
  if (!o.png.empty() && !write_png_files(dir, o.png)) outputs_ok = false;
  if (out.ok && !outputs_ok) return kExitRunFailed;
  if (out.ok) {
    if (!o.quiet)
      std::cout << "Run of " << settings.years << " years finished in " << dir.string() << "\n";
    return kExitOk;
  }
  if (out.aborted) {
    error("run stopped after year " + std::to_string(out.years_done) + " of " +
          std::to_string(settings.years) + ": " + out.message);
  } else {
    std::string text = "run failed in " + st.CURRENTYEAR;
    if (!out.message.empty()) text += ": " + out.message;
    if (!out.detail.empty()) text += " (" + out.detail + ")";
    error(text);
    if (!out.crash_report.empty()) error("\"dump.txt\" holds the state at the failure");
  }
  if (out.continuation_written) {
    const int left = settings.years - out.years_done;
    error("to continue: kovalin-run --years " + std::to_string(left > 0 ? left : 1) + " '" +
          (fs::absolute(dir) / "continuation").lexically_normal().string() + "'");
  }
  return kExitRunFailed;
}
