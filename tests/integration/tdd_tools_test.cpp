// The readers for users (tools/tdd.py, tools/tdd.R) on real output: a short
// run of kovalin-run with a deposition writes its time-depth files, and each
// reader's table (name, unit, depths in mm, a row per year, missing values
// where the file holds -999) matches the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/textio.h"
#include "integration/run_program.h"
#include "shell/run/driver_fixture.h"
#include "support/test_support.h"

#ifndef KOVALIN_PYTHON3
#define KOVALIN_PYTHON3 ""
#endif
#ifndef KOVALIN_RSCRIPT
#define KOVALIN_RSCRIPT ""
#endif

namespace kovalin {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  std::stringstream s(line);
  for (std::string x; std::getline(s, x, ',');) f.push_back(x);
  return f;
}

// Compares a reader's CSV with the time-depth file it read.
void expect_table_matches(const std::string& csv, const fs::path& tdd, const char* reader) {
  const auto file = split_lines(test::slurp(tdd));
  const auto table = split_lines(csv);
  ASSERT_EQ(table.size(), file.size()) << reader << ": a row per line of the file\n" << csv;
  EXPECT_EQ(table[0], "# name: " + tdd.stem().string()) << reader;
  const std::string units = file[0].substr(file[0].find("UNITS=") + 6);
  EXPECT_EQ(table[1], "# unit: " + units) << reader;
  const int ncols = std::stoi(file[0].substr(0, 6));
  const double dlz = std::stod(file[2].substr(0, 6));
  const auto header = fields(table[2]);
  ASSERT_EQ(header.size(), static_cast<size_t>(ncols) + 1) << reader;
  EXPECT_EQ(header[0], "year") << reader;
  for (int i = 1; i <= ncols; ++i)
    EXPECT_DOUBLE_EQ(std::stod(header[i]), (i - 0.5) * dlz) << reader << " depth of row " << i;
  for (size_t y = 3; y < file.size(); ++y) {
    std::istringstream in(file[y]);
    const auto row = fields(table[y]);
    ASSERT_EQ(row.size(), static_cast<size_t>(ncols) + 1) << reader;
    EXPECT_EQ(row[0], std::to_string(y - 2)) << reader;
    for (int i = 1; i <= ncols; ++i) {
      double v;
      in >> v;
      if (v == -999)
        EXPECT_EQ(row[i], "NA") << reader << " year " << y - 2 << " row " << i;
      else
        EXPECT_NEAR(std::stod(row[i]), v, 1e-12 * std::fabs(v) + 1e-300) << reader;
    }
  }
}

class TddTools : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new test::ScratchDir("tdd-tools");
    ASSERT_TRUE(test::copy_example_with_short_years(dir->path(), 5)) << "example missing";
    // Two compartments deposited in year 2: year 1 has rows above the surface.
    test::write_text(
        dir->path() / "Events.txt",
        "SimulationYear Event No.Compartments Values\n"
        "2 Deposition 2 15 70 0.1 1.40 0.298 0.12 0 0.005 1.595 0.35 0.25 0.08 0.25 0.20 "
        "3.57005 0.0000167 0 0 0 0 84.606 11.5 0.274 3.5 0.003 0.117 100 0.2900 2.1439 0.0537 "
        "0.6464 0.0277 0.090 0.070 0.050 0.010 0.600 0.030 0.015 0 0.002 0.030 0.060 0.030 "
        "0.008 0 0 0 0.005\n");
    const auto r = test::run_program({dir->path().string(), "--years", "3", "--quiet"},
                                     dir->path());
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  // Output of a command run from the source folder.
  static std::string output_of(const std::string& command) {
    const fs::path out = dir->path() / "reader.csv";
    const std::string cmd = "cd '" + test::source_dir().string() + "' && " + command + " >'" +
                            out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return test::slurp(out);
  }
  static inline test::ScratchDir* dir = nullptr;
};

const char* const kFiles[] = {"pH(-logmolperl).tdd", "age(14Cyearsbeforesimulationyear).tdd",
                              "Quartz(kgSiO2perm2).tdd"};

TEST_F(TddTools, PythonReaderGivesTheTableOfTheFile) {
  if (std::string(KOVALIN_PYTHON3).empty()) GTEST_SKIP() << "python3 not found (scripts/install-deps)";
  for (const char* f : kFiles) {
    const fs::path p = dir->path() / f;
    expect_table_matches(output_of(std::string(KOVALIN_PYTHON3) + " tools/tdd.py --csv '" +
                                   p.string() + "'"),
                         p, "tdd.py");
  }
}

TEST_F(TddTools, RReaderGivesTheTableOfTheFile) {
  if (std::string(KOVALIN_RSCRIPT).empty()) GTEST_SKIP() << "Rscript not found (scripts/install-deps)";
  for (const char* f : kFiles) {
    const fs::path p = dir->path() / f;
    expect_table_matches(output_of(std::string(KOVALIN_RSCRIPT) + " tools/tdd.R '" + p.string() +
                                   "' --csv"),
                         p, "tdd.R");
  }
}

}  // namespace
}  // namespace kovalin
