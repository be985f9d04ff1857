// The annual cycle: year file names, failure messages, the vegetation of
// the year, and runs through a test host (abort between years, a run
// without the process model, the trace order of a year).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/textio.h"
#include "shell/run/annual_cycle.h"
#include "shell/run/batch_file.h"
#include "shell/between_years/vegetation_of_year.h"
#include "support/test_support.h"
#include "shell/run/driver_fixture.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::slurp;

TEST(YearFileName, SixDigitsWithLeadingZeros) {
  const struct {
    const char* prefix;
    int year;
    const char* name;
  } cases[] = {{"LC", 1, "LC000001"},     {"RC", 1, "RC000001"},   {"WE", 1, "WE000001"},
               {"LC", 15000, "LC015000"}, {"WE", 35000, "WE035000"}, {"RC", 999999, "RC999999"}};
  for (const auto& c : cases) EXPECT_EQ(year_file_name(c.prefix, c.year), c.name);
}

TEST(FaultMessage, EachKindHasItsText) {
  const std::string y = "Simulation year 7";
  const struct {
    FaultKind kind;
    bool aborting;
    const char* text;
  } cases[] = {
      {FaultKind::InvalidMemory, false, "Year Simulation year 7; Fatal error: Invalid memory access error!"},
      {FaultKind::Conversion, false, "Year Simulation year 7; Fatal error: String or object conversion error!"},
      {FaultKind::IntDivZero, false, "Year Simulation year 7; Fatal error: Integer divide-by-zero error!"},
      {FaultKind::Unrecognized, false, "Year Simulation year 7; Fatal error: Unrecognized exception code!"},
      {FaultKind::InOut, true, "Year Simulation year 7: Program aborted by user!"},
      {FaultKind::InOut, false, "Year Simulation year 7: EInOutError!"},
      {FaultKind::IntOverflow, false, "Simulation year 7Fatal error: Integer value too large!"},
      {FaultKind::FloatDivZero, false, "Year Simulation year 7; Fatal error: Floating-point divide-by-zero error!"},
      {FaultKind::Other, false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fault_message(c.kind, c.aborting, y), c.text);
}

TEST(CropOfVegetation, FollowsTheVegetationTable) {
  DATAREC init;
  init.PDAY[1] = 41599;
  init.ESTART[1] = 50199;
  init.RDFDAY[1] = 70199;
  init.ESTOP[1] = 83199;
  init.DAYHAR[1] = 91599;
  const struct {
    const char* veg;
    int growth, cut, pday, estart, rdfday, estop, dayhar;
  } cases[] = {
      {"agriculture", 2, 2, 41599, 50199, 70199, 83199, 91599},
      {"grassscrub", 1, 1, 10199, 30199, 40199, 50199, 123199},
      {"deciduouswood", 1, 1, 10199, 30199, 40199, 50199, 123199},
      {"coniferouswood", 1, 1, 10199, 30199, 40199, 50199, 123199},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.veg);
    DATAREC in;
    in.ROTHC.VEGETATIE = c.veg;
    in.RDEP[1] = 900;
    in.AK1[1] = 0.7;
    in.PANFAC[1] = 0.8;
    in.RTYPE[1] = 3;
    set_crop_of_vegetation(in, init);
    EXPECT_EQ(in.IGROWTH[1], c.growth);
    EXPECT_EQ(in.ICUT[1], c.cut);
    EXPECT_EQ(in.RTYPE[1], 1);
    EXPECT_EQ(in.PDAY[1], c.pday);
    EXPECT_EQ(in.ESTART[1], c.estart);
    EXPECT_EQ(in.RDFDAY[1], c.rdfday);
    EXPECT_EQ(in.ESTOP[1], c.estop);
    EXPECT_EQ(in.DAYHAR[1], c.dayhar);
    EXPECT_EQ(in.RDEP[1], 1.0);
    EXPECT_EQ(in.AK1[1], 1.0);
    EXPECT_EQ(in.PANFAC[1], 1.0);
  }
  // An unknown vegetation leaves the crop alone.
  DATAREC in;
  in.ROTHC.VEGETATIE = "Grassscrub";
  in.IGROWTH[1] = 2;
  in.RDEP[1] = 900;
  set_crop_of_vegetation(in, init);
  EXPECT_EQ(in.IGROWTH[1], 2);
  EXPECT_EQ(in.RDEP[1], 900);
}

