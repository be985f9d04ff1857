// Soil and water file: reading, writing, plausibility checks and the split
// of the exchange capacity. The fixture tests/data/input_files/soil_water.txt
// was laid out field by field from the file layout (widths and decimals), so
// that writing what was read reproduces it only when the writer keeps that
// layout.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "core/errors.h"
#include "core/textio.h"
#include "shell/inputs/cec_split.h"
#include "shell/inputs/equil_constants_file.h"
#include "shell/inputs/soil_water_file.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::ScratchDir;
using test::slurp;
using test::test_data;
using test::write_text;

std::string fixture() { return slurp(test_data("input_files/soil_water.txt")); }

// Replaces the n-th line (1-based) of a text.
std::string with_line(const std::string& text, int n, const std::string& line) {
  std::vector<std::string> lines = split_lines(text);
  lines.at(n - 1) = line;
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

std::string without_lines_after(const std::string& text, int n) {
  std::vector<std::string> lines = split_lines(text);
  std::string out;
  for (int i = 0; i < n; ++i) out += lines[i] + "\n";
  return out;
}

std::vector<std::string> message_lines(const ScratchDir& dir) {
  if (!std::filesystem::exists(dir / "Messages.txt")) return {};
  return split_lines(slurp(dir / "Messages.txt"));
}

class SoilWaterFile : public ::testing::Test {
 protected:
  ScratchDir dir{"soilwater"};
  ShellState s{dir.path()};
  void put(const std::string& text, const std::string& name = "soil.txt") { write_text(dir / name, text); }
};

TEST_F(SoilWaterFile, ReadsValuesAndDerivedQuantities) {
  put(fixture());
  READDATA(s, "soil.txt");
  const DATAREC& d = *s.DATAINIT;
  EXPECT_TRUE(s.READSOILOK);
  EXPECT_EQ(d.TBLOCK[1], "fixture.txt <PERCOL SALINITY DATA FILE for the input-file tests>");
  EXPECT_EQ(d.TBLOCK[133], "E133 explanatory text line 133");
  EXPECT_EQ(d.NOLAYERS, 4);  // 200 mm / 50 mm
  EXPECT_EQ(d.NWEEK, 53);    // 365 days
  EXPECT_EQ(d.NPRINT, 2);
  EXPECT_EQ(d.PRTIME[1], 100);
  EXPECT_DOUBLE_EQ(d.FRAC1PRINT[1], 0.5);
  EXPECT_DOUBLE_EQ(d.CLAY[2], 22.5);
  EXPECT_DOUBLE_EQ(d.TEM[4], 9.5);
  EXPECT_DOUBLE_EQ(d.ATEM[4], 9.5);
  EXPECT_DOUBLE_EQ(d.UNFROZEN, 200.0);  // no frozen compartment
  EXPECT_DOUBLE_EQ(d.RHOS2, 2.75);
  EXPECT_DOUBLE_EQ(d.RHOS1, 2.65);
  EXPECT_DOUBLE_EQ(d.RHOS3, 1.10);
  EXPECT_DOUBLE_EQ(d.RHO1, -1.0);
  EXPECT_DOUBLE_EQ(d.AEV1, 1.0);
  EXPECT_DOUBLE_EQ(d.BCAM1, -1.0);
  EXPECT_DOUBLE_EQ(d.HMAT1, -1.0);
  EXPECT_DOUBLE_EQ(d.ADDTH, 0.0);
  // Sand and masses over the 50 mm compartment (kg/m2).
  EXPECT_NEAR(d.SAND[1], 100 - 20 - 60 - 1.7 * 2.5, 1e-12);
  EXPECT_NEAR(d.CLAYM[1], 20 * 50 * 1.3 / 100, 1e-12);
  EXPECT_NEAR(d.FINESANDM[1], 0.4 * d.SAND[1] * 50 * 1.3 / 100, 1e-12);
  EXPECT_NEAR(d.OCM[3], 0.4 * 50 * 1.45 / 100, 1e-12);
  // Solution: concentrations below 1e-9 raised to 1e-9, DOC per compartment.
  EXPECT_DOUBLE_EQ(d.SEA[7][2], 2.0);
  EXPECT_DOUBLE_EQ(d.ALKALINITY[2], 2.0);
  EXPECT_DOUBLE_EQ(d.SEA[13][1], 1e-9);
  EXPECT_NEAR(d.DOC[1], 0.0123456 * 1.3 * 50 / 10, 1e-15);
  EXPECT_DOUBLE_EQ(d.CHARGE[16], 0.5);
  EXPECT_DOUBLE_EQ(d.CHARGE[12], 0.0);
  // Exchange, calcite and gypsum (mass fraction to kg/m2).
  EXPECT_DOUBLE_EQ(d.ACEC[1], 100.5);
  EXPECT_DOUBLE_EQ(d.AXSE[12][4], 0.2);
  EXPECT_NEAR(d.CALCITEA[1], 0.05 * 1.3 * 50, 1e-12);
  EXPECT_NEAR(d.GYPA[4], 0.002 * 1.5 * 50, 1e-12);
  EXPECT_DOUBLE_EQ(d.SC8[3], 1.1);
  EXPECT_EQ(d.ITERCH, 5);  // kept with Richards flow
  EXPECT_EQ(d.RDFDAY[1], 150);
  EXPECT_DOUBLE_EQ(d.RDEP[1], 800.0);
  EXPECT_DOUBLE_EQ(d.FER[4][1], 0.2);
  EXPECT_EQ(d.DCULT[1], 110);
  EXPECT_EQ(d.AIRRBG[2], 32);
  EXPECT_DOUBLE_EQ(d.IRATEA[2], 10.0);
  EXPECT_DOUBLE_EQ(d.ARSE[7][3], 0.02);
  EXPECT_DOUBLE_EQ(d.PAN[53], 5.0 + 0.5 * 3);
  EXPECT_DOUBLE_EQ(d.AVETEM[53], -2.0 + 0.3 * 53);
}

TEST_F(SoilWaterFile, ReferenceClimateOfTheFile) {
  put(fixture());
  READDATA(s, "soil.txt");
  auto pan = [](int w) { return 5.0 + 0.5 * (w % 10); };
  auto tav = [](int w) { return -2.0 + 0.3 * w; };
  double pe = 0;
  for (int w = 1; w <= 53; ++w) pe += pan(w);
  EXPECT_NEAR(s.DEFAULTP, 5.0 + 12.5 + 30.0, 1e-12);
  EXPECT_NEAR(s.DEFAULTPE, pe, 1e-9);
  // The three events are the first three entries of the list: January.
  EXPECT_NEAR(s.DEFAULTPTOTMONTHLY[1], 47.5, 1e-12);
  EXPECT_NEAR(s.DEFAULTPTOTMONTHLY[2], 0.0, 1e-12);
  // Weeks over months: January has weeks 1-4 and 3 days of week 5.
  EXPECT_NEAR(s.DEFAULTPETOTMONTHLY[1], pan(1) + pan(2) + pan(3) + pan(4) + 3.0 / 7 * pan(5), 1e-9);
  EXPECT_NEAR(s.DEFAULTPETOTMONTHLY[4], pan(13) / 7 + pan(14) + pan(15) + pan(16) + pan(17) + pan(18) / 7,
              1e-9);
  EXPECT_NEAR(s.DEFAULTAVTEMPMONTHLY[2], (4 * tav(5) + 7 * (tav(6) + tav(7) + tav(8)) + 3 * tav(9)) / 28,
              1e-9);
  EXPECT_NEAR(s.DEFAULTAVTEMPMONTHLY[12],
              (2 * tav(48) + 7 * (tav(49) + tav(50) + tav(51) + tav(52)) + tav(53)) / 31, 1e-9);
  // Evaporation is conserved over the months.
  double sum = 0;
  for (int m = 1; m <= 12; ++m) sum += s.DEFAULTPETOTMONTHLY[m];
  EXPECT_NEAR(sum, pe, 1e-9);
}

TEST_F(SoilWaterFile, ReaderBoundsItsInputs) {
  std::string text = fixture();
  text = with_line(text, 22, "2");                      // capacity flow
  text = with_line(text, 3, std::string(200, 'x'));     // long explanatory line
  text = with_line(text, 66, " 1     20.00  60.00   0.00         0  0.300    -10.0       0.50         8.0");
  text = with_line(text, 148, "       1  80.0  15.0  0.0  3.0  98.5  0.3  0.2");
  put(text);
  READDATA(s, "soil.txt");
  const DATAREC& d = *s.DATAINIT;
  EXPECT_EQ(d.ITERCH, 1);  // equilibrate every step unless Richards flow
  EXPECT_EQ(d.TBLOCK[3], std::string(153, 'x'));
  EXPECT_DOUBLE_EQ(d.OC[1], 1e-5);
  EXPECT_DOUBLE_EQ(d.AXSE[3][1], 1e-9);
  EXPECT_DOUBLE_EQ(d.AXSE[4][1], 3.0);
}

TEST_F(SoilWaterFile, FrozenCompartmentsFromTheBottomSetTheUnfrozenDepth) {
  std::string text = fixture();
  // Compartments 3 and 4 (lines 68, 69) below 0 °C.
  text = with_line(text, 68, " 3     25.00  55.50   0.40         0  0.320    -15.0       0.15        -1.0");
  text = with_line(text, 69, " 4     18.00  65.00   0.10         0  0.330    -20.0       0.05        -2.0");
  put(text);
  READDATA(s, "soil.txt");
  EXPECT_DOUBLE_EQ(s.DATAINIT->UNFROZEN, 3 * 50.0);
}

TEST_F(SoilWaterFile, IdentificationMayStandOnAnyOfTheFirstSevenLines) {
  std::string text = with_line(fixture(), 1, "fixture.txt <no identification here>");
  put(with_line(text, 5, "PERCOL SALINITY DATA FILE"));
  READDATA(s, "soil.txt");
  EXPECT_TRUE(s.READSOILOK);
}

TEST_F(SoilWaterFile, FileWithoutIdentificationIsRefused) {
  put(with_line(fixture(), 1, "fixture.txt <some other file>"));
  s.READSOILOK = true;
  try {
    READDATA(s, "soil.txt");
    FAIL() << "no error";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.message(), "This is no PERCOL-file!");
    EXPECT_EQ(e.file(), "soil.txt");
  }
  EXPECT_FALSE(s.READSOILOK);
  // A short unrelated file is refused the same way.
  put("hello\n", "short.txt");
  try {
    READDATA(s, "short.txt");
    FAIL() << "no error";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.message(), "This is no PERCOL-file!");
  }
}

