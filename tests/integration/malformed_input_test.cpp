// Malformed inputs over every reader, through the headless runner: each row
// takes the example scenario, damages one file (or gives one option) and
// expects exit status 2 with a message that names the file and what is
// wrong. None of them may crash, hang, write into the folder or start a run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/textio.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/run/continuation.h"
#include "shell/run/driver_fixture.h"
#include "shell/run/record_image.h"
#include "shell/run/folder_lock.h"
#include "integration/run_program.h"
#include "support/test_support.h"


namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::slurp;
using test::write_text;

using Result = test::RunResult;

// Runs kovalin-run with a time limit; `prefix` is shell text put before the
// program (a resource limit).
Result run(const std::vector<std::string>& args, const fs::path& logs,
           const std::string& prefix = "") {
  return test::run_program(args, logs, prefix + "timeout 60 ");
}

// Every file of a folder with its content.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir))
    files[e.path().filename().string()] =
        fs::is_regular_file(e.symlink_status()) ? slurp(e.path()) : std::string("(special)");
  return files;
}

enum class Damage {
  Line,     // the line `offset` lines after the first line holding `anchor` becomes `text`
  Content,  // the whole file becomes `text`
  Pipe,     // the file becomes a named pipe
  Zero,     // the file becomes a link to /dev/zero
  State,    // a saved state of the example's profile is put in the folder; then the
            // real field `anchor` of "continue2.rec" becomes `text`, or (no anchor)
            // the file becomes `text`
  None      // no file damaged (the row gives options)
};

struct Row {
  const char* what;
  const char* file;
  Damage damage;
  const char* anchor;
  int offset;
  std::string text;
  std::vector<std::string> options;
  const char* says;  // expected in the error output, besides the file name
};

void damage(const fs::path& dir, const Row& row) {
  const fs::path p = dir / row.file;
  switch (row.damage) {
    case Damage::Line: {
      std::vector<std::string> lines = split_lines(slurp(p));
      size_t k = 0;
      while (k < lines.size() && lines[k].find(row.anchor) == std::string::npos) ++k;
      ASSERT_LT(k + row.offset, lines.size()) << row.anchor;
      lines[k + row.offset] = row.text;
      std::string text;
      for (const auto& l : lines) text += l + "\n";
      write_text(p, text);
      break;
    }
    case Damage::Content: write_text(p, row.text); break;
    case Damage::Pipe:
      fs::remove(p);
      ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
      break;
    case Damage::Zero:
      fs::remove(p);
      fs::create_symlink("/dev/zero", p);
      break;
    case Damage::State: {
      ShellState st(dir);
      READDATA(st, "LoessSoilWater.txt");
      for (const char* rec : {"continue.rec", "continue2.rec", "continue3.rec"})
        write_record_file(dir / rec, *st.DATAINIT);
      write_van_genuchten_file(dir / "continueVanGenuchtenMeasured.txt", MeasuredVanGenuchten{});
      write_physical_weathering_file(dir / "continuePhysicalWeathering.txt",
                                     *std::make_unique<PhysicalWeatheringCounts>());
      if (*row.anchor == '\0') {
        write_text(p, row.text);
        break;
      }
      std::string image = slurp(dir / "continue2.rec");
      const double v = std::strtod(row.text.c_str(), nullptr);
      image.replace(record_image_offset(row.anchor), sizeof v,
                    reinterpret_cast<const char*>(&v), sizeof v);
      write_text(dir / "continue2.rec", image);
      break;
    }
    case Damage::None: break;
  }
}

const char* const kSoil = "LoessSoilWater.txt";
const char* const kCalendar = "NYC = cycles, PDEPTH";  // the calendar values follow
const char* const kHydraulic = "Comp      AEV";         // the hydraulic table follows
const char* const kRain = "Dry days carry an event";   // NIRRIG follows