TEST(DefaultVegetation, DeciduousWoodWithItsMessage) {
  ScratchDir d("veg");
  ShellState st(d.path());
  st.CURRENTYEAR = "Simulation year 1";
  st.DEFAULTP = 800;
  st.DEFAULTPE = 600;
  st.DATAYEARIN->ROTHC.VEGETATIE = "grassscrub";
  st.DATAYEARIN->ROTHC.PLANTRESSUM = 3;
  st.DATAYEARIN->ROTHC.MANURESUM = 1;
  st.DATAYEARIN->IRRIGA[1] = 12.5;
  set_default_vegetation(st);
  EXPECT_EQ(slurp(d / "Messages.txt"),
            "Year Simulation year 1; Not fatal: No climate file: Setting vegetation type to "
            "deciduouswood with annual litter input of 18 ton C/ha,yr\n");
  EXPECT_EQ(st.log.CRASHTEXT(), split_lines(slurp(d / "Messages.txt")).front());
  EXPECT_EQ(st.DATAYEARIN->ROTHC.VEGETATIE, "deciduouswood");
  EXPECT_EQ(st.DATAYEARIN->ROTHC.PLANTRESSUM, 18);
  EXPECT_EQ(st.DATAYEARIN->ROTHC.MANURESUM, 0);
  // Interception of deciduous wood (default 0.08) on the unchanged annual
  // totals; the weather itself is not touched.
  EXPECT_DOUBLE_EQ(st.driver.FRPINT, 0.08);
  EXPECT_DOUBLE_EQ(st.driver.CORP, 0.92);
  EXPECT_DOUBLE_EQ(st.driver.CORPE, 1.0);
  EXPECT_EQ(st.DATAYEARIN->IRRIGA[1], 12.5);
}

// ---- Runs on the example scenario -------------------------------------------

// A host that records what the driver tells it and can ask for an abort
// after a given year.
class RecordingHost : public RunHost {
 public:
  RunSettings set;
  int abort_after = -1;  // ask to stop once this year is done (0: before year 1)
  int done = 0;
  std::vector<std::string> traces, messages, captions, status;
  bool locked = false;
  const SoftConstants* soft = nullptr;  // watched during the run when set
  double dtdt_in_run = -1;              // its PW_DTDTPMAX once the inputs are locked

  RunSettings settings() const override { return set; }
  void lock_inputs(bool l) override {
    locked = l;
    if (l && soft) dtdt_in_run = soft->PW_DTDTPMAX;
  }
  void years_progress(int y) override { done = y; }
  bool abort_requested() override { return abort_after >= 0 && done >= abort_after; }
  void message(const std::string& t) override { messages.push_back(t); }
  void trace(const std::string& t) override { traces.push_back(t); }
  void caption(const std::string& t) override { captions.push_back(t); }
  void screen_status(const std::string& t) override { status.push_back(t); }
};

class ExampleRun : public test::ShortExampleRun<RecordingHost> {
 protected:
  ExampleRun() : ShortExampleRun("cycle") {}
  bool exists(const std::string& name) const { return fs::exists(dir / name); }
  std::vector<std::string> lines(const std::string& name) const {
    return split_lines(slurp(dir / name));
  }
};