TEST_F(SoilWaterFile, BadContentNamesFileAndLine) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* needle;
  };
  const std::string f = fixture();
  const Case cases[] = {
      {"non-numeric value", with_line(f, 9, "one"), 9, "\"one\""},
      {"integer with a fraction", with_line(f, 12, "2.5"), 12, "\"2.5\""},
      // Values are read across line ends: the short row takes the next row's
      // number, and the table ends one row late, on the explanatory line.
      {"table row one value short", with_line(f, 67, " 2     22.50  58.00   1.20         0  0.310    -12.5       0.30"),
       70, "\"E39\""},
      {"file ends in the weekly table", without_lines_after(f, 240), 241, "end of file"},
      {"file ends in explanatory lines", without_lines_after(f, 20), 21, "end of file"},
      {"too many print times", with_line(f, 33, "6"), 33, "NPRINT = 6"},
  };
  for (const auto& c : cases) {
    put(c.text);
    try {
      READDATA(s, "soil.txt");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const InOutError& e) {
      EXPECT_EQ(e.file(), "soil.txt") << c.what;
      EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_FALSE(s.READSOILOK) << c.what;
  }
}

TEST_F(SoilWaterFile, WriterReproducesTheLayoutOfTheFile) {
  put(fixture());
  READDATA(s, "soil.txt");
  WRITEDATA(*s.DATAINIT, dir / "copy.txt");
  EXPECT_EQ(slurp(dir / "copy.txt"), fixture());
  // And a second round gives the same text again.
  READDATA(s, "copy.txt");
  WRITEDATA(*s.DATAINIT, dir / "copy2.txt");
  EXPECT_EQ(slurp(dir / "copy2.txt"), slurp(dir / "copy.txt"));
}

