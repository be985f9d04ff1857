// The run description: the order of its sections, the series tables with
// the mass turbated per year, and the description of a run without series.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/textio.h"
#include "shell/outputs/run_description.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::write_text;

std::vector<std::string> describe(const fs::path& dir, const RunDescription& d) {
  {
    TextWriter m(dir / "monitor.txt");
    BESCHRIJF_SCENARIO(m, dir, d);
  }
  return split_lines(test::slurp(dir / "monitor.txt"));
}

size_t index_of(const std::vector<std::string>& lines, const std::string& text) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == text) return i;
  ADD_FAILURE() << "no line \"" << text << "\"";
  return lines.size();
}

TEST(RunDescription, BioturbationMassOfALinearlyGrowingFraction) {
  // Fraction 0 at the surface growing to 0.01 at 100 mm over compartments of
  // 50 mm with bulk densities 1.0, 2.0 and 2.0: f(d) = 0.0001 d, so the
  // mass is 10 x 0.0001 x (1.0 x (0 + .. + 49) + 2.0 x (50 + .. + 99) +
  // 2.0 x 100) Mg/ha.
  PROFILE rho{};
  rho[1] = 1.0;
  rho[2] = 2.0;
  rho[3] = 2.0;
  const double M = bioturbation_mass(0, 100, 100, 0, 0.01, 0, rho, 50);
  EXPECT_NEAR(M, 0.001 * (1225 + 2 * 3725 + 2 * 100), 1e-9);
  EXPECT_EQ(fmt_f(M, 5, 1), "  8.9");
  // Below the maximal depth the fraction falls to the deepest one; equal
  // shallow and maximal depths mix at the mean of their fractions.
  EXPECT_NEAR(bioturbation_mass(0, 0, 0, 0.2, 0.4, 0, rho, 50), 0.3 * 10, 1e-12);
  EXPECT_NEAR(bioturbation_mass(0, 0, 2, 0.2, 0.2, 0.0, rho, 50), (0.2 + 0.1 + 0) * 10, 1e-12);
  // No depth range, no mass; a range below the profile holds no soil.
  EXPECT_EQ(bioturbation_mass(10, 10, 5, 0.1, 0.1, 0.1, rho, 50), 0);
  EXPECT_EQ(bioturbation_mass(20000, 20000, 20001, 0.1, 0.1, 0.1, rho, 50), 0);
}

TEST(RunDescription, RunWithoutSeriesInItsOrder) {
  test::ScratchDir dir{"describe-plain"};
  RunDescription d;
  d.years = 15000;
  d.soil_file = "/data/site/Soil.txt";
  d.equil_file = "/data/site/Eq.txt";
  d.weathering_file = "/data/site/Min.txt";
  d.carbon_file = "/data/site/C.txt";
  d.bbc_item = "Always free ";
  d.salt_loss = 0;
  d.clay_migration = false;
  d.latitude = 52.5;
  const auto lines = describe(dir.path(), d);
  EXPECT_EQ(lines[0], "KovalinDEVELOP2.25.1 .");
  EXPECT_EQ(lines[4], "Kovalin simulates water flow with the Richards Equation.");
  EXPECT_EQ(lines[5], " Bottom Boundary Condition (drainage):  Always free ");
  EXPECT_EQ(lines[index_of(lines, "Inputfile Year1 weathering submodel : /data/site/WE000001")],
            "Inputfile Year1 weathering submodel : /data/site/WE000001");
  // The sections follow each other in their order, each series a NO line
  // and an empty line.
  const char* const order[] = {"**** Scenario ****",
                               "Simulation period: 15000BP - present.",
                               "Bioturbation   : NO.",
                               "Climate variation: NO.",
                               "Inorganic fertilizers: NO.",
                               "Events: NO.",
                               "Site characteristics:",
                               "Latitude (degrees)        :  5.2500000000000000E+001",
                               "Loss of calcite, gypsum will affect: Clay % only.",
                               "No clay migration simulated.",
                               "Physical weathering (due to temperature fluctuations) simulated.",
                               "Soft Constants (SoftConstants.txt): No such file found so default "
                               "values used.",
                               "*** RESULTS ***",
                               "         files LC000001. to LC015000. (chemistry)",
                               "         file <Ectorganic.out>",
                               "Time-depth diagrams  :",
                               "         Alkalinity(mmol-perl).tdd"};
  size_t previous = 0;
  for (const char* text : order) {
    const size_t at = index_of(lines, text);
    EXPECT_GT(at, previous) << text;
    previous = at;
  }
  for (const char* series : {"Bioturbation   : NO.", "Climate variation: NO.",
                             "Inorganic fertilizers: NO.", "Events: NO."})
    EXPECT_EQ(lines[index_of(lines, series) + 1], "") << series;
  EXPECT_EQ(lines.back(), "         Pedogenic-Si(molperm2).tdd");
  EXPECT_EQ(lines.size() - index_of(lines, "Time-depth diagrams  :") - 1, 88u);
}