TEST_F(ExampleRun, AbortBeforeTheFirstYearSavesTheStartState) {
  host.set.years = 3;
  host.abort_after = 0;
  const RunOutcome out = BTTNRUNCLICK(*st, host);
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(out.aborted);
  EXPECT_EQ(out.kind, FaultKind::InOut);
  EXPECT_EQ(out.years_done, 0);
  EXPECT_EQ(out.message, "Year When reading initial inputs: Program aborted by user!");
  for (const char* f : {"LC2BCont.", "RC2BCont.", "WE2BCont."}) EXPECT_TRUE(exists(f)) << f;
  EXPECT_FALSE(exists("LC000001"));
  const auto mon = lines("Kovalin.txt");
  const std::vector<std::string> abort_lines = {
      "", "Program aborted by user", "", "The following files were saved:",
      " <LC2BCont.> as new soil & water input file;", " <RC2BCont.> as C-turnover status file;",
      " <WE2BCont.> as weathering status file.", "", out.message};
  ASSERT_GE(mon.size(), abort_lines.size());
  auto at = std::search(mon.begin(), mon.end(), abort_lines.begin(), abort_lines.end());
  EXPECT_NE(at, mon.end()) << slurp(dir / "Kovalin.txt");
  const auto msgs = lines("Messages.txt");
  EXPECT_NE(std::find(msgs.begin(), msgs.end(), out.message), msgs.end());
  EXPECT_EQ(host.traces.back(), "Leaving bttnRunClick with errors");
  EXPECT_FALSE(host.locked);
}

// Settings that act at the start of a run, seen on the records after a run
// without the process model.
TEST_F(ExampleRun, StartOfRunSettings) {
  test::write_text(dir / "FORCED.txt", "0.5\n1.5\n2\n1.25\n");
  test::write_text(dir / "Climate.txt", "header\n");
  test::write_text(dir / "climateINT.txt", "1 800.00 550.00 0.0 18.0 3.0 0.0 grassscrub x\n");
  host.set.years = 1;
  host.set.dos = true;
  host.set.capacity = true;
  host.set.forced = true;
  host.set.climate = false;
  host.set.batch_mode = false;
  host.set.slope_angle = 45;
  host.set.latitude = -12;
  const double dtdt = st->soft.PW_DTDTPMAX;
  host.soft = &st->soft;
  BTTNRUNCLICK(*st, host);
  for (const DATAREC* d : {st->DATAINIT.get(), st->DATAYEARIN.get()}) {
    EXPECT_EQ(d->IFLOW, 2);
    EXPECT_EQ(d->ITERCH, 1);
    EXPECT_EQ(d->SLOPE, 45);
    EXPECT_EQ(d->LATITUDE, -12);
    // Runoff slope in percent: tan 45 degrees = 1.
    EXPECT_NEAR(d->ROSLOPE, 100.0, 1e-9);
    EXPECT_EQ(d->ROCN2, 75);
  }
  EXPECT_EQ(st->DATAYEARIN->MODRET[1], 5);
  EXPECT_EQ(st->DATAYEARIN->MODRET[st->DATAYEARIN->NOLAYERS], 5);
  EXPECT_TRUE(st->pm->link.FORCED);
  EXPECT_EQ(st->pm->link.MINERALFACTORDPM, 0.5);
  EXPECT_EQ(st->pm->link.MINERALFACTORRPM, 1.5);
  EXPECT_EQ(st->pm->link.MINERALFACTORBIO, 2);
  EXPECT_EQ(st->pm->link.MINERALFACTORHUM, 1.25);
  // Per hour in the soft constants, per day during the run.
  EXPECT_DOUBLE_EQ(host.dtdt_in_run, 24 * dtdt);
  EXPECT_DOUBLE_EQ(st->soft.PW_DTDTPMAX, dtdt);
  // A switched-off series loses its year file; the user's own file stays.
  EXPECT_FALSE(exists("climateINT.txt"));
  EXPECT_TRUE(exists("Climate.txt"));
}