TEST_F(SoilWaterFile, YearFileNamesItselfInItsFirstLine) {
  put(fixture());
  READDATA(s, "soil.txt");
  *s.DATAYEARIN = *s.DATAINIT;
  std::filesystem::create_directories(dir / "sub");
  WRITEDATA(s, "sub/LC000001");
  const std::string text = slurp(dir / "sub" / "LC000001");
  EXPECT_EQ(split_lines(text)[0], "LC000001 <PERCOL SALINITY DATA FILE for the input-file tests>");
  EXPECT_EQ(s.DATAYEARIN->TBLOCK[1], "LC000001 <PERCOL SALINITY DATA FILE for the input-file tests>");
  // Everything else as read.
  EXPECT_EQ(with_line(text, 1, split_lines(fixture())[0]), fixture());
  // A first line without "<" is kept whole after the name.
  s.DATAYEARIN->TBLOCK[1] = "PERCOL SALINITY DATA FILE";
  WRITEDATA(s, "LC000002");
  EXPECT_EQ(split_lines(slurp(dir / "LC000002"))[0], "LC000002 <PERCOL SALINITY DATA FILE");
  // The year file reads back.
  READDATA(s, "LC000002");
  EXPECT_TRUE(s.READSOILOK);
}

TEST_F(SoilWaterFile, BottomBoundaryChoiceSetsBBCOfTheYear) {
  put(fixture());
  READDATA(s, "soil.txt");
  *s.DATAYEARIN = *s.DATAINIT;
  ASSERT_EQ(s.DATAYEARIN->BBC, 2);
  // Rain 47.5 mm against pan evaporation of more than 300 mm: no surplus.
  WRITEDATA(s, "LC000001", BBCChoice::FreeIfSurplus);
  EXPECT_EQ(s.DATAYEARIN->BBC, 3);
  EXPECT_EQ(split_lines(slurp(dir / "LC000001"))[14], "3");
  WRITEDATA(s, "LC000001", BBCChoice::AlwaysFree);
  EXPECT_EQ(s.DATAYEARIN->BBC, 2);
  // A wet year: free drainage.
  s.DATAYEARIN->IRRIGA[3] = 5000;
  WRITEDATA(s, "LC000001", BBCChoice::FreeIfSurplus);
  EXPECT_EQ(s.DATAYEARIN->BBC, 2);
  WRITEDATA(s, "LC000001", BBCChoice::AlwaysZero);
  EXPECT_EQ(s.DATAYEARIN->BBC, 3);
  WRITEDATA(s, "LC000001", BBCChoice::None);
  EXPECT_EQ(s.DATAYEARIN->BBC, 3);
}