TEST(RunDescription, SeriesTablesAndContinuation) {
  test::ScratchDir dir{"describe-series"};
  RunDescription d;
  d.years = 100;
  d.DLZ = 50;
  d.RHO[1] = 1.0;
  d.RHO[2] = 2.0;
  d.RHO[3] = 2.0;
  d.continuation = true;
  d.bioturbation = d.climate = d.fertilization = d.events = true;
  write_text(dir / "bioturbINT.txt", "1 0 100 100 0.000 0.010 0.000  SET data\n"
                                     "2 0 100 100 0.000 0.010 0.000  interpolated data\n");
  write_text(dir / "Climate.txt", "YearBP P EP JanT JulT Plants Manure Vegetation Period\n"
                                  "100 700 550 1.5 17.3 3.5 0 deciduouswood early\n"
                                  "150 650 500 0 16 3.5 0 grassscrub older\n");
  write_text(dir / "fertilization.txt", "YearBP Ca Mg Na K Cl SO4 HCO3 CO3\n40 0 0 0 1 1 0 0 0 x\n");
  write_text(dir / "Events.txt", "SimulationYear Event No.Compartments Values\n");
  const auto lines = describe(dir.path(), d);
  index_of(lines, "This is a continued run and the final data of the preceding run were read "
                  "from <continue.rec>");
  // Bioturbation: simulated year 1 lies 100 years before present; the mass
  // turbated is that of the linearly growing fraction.
  const size_t bio = index_of(lines, "Bioturbation   : YES (specified hereunder):");
  EXPECT_EQ(lines[bio + 3],
            "  100        0        100        100        0.0000        0.0100        0.0000       8.9");
  EXPECT_EQ(lines[bio + 4].substr(0, 5), "   99");
  // Climate: the line at N years before present is simulated year 1; an
  // older line is not shown.
  const size_t cli = index_of(lines, "Climate variation: YES (specified hereunder):");
  EXPECT_EQ(lines[cli + 2], "   100        1  700.0  550.0   1.5  17.3  3.5 0 deciduouswood early");
  EXPECT_EQ(lines[cli + 3], "Nonspecified years: linear interpolation or constant continuation.");
  const size_t fer = index_of(lines, "Inorganic fertilizers: YES (specified hereunder):");
  EXPECT_EQ(lines[fer + 1], "YearBP Ca Mg Na K Cl SO4 HCO3 CO3");
  EXPECT_EQ(lines[fer + 2], "    40  0 0 0 1 1 0 0 0 x");
  // An event file with its header only.
  const size_t ev = index_of(
      lines, "Erosion/deposition/shallow water table/VGNChange events: YES (specified hereunder):");
  EXPECT_EQ(lines[ev + 1], "BPYear Event No.Compartments Values");
  EXPECT_EQ(lines[ev + 2], "  No data in Events file!");
  EXPECT_EQ(lines[ev + 3], "Nonspecified years: NO EVENTS.");
  EXPECT_EQ(lines[ev + 4], "Attention: This scenario covers 100 years BP - present!");
}

}  // namespace
}  // namespace kovalin