// The per-hour gradient is converted for each run, not once more per run.
TEST_F(ExampleRun, EveryRunConvertsTheFragmentationGradientOnce) {
  host.set.years = 1;
  host.abort_after = 0;
  host.soft = &st->soft;
  const double dtdt = st->soft.PW_DTDTPMAX;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    host.dtdt_in_run = -1;
    BTTNRUNCLICK(*st, host);
    EXPECT_DOUBLE_EQ(host.dtdt_in_run, 24 * dtdt);
    EXPECT_DOUBLE_EQ(st->soft.PW_DTDTPMAX, dtdt);
  }
}

TEST_F(ExampleRun, MissingForcedFileFailsTheRunAsAnInputError) {
  host.set.years = 1;
  host.set.forced = true;
  const RunOutcome out = BTTNRUNCLICK(*st, host);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.kind, FaultKind::InOut);
  EXPECT_EQ(out.message, "Year When reading initial inputs: EInOutError!");
  EXPECT_NE(out.detail.find("FORCED.txt"), std::string::npos) << out.detail;
  EXPECT_EQ(out.years_done, 0);
}

// Without the process model (the external-program hook does nothing) the
// year's results are missing: the run ends through the input/output
// failure path after the year's input files were written.
TEST_F(ExampleRun, WithoutTheProcessModelTheMissingResultsFailTheYear) {
  host.set.years = 2;
  host.set.dos = true;
  const RunOutcome out = BTTNRUNCLICK(*st, host);
  EXPECT_FALSE(out.ok);
  EXPECT_FALSE(out.aborted);
  EXPECT_EQ(out.kind, FaultKind::InOut);
  EXPECT_EQ(out.message, "Year Simulation year 1: EInOutError!");
  EXPECT_NE(out.detail.find("RC000001.out"), std::string::npos) << out.detail;
  for (const char* f : {"LC000001", "RC000001", "WE000001"}) EXPECT_TRUE(exists(f)) << f;
  EXPECT_FALSE(exists("LC000002"));
  const auto mon = lines("Kovalin.txt");
  auto at = std::find(mon.begin(), mon.end(), out.message);
  ASSERT_NE(at, mon.end());
  EXPECT_EQ(*(at - 1), "");
  ASSERT_FALSE(host.captions.empty());
  EXPECT_EQ(host.captions.front(), "KovalinDEVELOP2.25.1 running inputfile " +
                                       dir.path().string() + "/LC000001");
  // The last step reached before the failure.
  const std::vector<std::string> expected = {
      "Entering bttnRunClick", "bttnRunClick: starting annual cycle loop",
      "bttnRunClick: input files for C, Weathering and soil props created for current year",
      "bttnRunClick: about to enter Process Unit for current year",
      "bttnRunClick: just ended Process Units for current year",
      "Leaving bttnRunClick with errors"};
  std::vector<std::string> run_traces;
  for (const auto& t : host.traces)
    if (t.find("ttnRunClick") != std::string::npos) run_traces.push_back(t);
  EXPECT_EQ(run_traces, expected);
  // Year 1 without a climate series: the default vegetation and its message.
  EXPECT_EQ(host.messages.front(),
            "Year Simulation year 1; Not fatal: No climate file: Setting vegetation type to "
            "deciduouswood with annual litter input of 18 ton C/ha,yr");
  ASSERT_FALSE(host.status.empty());
  EXPECT_TRUE(std::regex_match(
      host.status.front(),
      std::regex(R"( Screen TDD \(blue=air\)\. Year=1\| P=-?\d+ mm \| PE=-?\d+ mm \| JanT/JulT =[ -]*\d+\.\d/[ -]*\d+\.\d °C \| Veg=deciduouswood  .*)")))
      << host.status.front();
}