TEST_F(SoilWaterFile, ModelledRetentionGetsItsMatchingPointEstimated) {
  // Compartment 2 predicts its retention from texture: the conductivity at
  // the matching point is the saturated one (at least 10 mm/d) at 0 kPa.
  put(with_line(fixture(), 67, " 2     22.50  58.00   1.20         1  0.310    -12.5       0.30         8.5"));
  READDATA(s, "soil.txt");
  const DATAREC& d = *s.DATAINIT;
  EXPECT_EQ(d.MODRET[2], 1);
  EXPECT_DOUBLE_EQ(d.HMATCH[2], 0.0);
  EXPECT_GE(d.CMATCH[2], 10.0);
  EXPECT_DOUBLE_EQ(d.CMATCH[1], 150.0);  // given values kept
  EXPECT_DOUBLE_EQ(d.HMATCH[1], -1.0);
}

TEST(SoilWaterWeeks, WeeksOfThePeriod) {
  struct Case {
    int IDATE, DAY1, CUMT1, nweek;
  };
  const Case cases[] = {
      {1, 1, 365, 53},          // 365 days
      {1, 1, 7, 2},             // 7 days: 7 div 7 + 1
      {1, 1, 6, 1},
      {1, 10199, 365, 53},      // start date 1 Jan 1999 and 365 days
      {2, 10199, 14, 3},
      {1, 10180, 123180, 53},   // 1 Jan - 31 Dec 1980 (MMDDYY), leap year: 366 days
      {2, 10180, 311280, 53},   // the same as DDMMYY
      {1, 10181, 123181, 53},   // 365 days
      {1, 10181, 10781, 2},     // 1-7 Jan: 7 days
      {1, 120179, 13180, 9},    // 1 Dec 1979 - 31 Jan 1980: 31 + 31 days
      {1, 120178, 13180, 62},   // 31 + 365 + 31 = 427 days
  };
  for (const auto& c : cases)
    EXPECT_EQ(soil_water_nweek(c.IDATE, c.DAY1, c.CUMT1), c.nweek) << c.DAY1 << " " << c.CUMT1;
}

