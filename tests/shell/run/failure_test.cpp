// Failure handling of a run: an injected failure inside the process model
// and one in the driver's own steps leave the continuation set, the start
// files and a dump of 173 quantities per compartment; the trace rings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/textio.h"
#include "shell/run/annual_cycle.h"
#include "shell/run/batch_file.h"
#include "shell/run/crash_dump.h"
#include "shell/run/driver_fixture.h"
#include "shell/run/record_image.h"
#include "shell/run/trace_ring.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::slurp;

// Raises a failure on a chosen day of a chosen year (inside the process
// model) or, with day 0, when the year's status line is shown (a step of
// the driver before the process model runs).
class FailingHost : public RunHost {
 public:
  RunSettings set;
  int fail_year = 2, fail_day = 5;
  int done = 0;
  RunSettings settings() const override { return set; }
  void years_progress(int y) override { done = y; }
  void year_progress(int day) override {
    if (fail_day > 0 && done + 1 == fail_year && day == fail_day)
      throw NumericError(FaultKind::FloatDivZero, "division by zero");
  }
  void screen_status(const std::string&) override {
    if (fail_day == 0 && done + 1 == fail_year)
      throw NumericError(FaultKind::IntDivZero, "division by zero");
  }
};

class FailedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::copy_example_with_short_years(dir.path(), 10)) << "example missing";
    st = std::make_unique<ShellState>(dir.path());
    start_up(*st);
    BATCHMODE(*st, host.set);
    host.set.years = 4;
  }
  std::vector<std::string> lines(const std::string& name) const {
    return split_lines(slurp(dir / name));
  }
  bool has_line(const std::vector<std::string>& l, const std::string& text) const {
    return std::find(l.begin(), l.end(), text) != l.end();
  }
  ScratchDir dir{"failure"};
  std::unique_ptr<ShellState> st;
  FailingHost host;
};

TEST_F(FailedRun, FailureInsideTheModelInYearTwoLeavesDumpAndContinuationSet) {
  const RunOutcome out = BTTNRUNCLICK(*st, host);
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.kind, FaultKind::FloatDivZero);
  EXPECT_EQ(out.years_done, 1);
  EXPECT_EQ(out.message, "Year Simulation year 2; Fatal error: Floating-point divide-by-zero error!");
  EXPECT_TRUE(out.continuation_written);

  // The dump: a header and three blocks of 173 numbers per compartment.
  const int n = st->DATAINIT->NOLAYERS;
  ASSERT_GT(n, 0);
  const auto dump = lines("dump.txt");
  EXPECT_EQ(dump.size(), 1u + 3u * n * DUMP_QUANTITIES);
  EXPECT_EQ(dump[0].rfind(std::to_string(n) + " Year:2 Time (days):", 0), 0u) << dump[0];

  // The continuation set holds the start state of the failing year.
  for (const char* f : {"continue.rec", "continue3.rec", "KovalinBatch.txt",
                        "continueVanGenuchtenMeasured.txt", "continuePhysicalWeathering.txt",
                        "original LoessSoilWater.txt", "Amorphite.txt"})
    EXPECT_TRUE(fs::exists(dir / "continuation" / f)) << f;
  auto saved = std::make_unique<DATAREC>();
  read_record_file(dir / "continuation" / "continue2.rec", *saved);
  // (Writing "LC2BCont." afterwards touches the file-bound fields of the
  // record in memory; the soil state itself is compared.)
  const DATAREC& mem = *st->DATAYEARIN;
  EXPECT_EQ(saved->CLAY, mem.CLAY);
  EXPECT_EQ(saved->AW, mem.AW);
  EXPECT_EQ(saved->SEA, mem.SEA);
  EXPECT_EQ(saved->AXSE, mem.AXSE);
  EXPECT_EQ(saved->CALCITEA, mem.CALCITEA);
  EXPECT_TRUE(saved->ROTHC == mem.ROTHC);
  EXPECT_TRUE(saved->WE == mem.WE);
  EXPECT_EQ(saved->CHEMHUMPOOL, mem.CHEMHUMPOOL);
  for (const char* f : {"LC2BCont.", "RC2BCont.", "WE2BCont."})
    EXPECT_TRUE(fs::exists(dir / f)) << f;

  // The monitor file tells what was written, in order.
  const auto mon = lines("Kovalin.txt");
  const std::vector<std::string> expected = {
      "", out.message, "A set of continuation files were written to a folder with that name.",
      "The following files were saved:", " <LC2BCont.> as new soil & water input file;",
      " <RC2BCont.> as C-turnover status file;", " <WE2BCont.> as weathering status file.",
      "Crashed inside Kovalin soil processes unit. Last message (may be crash-related):" +
          out.message};
  EXPECT_NE(std::search(mon.begin(), mon.end(), expected.begin(), expected.end()), mon.end())
      << slurp(dir / "Kovalin.txt");
  EXPECT_EQ(mon.back(), " <dump.txt> contains a memory dump.");
  EXPECT_NE(out.crash_report.find("Last routine="), std::string::npos);

  // The dump reads back: block 2 is the start state of the failing year.
  const DATAREC start_of_year2 = *st->DATAYEARIN;
  ShellState viewer(dir.path());
  const std::string caption = READDUMP(viewer, dir / "dump.txt");
  EXPECT_EQ(caption.rfind("Contents of variables at time of crash:  Year:2 Time (days):", 0), 0u)
      << caption;
  EXPECT_EQ(viewer.DATAINIT->NOLAYERS, n);
  for (int i : {1, n})
    for (int q : {1, 16, 21, 34, 52, 64, 70, 73, 168, 173})
      EXPECT_EQ(dump_value(*viewer.DATAYEARIN, q, i), dump_value(start_of_year2, q, i))
          << "quantity " << q << " compartment " << i;
}

