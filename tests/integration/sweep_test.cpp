// kovalin-sweep on this machine: the checks of the variation table, a sweep
// run in parts (each part continuing the previous one) against single runs,
// and a row whose part was killed going on from its last complete part.
#include <gtest/gtest.h>

#include <sched.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "integration/netcdf_support.h"
#include "integration/sweep_support.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::slurp;
using test::sweep;
using test::write_text;

TEST(SweepTable, ErrorsNameFileLineColumnAndValueAndNothingIsPrepared) {
  ScratchDir base("sweepbase"), work("sweepwork");
  test::short_base(base.path());
  write_text(base / "Climate.txt", "header\n  100  9.5  800\n");
  const struct {
    const char* what;
    const char* table;
    const char* message;  // in the error after the table's name
  } cases[] = {
      {"id leading out of the folder", "id,years\n../x,2\n",
       "line 2, column 1 (id), value \"../x\": a row id is 1 to 64 letters"},
      {"id with shell text", "id,years\nr1,2\n\"$(touch x)\",2\n",
       "line 3, column 1 (id), value \"$(touch x)\": a row id"},
      {"id twice", "id,years\nr1,2\nr1,3\n", "line 3, column 1 (id), value \"r1\": the id is also that of line 2"},
      {"no years", "id\nr1\n", "line 1: no column \"years\" and no --years"},
      {"years zero", "id,years\nr1,0\n", "line 2, column 2 (years), value \"0\": the number of years"},
      {"years not whole", "id,years\nr1,2.5\n", "line 2, column 2 (years), value \"2.5\""},
      {"site value out of range", "id,years,site:latitude\nr1,2,95\n",
       "line 2, column 3 (site:latitude), value \"95\": outside -90..90"},
      {"unknown site value", "id,years,site:altitude\nr1,2,5\n",
       "line 1, column 3 (site:altitude), value \"site:altitude\": site values are"},
      {"not a number", "id,years,site:slope\nr1,2,nan\n",
       "line 2, column 3 (site:slope), value \"nan\": not a finite number"},
      {"shell text as a value", "id,years,soft:rate for humus pool\nr1,2,0.02; touch x\n",
       "line 2, column 3 (soft:rate for humus pool), value \"0.02; touch x\": not a finite number"},
      {"unknown soft constant", "id,years,soft:rate of nothing\nr1,2,1\n",
       "line 1, column 3 (soft:rate of nothing), value \"soft:rate of nothing\": not the key"},
      {"series file outside the base", "id,years,series:../Climate.txt:2:2\nr1,2,1\n",
       "column 3 (series:../Climate.txt:2:2), value \"series:../Climate.txt:2:2\": FILE is the bare name"},
      {"series file missing", "id,years,series:Events.txt:2:2\nr1,2,1\n",
       "no regular file Events.txt in the base folder"},
      {"series field missing", "id,years,series:Climate.txt:2:4\nr1,2,1\n",
       "Climate.txt has no field 4 on line 2"},
      {"series field not a number", "id,years,series:Climate.txt:1:1\nr1,2,1\n",
       "field 1 of line 1 of Climate.txt is not a number"},
      {"short row", "id,years,site:slope\nr1,2\n", "line 2: 2 values for 3 columns"},
      {"unknown column", "id,years,colour\nr1,2,1\n", "line 1, column 3 (colour), value \"colour\": unknown column"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path table = work / "t.csv";
    const fs::path out = work / "sweep";
    write_text(table, c.table);
    const test::RunResult r = sweep({"prepare", base.path().string(), table.string(), out.string()}, work.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find("kovalin-sweep: " + table.string() + ": "), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(work / "x"));
    EXPECT_FALSE(fs::exists(base / "x"));
  }
}

// The values of a row reach its scenario folder only: the series field and
// the soft constant are replaced there, the base stays as it was.
TEST(SweepTable, RowValuesChangeOnlyTheRowsScenario) {
  ScratchDir base("sweepbase"), work("sweepwork");
  test::short_base(base.path());
  write_text(base / "Climate.txt", "header\n  100  9.5  800\n   50  9.5  800\n");
  write_text(base / "SoftConstants.txt", "[C-cycle parameters]\n 0.02 rate for humus pool\n 10 rate for decomposable plant material pool\n");
  write_text(work / "t.csv",
             "id,years,series:Climate.txt:3:2,soft:rate for humus pool\nwarm,2,11.25,0.05\n");
  const test::RunResult r = sweep({"prepare", base.path().string(), (work / "t.csv").string(),
                                   (work / "sweep").string()},
                                  work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path s = work / "sweep" / "rows" / "warm" / "scenario";
  EXPECT_EQ(slurp(s / "Climate.txt"), "header\n  100  9.5  800\n   50  11.25  800\n");
  EXPECT_EQ(slurp(s / "SoftConstants.txt"),
            "0.05 rate for humus pool\n[C-cycle parameters]\n 10 rate for decomposable plant material pool\n");
  EXPECT_EQ(slurp(base / "Climate.txt"), "header\n  100  9.5  800\n   50  9.5  800\n");
  EXPECT_EQ(slurp(s / "LoessSoilWater.txt"), slurp(base / "LoessSoilWater.txt"));
}

// Two rows of four years, stopped by a signal to the sweep after their
// first year and run again: each row goes on in a second part from the
// continuation set of the first, and ends as a single run of four years.
// A part ended without its status (a killed task) is run again from the
// part before it.
TEST(SweepRun, StoppedRowsGoOnFromTheirContinuationAndEqualSingleRuns) {
  ScratchDir base("sweepbase"), work("sweepwork");
  test::short_base(base.path());
  write_text(work / "t.csv",
             "id,years,site:latitude,soft:rate for humus pool\n"
             "north,4,60,0.02\n"
             "south,4,35.5,0.05\n");
  const fs::path sw = work / "sweep";
  test::RunResult r = sweep({"prepare", base.path().string(), (work / "t.csv").string(), sw.string(),
                             "--run-arg=--no-physical-weathering"},
                            work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const pid_t pid = test::start_program({KOVALIN_SWEEP_EXE, "run", sw.string(), "--jobs", "2"}, work.path());
  ASSERT_GT(pid, 0);
  // SIGTERM once both rows have finished a year: they stop after the year
  // they are in.
  for (int i = 0; i < 2400 && !(fs::exists(sw / "rows/north/part1/LC000001.SUM") &&
                                fs::exists(sw / "rows/south/part1/LC000001.SUM"));
       ++i)
    usleep(50000);
  kill(pid, SIGTERM);
  r = test::wait_program(pid, work.path());
  EXPECT_EQ(r.status, 1) << r.err << r.out;
  for (const char* row : {"north", "south"}) {
    EXPECT_NE(r.out.find(std::string("row ") + row + ": part 1 stopped ("), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(sw / "rows" / row / "part1/continuation/continue.rec")) << row;
  }
  EXPECT_NE(r.out.find("north                started "), std::string::npos) << r.out;

  // Rows side by side share the processors: each run's chemistry gets its
  // part of them (the run record in the monitor file shows the threads).
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const std::string share = "--threads " + std::to_string(std::max(1, CPU_COUNT(&allowed) / 2));
  for (const char* row : {"north", "south"}) {
    const std::string monitor = slurp(sw / "rows" / row / "part1" / "Kovalin.txt");
    EXPECT_TRUE(monitor.find(share + "\n") != std::string::npos ||
                monitor.find(share + " ") != std::string::npos)
        << row;
  }

  r = sweep({"run", sw.string(), "--jobs", "2"}, work.path());
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  for (const char* row : {"north", "south"}) {
    EXPECT_NE(r.out.find(std::string("row ") + row + ": part 2 done ("), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(sw / "rows" / row / "part2/ContinueReport.txt")) << row;
  }

  // The second part of "north" lost its status: it runs again, "south" not.
  const fs::path south_log = sw / "rows" / "south" / "part2.log";
  write_text(south_log, "untouched");
  fs::remove(sw / "rows" / "north" / "part2.json");
  r = sweep({"status", sw.string()}, work.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("north                started "), std::string::npos) << r.out;
  r = sweep({"run", sw.string(), "--jobs", "1"}, work.path());
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("row north: part 2 done ("), 0u) << r.out;
  EXPECT_EQ(r.out.find("south"), std::string::npos) << r.out;
  EXPECT_EQ(slurp(south_log), "untouched");

  const struct {
    const char* id;
    const char* latitude;
    const char* soft;
  } rows[] = {{"north", "60", "0.02 rate for humus pool\n"}, {"south", "35.5", "0.05 rate for humus pool\n"}};
  std::vector<fs::path> single_dirs;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    const fs::path single = work / (std::string("single-") + row.id);
    test::single_run(base.path(), single, row.soft,
                     {"--years", "4", "--latitude", row.latitude, "--no-physical-weathering"},
                     work.path());
    test::expect_same_end_state(single, sw / "rows" / row.id / "part2");
    single_dirs.push_back(single);
  }
  // The gathered tables and the NetCDF file of the sweep hold the years of
  // both parts of every row, as the single runs wrote them.
  r = sweep({"gather", sw.string(), "Calcite (mass fraction)", "pH(-logmolperl).tdd", "--netcdf",
             (work / "sweep.nc").string()},
            work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (size_t i = 0; i < 2; ++i)
    for (const char* f : {"Calcite(massfraction)", "pH(-logmolperl)"})
      test::expect_gathered_equal(sw / "gathered" / (std::string(f) + ".csv"), rows[i].id,
                                  single_dirs[i] / (std::string(f) + ".tdd"));
  // The weathering index WI is relative to the state a run starts from; a
  // continued part starts from the state its stop left, so WI differs from
  // an uninterrupted run after the stop (as for any continued run).
  EXPECT_EQ(test::expect_netcdf_equals_time_depth_files(work / "sweep.nc", {{single_dirs[0]}, {single_dirs[1]}},
                                                        {"WI(-SorvikEtAl1991).tdd"}),
            87);
}

}  // namespace
}  // namespace kovalin