TEST_F(SoilWaterFile, CleanFileHasNoWarnings) {
  put(fixture());
  READDATA(s, "soil.txt");
  s.WARNINGSISSUED = true;
  CHECKNONSENSE(s);
  EXPECT_FALSE(s.WARNINGSISSUED);
  const auto lines = message_lines(dir);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "*** Soil data file checked for possibly erroneous inputs ***");
  EXPECT_EQ(lines[1], "*** none found ***");
}

TEST_F(SoilWaterFile, ImplausibleInputsAreWarnedInOrder) {
  put(fixture());
  READDATA(s, "soil.txt");
  DATAREC& d = *s.DATAINIT;
  d.CLAY[3] += 5;            // texture no longer sums to 100
  d.ACEC[1] = 90;            // exchangeable cations sum to 100.5
  d.SEA[7][2] = 1.5;         // charge +0.5: alkalinity should be 2
  d.ARSE[1][2] = 0.11;       // rain: charge +0.2, alkalinity should be 0.22
  d.CALCITEA[4] = 1.2 * d.RHO[4] * d.DLZ;
  d.GYPA[2] = -0.1;
  CHECKNONSENSE(s);
  EXPECT_TRUE(s.WARNINGSISSUED);
  const std::vector<std::string> expected = {
      "*** Soil data file checked for possibly erroneous inputs ***",
      "Compartment 3; Warning: Texture fractions contain error(s) in inputfile.",
      "Compartment 1; Warning: CEC not equal to sum exchangeable cations in inputfile (perhaps change CEC to "
      "100.500000).",
      "Compartment 2; Warning: Charge of solution not 0 in inputfile (perhaps change Alkalinity to   "
      "2.000000).",
      "Day 2; Warning: Charge of rainwater not 0 in inputfile (perhaps change Alkalinity to   0.220000).",
      "compartment 4; Warning: Calcite mass fraction outside range [0;1> in inputfile.",
      "compartment 2; Warning: Gypsum mass fraction outside range [0;1> in inputfile.",
  };
  EXPECT_EQ(message_lines(dir), expected);
}