TEST_F(FailedRun, FailureInTheDriversStepsUsesTheShellTrace) {
  host.fail_day = 0;  // fails before the process model of year 2 runs
  host.set.trace = 1;
  host.set.trace_start = 1;
  const RunOutcome out = BTTNRUNCLICK(*st, host);
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.message, "Year Simulation year 2; Fatal error: Integer divide-by-zero error!");
  const auto dump = lines("dump.txt");
  const int n = st->DATAINIT->NOLAYERS;
  EXPECT_EQ(dump.size(), 1u + 3u * n * DUMP_QUANTITIES);
  EXPECT_EQ(dump[0], std::to_string(n) + " Year:2 ");  // no process-model time
  const auto mon = lines("Kovalin.txt");
  EXPECT_TRUE(has_line(mon, "Crashed inside Kovalin GUI. Last message (may be crash-related):" +
                                out.message + "Trace list below:"))
      << slurp(dir / "Kovalin.txt");
  // The shell's ring ends with the last step reached before the failure.
  EXPECT_TRUE(has_line(mon, "bttnRunClick: input files for C, Weathering and soil props "
                            "created for current year"));
  EXPECT_NE(out.crash_report.find("Crashed inside Kovalin GUI. "), std::string::npos);
}

TEST(TraceRing, KeepsTheLastThirtyOldestFirstAndWrapsAfter900) {
  TraceRing ring;
  for (int k = 1; k <= 3; ++k) ring.store("m" + std::to_string(k));
  auto list = ring_oldest_first(ring.LAST100, ring.COUNT10);
  ASSERT_EQ(list.size(), 30u);
  EXPECT_EQ(std::count(list.begin(), list.end(), ""), 27);
  EXPECT_EQ(list.back(), "m3");
  for (int k = 4; k <= 901; ++k) ring.store("m" + std::to_string(k));
  EXPECT_EQ(ring.COUNT10, 1);
  EXPECT_EQ(ring.LAST100[2], "m901");  // the message after the 900th goes to index 2
  list = ring_oldest_first(ring.LAST100, ring.COUNT10);
  ASSERT_EQ(list.size(), 30u);
  for (int k = 0; k < 30; ++k) EXPECT_EQ(list[k], "m" + std::to_string(872 + k));
}

TEST(DumpLabels, OneDistinctLabelPerQuantity) {
  const auto& l = dump_labels();
  std::set<std::string> distinct(l.begin() + 1, l.end());
  EXPECT_EQ(distinct.size(), 173u);
  EXPECT_EQ(l[73], "Ca in decomposable plant material (mmol)");
  EXPECT_EQ(l[79], "Mg in decomposable plant material  (mmol)");
  EXPECT_EQ(l[163], "DOCo in decomposable plant material  (mmol)");
  EXPECT_EQ(l[168], "DOCo in mineralised pool (should be 0 because added as fertiliser)  (mmol)");
}

// The carbonate and gypsum amounts are dumped as mass fractions of the
// compartment; a compartment without mass gives 0, not a division by zero.
TEST(DumpValues, CalciteAndGypsumAsMassFractions) {
  DATAREC d;
  d.DLZ = 20;
  d.RHO[1] = 1.5;
  d.CALCITEA[1] = 3;
  d.GYPA[1] = 0.6;
  d.CALCITEA[2] = 5;  // RHO[2] is 0
  EXPECT_DOUBLE_EQ(dump_value(d, 23, 1), 0.1);
  EXPECT_DOUBLE_EQ(dump_value(d, 24, 1), 0.02);
  EXPECT_EQ(dump_value(d, 23, 2), 0.0);
}

}  // namespace
}  // namespace kovalin
