// The headless runner as a program: usage errors, --check, and whole runs of
// the example scenario.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/textio.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/run/shell_state.h"
#include "shell/run/record_image.h"
#include "support/test_support.h"
#include "shell/run/driver_fixture.h"
#include "integration/run_program.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::slurp;
using test::write_text;

using Result = test::RunResult;

// Launches the runner as a child process and judges it by exit status, captured output and the
// files it leaves behind. Output logs go to one scratch folder and the scenario lives in another,
// so checks on the scenario folder are not disturbed by the capture. Usage and --check tests
// expect a refusal or a verdict without a run, while the later tests do whole short runs on a
// fresh copy of an example. The continuation test feeds the folder left by one run into the next,
// so its order of runs matters. The stop-signal tests start the program themselves in the
// background, because they need its process id while it is still running.
Result run(const std::vector<std::string>& args, const fs::path& scratch) {
  return test::run_program(args, scratch);
}

// The folder passed in most rows holds no batch file, so a row passes only when standard error
// mentions the offending option or name itself; a bare complaint about the folder is not enough.
// The year count 35001 lies one above the largest accepted value, 35000.
TEST(KovalinRun, UsageErrorsExitWithTwoAndSayWhatIsWrong) {
  ScratchDir logs("runlogs");
  ScratchDir empty("runempty");
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {"unknown bottom boundary", {"--bbc", "sometimes", empty.path().string()}, "--bbc"},
      {"unknown salt-loss rule", {"--salt-loss", "sand", empty.path().string()}, "--salt-loss"},
      {"years out of range", {"--years", "35001", empty.path().string()}, "--years"},
      {"unknown option", {"--fast", empty.path().string()}, "--fast"},
      {"latitude beyond the pole", {"--latitude", "91", empty.path().string()}, "--latitude"},
      {"seven screen variables",
       {"--screen", "a", "--screen", "b", "--screen", "c", "--screen", "d", "--screen", "e",
        "--screen", "f", "--screen", "g", empty.path().string()},
       "at most six"},
      {"three of four input files",
       {"--soil", "s", "--constants", "e", "--carbon", "c", empty.path().string()},
       "--mineralogy"},
      {"folder missing", {(empty.path() / "nothing here").string()}, "nothing here"},
      {"no batch file", {"--check", empty.path().string()}, "KovalinBatch.txt"},
      {"input file option names a missing file",
       {"--soil", "s", "--constants", "e", "--carbon", "c", "--mineralogy", "m", "--years", "2",
        empty.path().string()},
       "not found"},
  };
  for (const auto& c : cases) {
    // The trace adds the row's description to a failure message, since all rows share the same
    // expectations.
    SCOPED_TRACE(c.what);
    const Result r = run(c.args, logs.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(KovalinRun, HelpExitsWithZero) {
  ScratchDir logs("runlogs");
  // No folder is given, so help has to succeed on its own, and its text belongs on standard output
  // rather than standard error.
  const Result r = run({"--help"}, logs.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--keep-files"), std::string::npos);
}

TEST(KovalinRun, CheckNamesTheBadBatchLine) {
  ScratchDir logs("runlogs");
  ScratchDir d("runbatch");
  write_text(d / "KovalinBatch.txt", "s.txt\ne.txt\nc.txt\nm.txt\n3\n0\nnorth\n0\n0\n");
  for (const char* f : {"s.txt", "e.txt", "c.txt", "m.txt"}) write_text(d / f, "nonsense\n");
  const Result r = run({"--check", d.path().string()}, logs.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("KovalinBatch.txt:7:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("north"), std::string::npos) << r.err;
}

TEST(KovalinRun, CheckReportsUnreadableInputFiles) {
  ScratchDir logs("runlogs");
  ScratchDir d("runbatch");
  write_text(d / "KovalinBatch.txt", "s.txt\ne.txt\nc.txt\nm.txt\n3\n0\n0\n0\n0\n");
  for (const char* f : {"s.txt", "e.txt", "c.txt", "m.txt"}) write_text(d / f, "nonsense\n");
  const Result r = run({"--check", d.path().string()}, logs.path());
  EXPECT_EQ(r.status, 2);
  // The reason goes to standard error and the overall verdict to standard output, so both streams
  // are checked.
  EXPECT_NE(r.err.find("soil & water file s.txt"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("The run could not start."), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(d / "Kovalin.txt"));  // nothing ran
}

class ExampleProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp makes the framework skip the test body, so no test goes on with a
    // missing scenario. Both scratch folders are members and exist before SetUp copies into them;
    // each test gets its own fixture object and so an unmodified copy.
    ASSERT_TRUE(test::copy_example_with_short_years(dir.path(), 10)) << "example missing";
  }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }
  ScratchDir logs{"runlogs"};
  ScratchDir dir{"runexample"};
};

TEST_F(ExampleProgram, CheckAcceptsTheExample) {
  const Result r = run({"--check", dir.path().string()}, logs.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("The run could start."), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "Kovalin.txt"));  // nothing ran
}

// A site value given as an option replaces the batch file's, exactly.
TEST_F(ExampleProgram, SiteOptionOverridesTheBatchValue) {
  // The value begins with a minus sign and must still be taken as the argument of --latitude, not
  // as another option.
  const Result r = run({"--check", "--latitude", "-33.5", dir.path().string()}, logs.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // The comma before and the line end after pin the whole printed value: -33.50 or -33.5000001
  // would not match.
  EXPECT_NE(r.out.find(", latitude -33.5\n"), std::string::npos) << r.out;
}

TEST_F(ExampleProgram, ForcedWithoutItsFileIsAnInputError) {
  // Removing a file that is not there is no error for this call, so the test holds whether or not
  // the example brings the file along.
  fs::remove(dir / "FORCED.txt");
  const Result r = run({"--check", "--forced", dir.path().string()}, logs.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("FORCED.txt"), std::string::npos) << r.err;
}

// Two years: the year files go, the continuation start files and the
// closing lines of the monitor file remain.
TEST_F(ExampleProgram, RunEndsNormallyAndCleansUp) {
  // Files named like scratch files the run never writes are the user's.
  const char* const user_files[] = {"exec.bat", "title.", "tempClimate.txt"};
  for (const char* f : user_files) write_text(dir / f, "the user's\n");
  const Result r = run({"--years", "2", "--quiet", dir.path().string()}, logs.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f : {"LC2BCont.", "RC2BCont.", "WE2BCont.", "FinalVGNparam.txt"})
    EXPECT_TRUE(exists(f)) << f;
  for (const char* f : user_files) EXPECT_EQ(slurp(dir / f), "the user's\n") << f;
  EXPECT_FALSE(exists("tmpdmp.txt"));
  // Year files are a two-letter prefix and a six-digit year number. The case of the extension
  // differs, .OUT for LC but .out for RC and WE, which matters on a case-sensitive file system.
  for (const char* f : {"LC000001", "LC000001.OUT", "RC000001", "RC000001.out", "WE000001",
                        "WE000001.out", "LC000002"})
    EXPECT_FALSE(exists(f)) << f;
  const auto mon = split_lines(slurp(dir / "Kovalin.txt"));
  // This must be a fatal check: with fewer than nine lines, stepping back nine from the end would
  // leave the vector.
  ASSERT_GE(mon.size(), 9u);
  const std::vector<std::string> tail(mon.end() - 9, mon.end());
  const std::string sep(1, fs::path::preferred_separator);
  EXPECT_EQ(tail[0], "");
  EXPECT_EQ(tail[1], "Program terminated normally.");
  // The folder is expected just as it was passed on the command line, followed by the platform's
  // separator on both sides of the subfolder name. The fixed closing lines are compared letter for
  // letter, down to the blank that ends the line on the C-pools.
  EXPECT_EQ(tail[2], "This run can be continued from folder " + dir.path().string() + sep +
                         "continuation" + sep);
  EXPECT_EQ(tail[3], "This folder contains a complete dump of alle relevant variables.");
  EXPECT_EQ(tail[4], "The following files were also saved:");
  EXPECT_EQ(tail[5], " <LC2BCont.> = soil & water input file;");
  EXPECT_EQ(tail[6], " <RC2BCont.> contains status of C-pools ");
  EXPECT_EQ(tail[7], " <WE2BCont.> contains status of Cation pools in primary minerals.");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // duration between this prefix and the 15-character ending differs from run to run and is left
  // unchecked.
  EXPECT_EQ(tail[8].rfind("This run took ", 0), 0u);
  EXPECT_EQ(tail[8].substr(tail[8].size() - 15), " hours runtime.");
  // The folder the closing lines name holds a complete set.
  for (const char* f : {"continue.rec", "continue2.rec", "continue3.rec", "KovalinBatch.txt",
                        "continueVanGenuchtenMeasured.txt", "continuePhysicalWeathering.txt"})
    EXPECT_TRUE(exists(std::string("continuation/") + f)) << f;
  EXPECT_FALSE(exists("continuation.partial"));
  EXPECT_FALSE(exists("continuation.old"));
  // Without a terminal and not quiet, one line per year would be printed;
  // quiet prints nothing.
  EXPECT_EQ(r.out, "");
}

TEST_F(ExampleProgram, KeptFilesRemainForEveryYear) {
  const Result r =
      run({"--years", "2", "--keep-files", "--monitor", "m.txt", dir.path().string()},
          logs.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (int y = 1; y <= 2; ++y) {
    // Five zeros and one digit give the six-digit number, for example 000002 for year 2; this
    // holds for years 1 to 9.
    const std::string n = "00000" + std::to_string(y);
    for (const std::string& f : {"LC" + n, "LC" + n + ".OUT", "RC" + n, "RC" + n + ".out",
                                 "WE" + n, "WE" + n + ".out"})
      EXPECT_TRUE(exists(f)) << f;
  }
  EXPECT_TRUE(exists("m.txt"));
  // The --monitor option replaces the default monitor file rather than adding a second one.
  EXPECT_FALSE(exists("Kovalin.txt"));
  // Not on a terminal: one line per year.
  EXPECT_NE(r.out.find("year 1/2 done"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("year 2/2 done"), std::string::npos) << r.out;
}

// A malformed series line stops the runner before the run, naming the file,
// the line and the field.
TEST_F(ExampleProgram, MalformedSeriesStopsBeforeTheRun) {
  const struct {
    const char* file;
    const char* text;
    std::vector<std::string> options;
    const char* says;
  } cases[] = {
      {"Climate.txt", "h\n100 800 550 2 18 3 0 grassscrub x\n50 800 5x0 2 18 3 0 grassscrub\n", {},
       "Climate.txt:3: field 3 (annual potential evaporation EP (mm)): invalid number \"5x0\""},
      {"Events.txt", "h\n2 Plowing 8\n", {}, "Events.txt:2: field 1 (mixing fraction) is missing"},
      {"bioturbSET.txt", "1 0 100 50 10 10 0\n", {},
       "bioturbSET.txt:1: the depths must satisfy DTOP <= DMAX <= DBOT"},
      {"co2.txt", "h\n100 280\n", {"--co2", "co2.txt"},
       "co2.txt:2: CO2 partial pressure 280.000000 outside 0..1 bar"},
      {"t.txt", "h\n2 1 2 3 4 5 6 7 8 9 10 11\n", {"--monthly-climate", "t.txt", "t.txt", "t.txt"},
       "t.txt:2: field 13 (monthly precipitation (mm) Dec) is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // This replaces a series file of the same name if the example has one, so the runner meets the
    // malformed text under the name it looks for.
    write_text(dir / c.file, c.text);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--years", "2", dir.path().string()});
    // Without --check this asks for a real two-year run, so the absence of the monitor file shows
    // that the series are read before the run begins.
    const Result r = run(args, logs.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(exists("Kovalin.txt"));  // nothing ran
    // The malformed file has to go before the next row, or its error would still be there when
    // another file is under test.
    fs::remove(dir / c.file);
  }
}

class HoloceneProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The third argument selects the example scenario; this one brings its own climate,
    // bioturbation, fertilization and event series.
    ASSERT_TRUE(test::copy_example_with_short_years(dir.path(), 10, "loess-holocene"))
        << "example missing";
  }
  ScratchDir logs{"runlogs"};
  ScratchDir dir{"runholocene"};
};

TEST_F(HoloceneProgram, CheckListsTheSeriesWithTheirYears) {
  const Result r = run({"--check", "--co2", "AtmosphericCO2.txt", dir.path().string()}, logs.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // The two ways of counting are kept apart: years before present run downwards, as in 11700 to 0,
  // and simulated years run upwards, as in 1 to 11000. Texts that end in a line break also require
  // that nothing follows on that line.
  for (const char* line :
       {"Climate series: Climate.txt, used; 10 lines, 11700 to 0 years before present\n",
        "Bioturbation series: bioturbSET.txt, used; 3 lines, 1 to 11000 simulated years",
        "Fertilization series: fertilization.txt, used; 50 lines, 50 to 1 years before present\n",
        "Event series: Events.txt, used; 3 events, 301 to 11401 simulated years, at most 81 "
        "compartments",
        "Radiocarbon series: none",
        "Atmospheric CO2 series: AtmosphericCO2.txt, used; 5 lines, 11000 to 1 years before "
        "present\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  // Every series it lists is applied in the run.
  EXPECT_EQ(r.out.find("not applied"), std::string::npos) << r.out;
  // --check writes nothing.
  EXPECT_FALSE(fs::exists(dir / "CO2temp.txt"));
  // A series switched off by an option must still be listed as present, so that a user can tell it
  // from one whose file is absent.
  const Result off = run({"--check", "--no-climate", "--no-events", dir.path().string()}, logs.path());
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_NE(off.out.find("Climate series: Climate.txt present, switched off (--no-climate)"),
            std::string::npos) << off.out;
  EXPECT_NE(off.out.find("Event series: Events.txt present, switched off (--no-events)"),
            std::string::npos) << off.out;
}

TEST_F(HoloceneProgram, RunsWithItsSeries) {
  const Result r = run({"--years", "2", "--quiet", "--co2", "AtmosphericCO2.txt", dir.path().string()},
                       logs.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "CO2temp.txt"));
  EXPECT_TRUE(fs::exists(dir / "bioturbINT.txt"));
  const std::string messages = slurp(dir / "Messages.txt");
  EXPECT_EQ(messages.find("synchronisation"), std::string::npos) << messages;
  EXPECT_EQ(messages.find("No climate file"), std::string::npos) << messages;
}

// The example's own three events (a loess deposition of one compartment, a
// ploughing of eight compartments and an erosion of two), moved from
// simulated years 301, 11001 and 11401 to years 1, 2 and 3, are all applied:
// the profile ends with one compartment more and two fewer.
TEST_F(HoloceneProgram, AppliesItsEventsWhenTheyComeEarly) {
  const std::string events = slurp(dir / "Events.txt");
  std::string moved;
  int year = 0;
  // Rewrites the first field of each event line and keeps the rest from the first blank onwards,
  // so "301 ..." becomes "1 ...". The first line is a header and is copied as it is; empty lines
  // are copied without using up a year number.
  for (size_t at = 0; at < events.size();) {
    // A last line without a line break gives npos, which is cut back to the end of the text; the
    // next position then lies past the end and the loop stops.
    const size_t end = std::min(events.find('\n', at), events.size());
    std::string line = events.substr(at, end - at);
    if (at > 0 && !line.empty()) line = std::to_string(++year) + line.substr(line.find(' '));
    moved += line + "\n";
    at = end + 1;
  }
  // The expected compartment count below rests on exactly three events, so a changed example stops
  // the test here.
  ASSERT_EQ(year, 3) << events;
  write_text(dir / "Events.txt", moved);
  ShellState st(dir.path());
  // The starting number of compartments is read from the soil file in this process, before the
  // run, rather than written into the test as a constant.
  READDATA(st, "LoessSoilWater.txt");
  const int layers0 = st.DATAINIT->NOLAYERS;

  // Four years are run so that the event moved to year 3 falls inside the run.
  const Result r = run({"--years", "4", "--quiet", "--co2", "AtmosphericCO2.txt", dir.path().string()},
                       logs.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // FinalVGNparam.txt: a header line and a line per compartment.
  const std::string vgn = slurp(dir / "FinalVGNparam.txt");
  // The terms are the header, the starting compartments, one deposited and two eroded. A profile
  // starting with 40 compartments would therefore give 40 lines. Ploughing mixes soil without
  // changing the count.
  EXPECT_EQ(std::count(vgn.begin(), vgn.end(), '\n'), 1 + layers0 + 1 - 2) << vgn;
  const std::string messages = slurp(dir / "Messages.txt");
  // The line count cannot reveal a skipped ploughing, so the messages and the monitor file are
  // searched for signs of an event that was refused.
  EXPECT_EQ(messages.find("ignored"), std::string::npos) << messages;
  EXPECT_EQ(messages.find("cannot"), std::string::npos) << messages;
  const std::string monitor = slurp(dir / "Kovalin.txt");
  EXPECT_EQ(monitor.find("not applied"), std::string::npos) << monitor;
  EXPECT_EQ(monitor.find("Not simulated"), std::string::npos) << monitor;
}

}  // namespace
}  // namespace kovalin

namespace kovalin {
namespace {

// The files that hold the state a run ends with.
const char* const kFinalStateFiles[] = {
    "continuation/continue2.rec", "continuation/continue3.rec",
    "continuation/continueVanGenuchtenMeasured.txt",
    "continuation/continuePhysicalWeathering.txt", "LC2BCont.", "RC2BCont.", "WE2BCont.",
    "FinalVGNparam.txt"};

// Six years in one run end in the same state as three years continued for
// three more from the continuation folder.
TEST(Continuation, SixYearsEqualThreeYearsContinuedForThree) {
  ScratchDir logs{"runlogs"}, whole{"whole"}, first{"first"};
  ASSERT_TRUE(test::copy_example_with_short_years(whole.path(), 10));
  ASSERT_TRUE(test::copy_example_with_short_years(first.path(), 10));
  Result r = run({"--years", "6", "--quiet", whole.path().string()}, logs.path());
  ASSERT_EQ(r.status, 0) << r.err;
  r = run({"--years", "3", "--quiet", first.path().string()}, logs.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path cont = first / "continuation";
  // The continuation folder has to serve as a run folder by itself, so it must hold its own batch
  // file, copies of the original inputs and the mineral composition files as well as the saved
  // state.
  for (const char* f : {"KovalinBatch.txt", "original LoessSoilWater.txt",
                        "original EquilibriumConstants.txt", "original LoessCarbon.txt",
                        "original LoessMineralogy.txt", "Amorphite.txt", "Otherite.txt",
                        "continue.rec"})
    EXPECT_TRUE(fs::exists(cont / f)) << f;
  // The second leg runs inside the continuation folder of the first, which must have finished
  // before this call.
  r = run({"--years", "3", "--quiet", cont.string()}, logs.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(cont / "ContinueReport.txt"));
  // The same relative name is resolved against both run folders. For the continued run,
  // "continuation/continue2.rec" therefore means the continuation folder nested inside the first
  // run's continuation folder, not the file the second leg started from.
  for (const char* f : kFinalStateFiles) {
    if (std::string(f).ends_with(".rec")) {
      // The first explanatory line names the year's file, whose number
      // restarts at 1 in a continued run; everything else is the state.
      auto a = std::make_unique<DATAREC>(), b = std::make_unique<DATAREC>();
      read_record_file(whole / f, *a);
      read_record_file(cont / f, *b);
      // The differing names are checked first: year 6 of the single run against year 3 of the
      // continued one. Only then is the line copied across, so that the comparison of the whole
      // records is not upset by it.
      EXPECT_EQ(a->TBLOCK[1].substr(0, 8), "LC000006");
      EXPECT_EQ(b->TBLOCK[1].substr(0, 8), "LC000003");
      b->TBLOCK[1] = a->TBLOCK[1];
      EXPECT_TRUE(*a == *b) << f << " differs";
    } else {
      // Comparing inside EXPECT_TRUE keeps the full contents of both files out of the failure
      // message.
      EXPECT_TRUE(slurp(whole / f) == slurp(cont / f)) << f << " differs";
    }
  }
}

}  // namespace
}  // namespace kovalin

namespace kovalin {
namespace {

// Starts kovalin-run in the background with its output in `logs`.
pid_t start_run(const std::vector<std::string>& args, const fs::path& logs) {
  // The parent returns at once with the process id and does not wait, so the caller has to collect
  // the child later through exit_status. The arguments need no quoting, because no shell is
  // involved.
  const pid_t pid = fork();
  if (pid == 0) {
    // Redirecting before execv works because the replaced program inherits the open standard
    // output and error.
    if (!std::freopen((logs / "stdout.log").c_str(), "w", stdout) ||
        !std::freopen((logs / "stderr.log").c_str(), "w", stderr))
      _exit(126);
    // The array borrows the strings of args, which stay alive in the child until execv replaces
    // it. The casts are needed because execv takes pointers to non-const characters.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(KOVALIN_RUN_EXE));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    execv(KOVALIN_RUN_EXE, argv.data());
    // Reached only if execv failed. _exit ends the child without running the exit handlers or
    // flushing the buffers it inherited from the test program, which would otherwise act a second
    // time.
    _exit(127);
  }
  return pid;
}

bool wait_for_file(const fs::path& p, int seconds) {
  // Looks twenty times a second, so 300 seconds allow up to 6000 looks. Success means that the
  // file exists, not that it has been written completely.
  for (int k = 0; k < seconds * 20; ++k) {
    if (fs::exists(p)) return true;
    usleep(50000);
  }
  return false;
}

int exit_status(pid_t pid) {
  int raw = 0;
  waitpid(pid, &raw, 0);
  // A child killed by a signal gives -1, so the status 1 expected by the tests below shows that
  // the runner caught the signal and ended by itself.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The set left after a stop: complete, readable, the records of one state.
void expect_complete_set(const fs::path& dir) {
  const fs::path set = dir / "continuation";
  for (const char* f : {"KovalinBatch.txt", "continueVanGenuchtenMeasured.txt",
                        "continuePhysicalWeathering.txt"})
    EXPECT_TRUE(fs::exists(set / f)) << f;
  // One record serves for all three reads, since what counts here is that none of them throws.
  auto in = std::make_unique<DATAREC>();
  for (const char* f : {"continue.rec", "continue2.rec", "continue3.rec"})
    EXPECT_NO_THROW(read_record_file(set / f, *in)) << f;
  EXPECT_FALSE(fs::exists(dir / "continuation.partial"));
}

// One Ctrl-C: acknowledged at once, while the year still runs; the run
// ends after the year it is in, with the continuation set and a line that
// says how to continue.
TEST(StopSignals, OneSignalStopsAfterTheCurrentYear) {
  ScratchDir logs{"runlogs"}, dir{"sigint"};
  // The value is 60 instead of the 10 used in the other tests: longer years leave time for the
  // signal to arrive, and to be acknowledged, while a year is still being computed.
  ASSERT_TRUE(test::copy_example_with_short_years(dir.path(), 60));
  const pid_t pid = start_run({"--years", "6", "--quiet", dir.path().string()}, logs.path());
  // The appearance of the second year's file marks that year 1 is complete, so there is a finished
  // year to save whatever happens next.
  ASSERT_TRUE(wait_for_file(dir / "LC000002", 300)) << "year 2 never started";
  kill(pid, SIGINT);
  bool acknowledged = false;
  // At most 100 waits of 50 ms, that is 5 seconds. The log is read anew each time because the
  // running child is still writing to it.
  for (int k = 0; k < 100 && !acknowledged; ++k) {
    usleep(50000);
    acknowledged = slurp(logs / "stderr.log").find("stop signal received") != std::string::npos;
  }
  EXPECT_TRUE(acknowledged) << "no acknowledgement within 5 s";
  int raw = 0;
  // With WNOHANG, 0 means that the child is still running. Had it ended, this call would have
  // collected it and exit_status below would have nothing left to wait for.
  EXPECT_EQ(waitpid(pid, &raw, WNOHANG), 0) << "the run ended before the year did";
  // Status 1 stands for a run that started but did not finish, distinct from 2 for refused input
  // and 0 for a normal end.
  EXPECT_EQ(exit_status(pid), 1);
  const std::string err = slurp(logs / "stderr.log");
  // The year number is left open, because the run may have moved on past year 2 by the time the
  // signal arrives.
  EXPECT_NE(err.find("run stopped after year "), std::string::npos) << err;
  EXPECT_NE(err.find("to continue: kovalin-run --years "), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "LC000006"));
  const std::string mon = slurp(dir / "Kovalin.txt");
  EXPECT_NE(mon.find("\nProgram aborted by user\n"), std::string::npos) << mon;
  EXPECT_NE(mon.find("A set of continuation files were written"), std::string::npos);
  expect_complete_set(dir.path());
}

// A second signal ends the year at once; the set is that of the last
// complete year.
TEST(StopSignals, SecondSignalEndsAtOnceWithTheLastCompleteYear) {
  ScratchDir logs{"runlogs"}, dir{"sigtwice"};
  ASSERT_TRUE(test::copy_example_with_short_years(dir.path(), 60));
  const pid_t pid = start_run({"--years", "6", "--quiet", dir.path().string()}, logs.path());
  ASSERT_TRUE(wait_for_file(dir / "LC000002", 300)) << "year 2 never started";
  // Two different signals are sent, so both are shown to count as stop requests. Two pending
  // signals of the same kind could also be merged into one. The short pause lets the first be
  // noticed before the second arrives.
  kill(pid, SIGUSR1);
  usleep(20000);
  kill(pid, SIGINT);
  EXPECT_EQ(exit_status(pid), 1);
  const std::string err = slurp(logs / "stderr.log");
  // Year 2 is abandoned, so one of six years counts as done and the suggested command asks for the
  // remaining five. The blank after the 5 keeps a longer number from matching.
  EXPECT_NE(err.find("run stopped after year 1 of 6"), std::string::npos) << err;
  EXPECT_NE(err.find("to continue: kovalin-run --years 5 "), std::string::npos) << err;
  expect_complete_set(dir.path());
  // The state saved is the start of year 2, as the year file records it.
  auto saved = std::make_unique<DATAREC>();
  read_record_file(dir / "continuation" / "continue2.rec", *saved);
  EXPECT_EQ(saved->TBLOCK[1].substr(0, 8), "LC000002");
}

}  // namespace
}  // namespace kovalin