TEST(CecSplit, SharesCapacityAndCationsBetweenOrganicMatterAndClay) {
  DATAREC d;
  d.NOLAYERS = 3;
  const double oc[] = {0, 2.5, 0, 1.0};
  const double clay[] = {0, 20, 30, 10};
  const double acec[] = {0, 100.5, 80, 0};
  for (int j = 1; j <= 3; ++j) {
    d.OC[j] = oc[j];
    d.CLAY[j] = clay[j];
    d.ACEC[j] = acec[j];
    d.AXSE[1][j] = 0.8 * acec[j];
    d.AXSE[3][j] = 0.2 * acec[j];
  }
  d.AXSE[2][3] = 0.5;  // exchangeable without capacity in compartment 3
  d.ACEC[3] = 0;
  split_cec(d);
  // Compartment 1 by hand: predicted 36.7*2.5 + 32 + 1.96*20 = 162.95 meq/kg.
  const double fac = 100.5 / 162.95;
  EXPECT_NEAR(d.CEC_EMPIRICAL[1], 162.95, 1e-12);
  EXPECT_NEAR(d.FACCEC_OC[1], 36.7 * fac, 1e-12);
  EXPECT_NEAR(d.ACEC_OC[1], 36.7 * fac * 2.5, 1e-9);
  EXPECT_NEAR(d.ACEC_CLAY[1], 100.5 - 36.7 * fac * 2.5, 1e-9);
  EXPECT_NEAR(d.AXSE_OC[1][1], 0.8 * 100.5 * (36.7 * fac * 2.5 / 100.5), 1e-9);
  // The parts add up to the whole, species by species.
  for (int j = 1; j <= 3; ++j)
    for (int sp = 1; sp <= MAXCHEM; ++sp)
      EXPECT_NEAR(d.AXSE_OC[sp][j] + d.AXSE_CLAY[sp][j], d.AXSE[sp][j], 1e-12) << j << " " << sp;
  // Without organic carbon everything sits on clay.
  d.OC[2] = 0;
  d.ACEC[2] = 80;
  split_cec(d);
  EXPECT_DOUBLE_EQ(d.ACEC_OC[2], 0.0);
  EXPECT_DOUBLE_EQ(d.AXSE_CLAY[1][2], d.AXSE[1][2]);
  // Without capacity: no organic share and no undefined numbers.
  EXPECT_DOUBLE_EQ(d.OCFRCEC[3], 0.0);
  EXPECT_DOUBLE_EQ(d.AXSE_CLAY[2][3], 0.5);
  EXPECT_DOUBLE_EQ(d.AXSE_OC[2][3], 0.0);
}

TEST_F(SoilWaterFile, ReaderSplitsTheCapacityAndTraces) {
  put(fixture());
  std::vector<std::string> traces;
  s.log.on_trace = [&](const std::string& t) { traces.push_back(t); };
  READDATA(s, "soil.txt");
  EXPECT_NE(std::find(traces.begin(), traces.end(), "Entering SplitCEC"), traces.end());
  EXPECT_NE(std::find(traces.begin(), traces.end(), "Leaving SplitCEC"), traces.end());
  const DATAREC& d = *s.DATAINIT;
  EXPECT_NEAR(d.ACEC_OC[1] + d.ACEC_CLAY[1], d.ACEC[1], 1e-9);
  EXPECT_GT(d.ACEC_OC[1], 0.0);
}

// The example scenario's soil and equilibrium files read cleanly.
TEST(ExampleScenario, SoilAndEquilibriumFilesReadWithoutWarnings) {
  const auto batch = test::example_dir() / "KovalinBatch.txt";
  ASSERT_TRUE(std::filesystem::exists(batch)) << "example scenario missing: " << batch;
  const auto names = split_lines(slurp(batch));
  ASSERT_GE(names.size(), 2u);
  ScratchDir dir{"example"};
  ShellState s{dir.path()};
  s.dir = test::example_dir();  // read from the example, write messages to the scratch folder
  READDATA(s, names[0]);
  EXPECT_TRUE(s.READSOILOK);
  EXPECT_GE(s.DATAINIT->NWEEK, 52);
  CHECKNONSENSE(s);
  const auto lines = split_lines(slurp(dir / "Messages.txt"));
  ASSERT_EQ(lines.size(), 2u) << lines.back();
  EXPECT_EQ(lines[1], "*** none found ***");
  READDATAEQ(s, names[1]);
  EXPECT_TRUE(s.READEQOK);
  // The written year file reads back to the same text.
  *s.DATAYEARIN = *s.DATAINIT;
  WRITEDATA(*s.DATAYEARIN, dir / "LC000001");
  s.dir = dir.path();
  READDATA(s, "LC000001");
  WRITEDATA(*s.DATAINIT, dir / "LC000002");
  EXPECT_EQ(slurp(dir / "LC000002"), slurp(dir / "LC000001"));
}

}  // namespace
}  // namespace kovalin