TEST_F(ExampleRun, AbortAfterTheFirstYearKeepsItsEndStateAndDeletesItsFiles) {
  host.set.years = 3;
  host.abort_after = 1;
  // Year 1 of 3 is 3 years before present: its atmospheric values.
  st->driver.SERIESPCO2[3] = 0.00035;
  st->driver.D14C(3) = 1.02;
  const RunOutcome out = BTTNRUNCLICK(*st, host);
  ASSERT_TRUE(out.aborted) << out.detail;
  EXPECT_EQ(out.years_done, 1);
  // The abort comes at the start of year 2 (2 years before present, 1948),
  // after the process model ran year 1 with that year's values.
  EXPECT_EQ(st->driver.YEARBP, 2);
  EXPECT_EQ(st->driver.YEARAD, 1948);
  EXPECT_EQ(st->pm->link.PCO2ATM, 0.00035);
  EXPECT_EQ(st->pm->link.D14CVALUE, 1.02);
  EXPECT_EQ(st->pm->link.FILE0, "LC000001");
  EXPECT_EQ(st->pm->link.FILEWE, "WE000001");
  // A new run labels the soil carbon with the radiocarbon level of its
  // first year and starts with an empty litter twin pool.
  const ROTHCREC& c = st->DATAINIT->ROTHC;
  for (int i = 1; i <= st->DATAINIT->NOLAYERS; ++i) {
    EXPECT_DOUBLE_EQ(c.HUMXPOOL[i], 1.02 * c.HUMPOOL[i]);
    EXPECT_DOUBLE_EQ(c.DPMXPOOL[i], 1.02 * c.DPMPOOL[i]);
  }
  EXPECT_EQ(c.ECTODPMXPOOL, 0);
  EXPECT_EQ(out.message, "Year Simulation year 1: Program aborted by user!");
  for (const char* f : {"LC000001", "RC000001", "WE000001", "RC000001.out", "WE000001.out",
                        "LC000001.OUT", "LC000002"})
    EXPECT_FALSE(exists(f)) << f;
  for (const char* f : {"LC2BCont.", "RC2BCont.", "WE2BCont."}) EXPECT_TRUE(exists(f)) << f;
  // The year's trace texts in their order.
  const std::vector<std::string> year = {
      "bttnRunClick: input files for C, Weathering and soil props created for current year",
      "bttnRunClick: about to enter Process Unit for current year",
      "bttnRunClick: just ended Process Units for current year",
      "bttnRunClick: read C and Weathering outputfiles for current year",
      "bttnRunClick: just ended (natural) bioturbation routine for current year",
      "bttnRunClick: just calculated weathering indices for current year",
      "bttnRunClick: just wrote TDDs to file for current year"};
  std::vector<std::string> run_traces;
  for (const auto& t : host.traces)
    if (t.rfind("bttnRunClick: ", 0) == 0 && t != "bttnRunClick: starting annual cycle loop")
      run_traces.push_back(t);
  EXPECT_EQ(run_traces, year);
}

}  // namespace
}  // namespace kovalin

namespace kovalin {
namespace {

// A one-year run: the year is 1 year before present (1949), takes the first
// value of the CO2 series and hands on the settings every later year starts
// from (selectivity coefficients no longer recalculated, start potentials).
TEST_F(ExampleRun, OneYearRunIsTheYearBeforePresent) {
  host.set.years = 1;
  st->DATAINIT->NN1 = 1;
  st->DATAINIT->PRIOR = 1;
  st->driver.SERIESPCO2[1] = 0.000311;
  const RunOutcome out = BTTNRUNCLICK(*st, host);
  ASSERT_TRUE(out.ok) << out.detail;
  EXPECT_EQ(out.years_done, 1);
  EXPECT_EQ(st->driver.YEARBP, 1);
  EXPECT_EQ(st->driver.YEARAD, 1949);
  EXPECT_EQ(st->pm->link.PCO2ATM, 0.000311);
  EXPECT_EQ(st->DATAYEARIN->NN1, 0);
  EXPECT_EQ(st->DATAYEARIN->PRIOR, 2);
}

}  // namespace
}  // namespace kovalin