const std::vector<Row>& rows() {
  static const std::vector<Row> r = {
      // Soil & water file: counts on both sides, the time step, the period.
      {"profile of 800 compartments", kSoil, Damage::Line, kCalendar, 6, "20000", {},
       "number of compartments PDEPTH/DLZ = 800 exceeds the largest allowed value 200"},
      {"negative count of water applications", kSoil, Damage::Line, kRain, 1, "-1000000", {},
       "NIRRIG = -1000000 is negative"},
      {"largest step zero", kSoil, Damage::Line, kCalendar, 4, "0", {}, "largest time step DELM"},
      {"largest step negative", kSoil, Damage::Line, kCalendar, 4, "-0.1", {},
       "largest time step DELM"},
      {"largest step below what the file can hold", kSoil, Damage::Line, kCalendar, 4, "0.001",
       {}, "largest time step DELM"},
      {"largest step NaN", kSoil, Damage::Line, kCalendar, 4, "nan", {}, "invalid number \"nan\""},
      {"largest step infinite", kSoil, Damage::Line, kCalendar, 4, "inf", {},
       "invalid number \"inf\""},
      {"period that ends before it starts", kSoil, Damage::Line, kCalendar, 3, "0", {},
       "the period ends before it starts"},
      {"integer beyond int", kSoil, Damage::Line, kCalendar, 1, "99999999999", {},
       "integer 99999999999 out of range"},
      {"compartments of zero thickness", kSoil, Damage::Line, kCalendar, 7, "0", {},
       "compartment thickness"},
      {"bulk density zero", kSoil, Damage::Line, kHydraulic, 1,
       " 1  -3.63  4.13  0  228  0.0  1.0  20.0  -10.0  -33.0", {},
       "bulk density RHO of compartment 1 must be positive"},
      {"number too large in size", kSoil, Damage::Line, kCalendar, 6, "1e300", {},
       "too large in size"},
      {"control characters in a value", kSoil, Damage::Line, kCalendar, 1, "\x1b[2J", {},
       "invalid integer \"\\x1b[2J\""},
      {"soil file a named pipe", kSoil, Damage::Pipe, "", 0, "", {}, "not a regular file"},
      {"soil file a link to /dev/zero", kSoil, Damage::Zero, "", 0, "", {}, "not a regular file"},
      // Equilibrium constants.
      {"constant NaN", "EquilibriumConstants.txt", Damage::Line, "KW  Stability", 0,
       "nan 55.84 KW  Stability constant of water", {}, "invalid number \"nan\""},
      {"constant zero", "EquilibriumConstants.txt", Damage::Line, "KW  Stability", 0,
       "0 55.84 KW  Stability constant of water", {}, "must be positive"},
      {"enthalpy infinite", "EquilibriumConstants.txt", Damage::Line, "KW  Stability", 0,
       "1e-14 -inf KW  Stability constant of water", {}, "invalid number \"-inf\""},
      // Carbon-turnover file.
      {"pool share infinite", "LoessCarbon.txt", Damage::Line, "DPM     RPM", 1,
       "0.5 3.5 1.0 inf 15.0", {}, "invalid number \"inf\""},
      {"negative rooting depth", "LoessCarbon.txt", Damage::Line, "grassscrub", 13, "-800", {},
       "maximum rooting depth of grassscrub is negative"},
      {"carbon file is the state a run saved", "LoessCarbon.txt", Damage::Content, "", 0,
       "[general data]  : vegetation, annual PlantResidue + Manure input (ton C/ha)\n"
       "deciduouswood\n",
       {}, "continue that run from its folder \"continuation\""},
      // Mineralogy file and the mineral compositions.
      {"mineralogy file is the state a run saved", "LoessMineralogy.txt", Damage::Content, "", 0,
       "[Mass of minerals (kg)]\n[Layer Albite K-Feldspar Muscovite Biotite Quartz Chlorite "
       "Anorthite\n  1  2.7 2.1\n",
       {}, "continue that run from its folder \"continuation\""},
      {"negative mineral fraction", "LoessMineralogy.txt", Damage::Line, "[Layer Albite", 1,
       "  1  -0.090 0.070 0.050 0.010 0.600 0.030 0.015 0.000 0.002 0.030 0.060 0.030 0.008 "
       "0.000 0.000 0.000 0.005",
       {}, "negative mineral fraction in layer 1"},
      {"mineral fraction NaN", "LoessMineralogy.txt", Damage::Line, "[Layer Albite", 1,
       "  1  nan 0.070 0.050 0.010 0.600 0.030 0.015 0.000 0.002 0.030 0.060 0.030 0.008 "
       "0.000 0.000 0.000 0.005",
       {}, "invalid number \"nan\""},
      {"composition NaN", "Amorphite.txt", Damage::Line, "O", 1, "nan O", {},
       "invalid number \"nan\""},
      // Soft constants.
      {"soft constant NaN", "SoftConstants.txt", Damage::Content, "", 0,
       "nan rate for humus pool\n", {}, "invalid floating point number"},
      {"soft constants a named pipe", "SoftConstants.txt", Damage::Pipe, "", 0, "", {},
       "not a regular file"},
      // Batch file: site values finite and in range, years in range.
      {"latitude NaN", "KovalinBatch.txt", Damage::Line, "LoessMineralogy.txt", 5, "nan", {},
       "not a number: \"nan\""},
      {"latitude beyond the pole", "KovalinBatch.txt", Damage::Line, "LoessMineralogy.txt", 5,
       "95", {}, "the latitude 95 outside -90..90"},
      {"slope infinite", "KovalinBatch.txt", Damage::Line, "LoessMineralogy.txt", 2, "inf", {},
       "not a number: \"inf\""},
      {"negative number of years", "KovalinBatch.txt", Damage::Line, "LoessMineralogy.txt", 1,
       "-1000000", {}, "outside 1..35000"},
      // Rate modifiers.
      {"rate modifiers a named pipe", "FORCED.txt", Damage::Pipe, "", 0, "", {"--forced"},
       "not a regular file"},
      {"rate modifier NaN", "FORCED.txt", Damage::Content, "", 0, "1\nnan\n1\n1\n", {"--forced"},
       "invalid number \"nan\""},
      // The saved state a run continues from.
      {"saved step zero", "continue2.rec", Damage::State, "DELM", 0, "0", {},
       "largest time step DELM =  0.0000000000000000E+000 d outside 0.01..1 d"},
      {"saved clay NaN", "continue2.rec", Damage::State, "CLAY", 0, "nan", {},
       "a real of the fields from CLAY is"},
      {"saved driver state cut short", "continueVanGenuchtenMeasured.txt", Damage::State, "", 0,
       "0.5 0.1 0.02\n", {}, "continueVanGenuchtenMeasured.txt:2: unexpected end of file"},
      // Options.
      {"latitude option NaN", "--latitude", Damage::None, "", 0, "", {"--latitude", "nan"},
       "not a finite number"},
      {"slope option infinite", "--slope", Damage::None, "", 0, "", {"--slope", "inf"},
       "not a finite number"},
      {"monitor named as the soil file", "--monitor", Damage::None, "", 0, "",
       {"--monitor", kSoil}, "input file of the run"},
      {"monitor named as the message log", "--monitor", Damage::None, "", 0, "",
       {"--monitor", "Messages.txt"}, "the run writes or removes a file of that name"},
      {"monitor named as a year file", "--monitor", Damage::None, "", 0, "",
       {"--monitor", "LC000001"}, "the run writes or removes a file of that name"},
  };
  return r;
}

class MalformedInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::copy_example_with_short_years(dir.path(), 10)) << "example missing";
    write_text(dir / "FORCED.txt", "1\n1\n1\n1\n");
  }
  ScratchDir logs{"malformedlogs"};
  ScratchDir dir{"malformed"};
};

// Each row with --check and, for the file rows, as a run: exit 2, a message
// naming the file and the fault, and the folder as it was.
TEST_F(MalformedInput, EveryReaderRefusesWithExitTwoAndSaysWhere) {
  const fs::path clean = logs / "clean";
  fs::copy(dir.path(), clean, fs::copy_options::recursive);
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.what);
    fs::remove_all(dir.path());
    fs::copy(clean, dir.path(), fs::copy_options::recursive);
    damage(dir.path(), row);
    const auto before = snapshot(dir.path());
    for (const bool check : {true, false}) {
      std::vector<std::string> args = row.options;
      if (check) args.push_back("--check");
      args.push_back(dir.path().string());
      const Result r = run(args, logs.path());
      EXPECT_EQ(r.status, 2) << (check ? "--check" : "run") << "\n" << r.err;
      EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(row.file), std::string::npos) << r.err;
      if (check) {
        EXPECT_EQ(snapshot(dir.path()), before) << "--check wrote into the folder";
      }
      EXPECT_FALSE(fs::exists(dir / "Kovalin.txt")) << "a run started";
      EXPECT_FALSE(fs::exists(dir / "LC2BCont.")) << "a run started";
    }
  }
}

// A broken soil file is the message, not the carbon reader's complaints
// about rooting depths beyond a profile that was never read.
TEST_F(MalformedInput, SoilFileErrorIsNotBuriedUnderFollowUpMessages) {
  Row row{"", kSoil, Damage::Line, kCalendar, 6, "20000", {}, ""};
  damage(dir.path(), row);
  const Result r = run({"--check", dir.path().string()}, logs.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.find("rooting depth"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("rooting depth"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("carbon-turnover file LoessCarbon.txt: not read, because the soil & water "
                       "file was not read"),
            std::string::npos)
      << r.err;
}

// --check leaves the log of an earlier run where it is.
TEST_F(MalformedInput, CheckKeepsTheMessagesOfAnEarlierRun) {
  write_text(dir / "Messages.txt", "Year Simulation year 3: EInOutError!\n");
  const auto before = snapshot(dir.path());
  const Result r = run({"--check", dir.path().string()}, logs.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(snapshot(dir.path()), before);
}

// An input named like a file the run writes and deletes is refused before
// anything is written.
TEST_F(MalformedInput, InputNamedLikeAYearFileIsRefused) {
  fs::rename(dir / kSoil, dir / "LC000001");
  std::string batch = slurp(dir / "KovalinBatch.txt");
  batch.replace(0, batch.find('\n'), "LC000001");
  write_text(dir / "KovalinBatch.txt", batch);
  const std::string soil = slurp(dir / "LC000001");
  for (const char* mode : {"--check", "--quiet"}) {
    const Result r = run({mode, dir.path().string()}, logs.path());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("rename the input file"), std::string::npos) << r.err;
    ASSERT_TRUE(fs::exists(dir / "LC000001"));
    EXPECT_EQ(slurp(dir / "LC000001"), soil);
  }
}

// A second run in a folder that a run holds is refused; the holder's files
// stay untouched.
TEST_F(MalformedInput, SecondRunInTheSameFolderIsRefused) {
  FolderLock lock;
  std::string why;
  ASSERT_TRUE(lock.acquire(dir.path(), why)) << why;
  write_text(dir / "Messages.txt", "the first run's log\n");
  const Result r = run({"--quiet", dir.path().string()}, logs.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("another run is using the folder"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(dir / "Messages.txt"), "the first run's log\n");
  const Result c = run({"--check", dir.path().string()}, logs.path());
  EXPECT_EQ(c.status, 2);
  EXPECT_NE(c.out.find("The run could not start."), std::string::npos) << c.out;
  lock.release();
  const Result again = run({"--check", dir.path().string()}, logs.path());
  EXPECT_EQ(again.status, 0) << again.err;
}

// A disk that fills up during the run (here: a file-size limit of 64 KiB)
// ends the run with exit status 1 and its message, not with an abort; the
// continuation start files of an earlier run are replaced only by whole
// new ones, and its continuation folder, which the new set cannot fill,
// stays as it was.
TEST_F(MalformedInput, FullDiskEndsTheRunWithItsMessage) {
  const char* const kept[] = {"LC2BCont.", "RC2BCont.", "WE2BCont."};
  for (const char* f : kept) write_text(dir / f, "an earlier run's state\n");
  fs::create_directory(dir / "continuation");
  for (const char* f : {"continue.rec", "continue2.rec", "continueVanGenuchtenMeasured.txt"})
    write_text(dir / "continuation" / f, "an earlier run's state\n");
  const auto earlier_set = snapshot(dir / "continuation");
  const Result r = run({"--years", "2", "--quiet", dir.path().string()}, logs.path(),
                       "trap '' XFSZ; ulimit -f 64; ");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("run failed"), std::string::npos) << r.err;
  for (const char* f : kept) {
    SCOPED_TRACE(f);
    const std::string text = slurp(dir / f);
    const bool earlier = text == "an earlier run's state\n";
    const bool whole_new = !text.empty() && text.back() == '\n' && text.size() < 64 * 1024;
    EXPECT_TRUE(earlier || whole_new) << text.size() << " bytes";
  }
  EXPECT_EQ(snapshot(dir / "continuation"), earlier_set);
  EXPECT_FALSE(fs::exists(dir / "continuation.partial"));
}

}  // namespace
}  // namespace kovalin
