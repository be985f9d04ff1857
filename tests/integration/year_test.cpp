// One process-model year from a state read from the example scenario and
// reshaped in the test: files, log, hand-back, balances and the plausibility
// of what the processes hand back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/errors.h"
#include "model/frame/load_year.h"
#include "model/frame/percol.h"
#include "shell/inputs/carbon_files.h"
#include "shell/inputs/equil_constants_file.h"
#include "shell/run/shell_state.h"
#include "shell/inputs/soft_constants_file.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/between_years/vegetation_of_year.h"
#include "shell/inputs/weathering_files.h"
#include "support/test_support.h"
#include "year_fixture.h"

namespace kovalin {
namespace {

class YearTest : public ::testing::Test, public test::ExampleYear {};

TEST_F(YearTest, RichardsYearWritesItsReportsAndHandsBack) {
  shorten(24);
  run_year();
  const ProcessModel& pm = *st->pm;
  const DATAREC& in = *st->DATAYEARIN;
  const DATAREC& out = *st->DATAYEAROUT;

  // Reports and log.
  const std::string report = test::slurp(dir / "LC000001.OUT");
  EXPECT_EQ(report.substr(0, report.find('\n')), "LC000001.OUT");
  EXPECT_NE(report.find(" Mass error                  :"), std::string::npos);
  const std::string log = test::slurp(dir / "PERCOL.log");
  EXPECT_NE(log.find("PERCOL is using 24 segments"), std::string::npos);
  EXPECT_NE(log.find(" Simulation complete."), std::string::npos);
  // NSUM 999: no daily log lines, one summary line per calendar month.
  EXPECT_EQ(log.find(" DAY1  Infiltration:"), std::string::npos);
  const std::string sum = test::slurp(dir / "LC000001.SUM");
  EXPECT_EQ(sum.rfind("     Years      Year     Month", 0), 0u);
  EXPECT_EQ(std::count(sum.begin(), sum.end(), '\n'), 13);  // header + 12 months
  EXPECT_TRUE(std::filesystem::exists(dir / "LC000001.BTC"));
  EXPECT_TRUE(std::filesystem::exists(dir / "RC000001.out"));
  EXPECT_TRUE(std::filesystem::exists(dir / "WE000001.out"));

  // Water balance of the year within 1 mm; the rain of the year arrived.
  EXPECT_LT(std::fabs(pm.water.WATBAL), 1.0);
  EXPECT_GT(pm.water.CRAIN, 500.0);
  EXPECT_GT(pm.water.CLW + pm.water.CTRANA + pm.water.CEVAPA, 300.0);
  // Actual rates never exceed their potentials.
  EXPECT_LE(pm.water.CTRANA, pm.water.CTRANP + 1e-6);
  EXPECT_LE(pm.water.CEVAPA, pm.water.CEVAPP + 1e-6);

  // Hand-back: compartment k from node k + 1; nothing beyond the profile.
  for (int k = 1; k <= 24; ++k) {
    EXPECT_DOUBLE_EQ(out.AW[k], pm.water.W[k + 1]);
    EXPECT_DOUBLE_EQ(out.AH[k], pm.water.H[k + 1] / 102.2);
    EXPECT_GT(out.PH[k], 7.0) << k;  // calcareous loess
    EXPECT_LT(out.PH[k], 8.8) << k;
    EXPECT_GT(out.EC[k], 0.0) << k;
  }
  EXPECT_EQ(out.AW[25], in.AW[25]);
  EXPECT_EQ(out.NOLAYERS, 24);

  // Temperatures follow the weekly air temperatures: the yearly mean of the
  // topsoil is near the mean of the weekly air temperatures.
  double air = 0;
  for (int w = 1; w <= 52; ++w) air += in.AVETEM[w];
  air /= 52;
  EXPECT_NEAR(out.TEMPGEM[1], air, 3.0);

  // Carbon, CO2 and minerals changed over the year.
  EXPECT_NE(out.ROTHC.DPMPOOL[1], in.ROTHC.DPMPOOL[1]);
  EXPECT_GT(out.ROTHC.CO2POOL[1] + out.ROTHC.ECTOCO2POOL, 0.0);
  EXPECT_GT(out.APCO2[2], pm.link.PCO2ATM);
  bool mineral_lost = false;
  for (int m = 1; m <= NRMINERALS; ++m)
    if (out.WE.MINPOOLS[m][1] < in.WE.MINPOOLS[m][1]) mineral_lost = true;
  EXPECT_TRUE(mineral_lost);
}

TEST_F(YearTest, PlantNutrientsTakenUpAreHeldOrReleasedAgain) {
  // Over a year, for every cation the plants take up: what they took up is
  // the gain of the organic pools plus what the pools released to the soil
  // solution and to the surface applications, plus the uptake of the last
  // day, which returns to the pools on the next day.
  shorten(24);
  const auto start = std::make_unique<DATAREC>(*st->DATAYEARIN);
  const DATAREC& in = *start;
  run_year();
  const ProcessModel& pm = *st->pm;
  const double V = pm.chem.VOLUME;
  for (int c : {SP_CA, SP_MG, SP_K, SP_NA}) {
    double before = 0, after = 0, pending = 0, to_surface = 0;
    for (int j = 0; j <= 24; ++j)
      before += in.CHEMDPMPOOL[c][j] + in.CHEMRPMPOOL[c][j] + in.CHEMBIOPOOL[c][j] +
                in.CHEMHUMPOOL[c][j] + in.CHEMIOMPOOL[c][j];
    for (int k = 1; k <= pm.KK - 1; ++k) {
      after += pm.carbon.CHEMDPMPOOL[c][k] + pm.carbon.CHEMRPMPOOL[c][k] + pm.carbon.CHEMBIOPOOL[c][k] +
               pm.carbon.CHEMHUMPOOL[c][k] + pm.carbon.CHEMIOMPOOL[c][k];
      pending += pm.sol.DUSE[c][k];
    }
    for (int f = 1; f <= in.IFR + 1; ++f)
      to_surface += (pm.sol.FER[f][c] - (f <= in.IFR ? in.FER[c][f] : 0.0)) * 1000;  // mmol/m2
    const double uptake = pm.sol.CUSE[c] * V;
    const double held = (after - before) * V;
    const double mineralised = pm.sol.CMINER[c] * V;
    ASSERT_GT(uptake, 0.0) << c;  // mmol/m2
    EXPECT_GT(to_surface, 0.01 * uptake) << c;
    EXPECT_NEAR(uptake, held + mineralised + to_surface + pending * V, 1e-9 * uptake)
        << "species " << c << ": held " << held << ", mineralised " << mineralised
        << ", to the surface " << to_surface << ", pending " << pending * V;
  }
}

TEST_F(YearTest, CapacityYearKeepsTheWaterBalance) {
  shorten(40);
  st->DATAYEARIN->IFLOW = 2;
  run_year();
  const ProcessModel& pm = *st->pm;
  EXPECT_LT(std::fabs(pm.water.WATBAL), 1.0);
  EXPECT_GT(pm.water.CRAIN, 500.0);
  const std::string report = test::slurp(dir / "LC000001.OUT");
  EXPECT_NE(report.find("  SEEPMOD used the capacity model."), std::string::npos);
}

TEST_F(YearTest, TooManyCompartmentsStopTheYearBeforeItRuns) {
  DATAREC& d = *st->DATAYEARIN;
  d.PDEPTH = 201 * d.DLZ;  // 201 compartments: 203 nodes
  ProcessModel& pm = *st->pm;
  pm.link.FILE0 = "LC000001";
  pm.link.FILEWE = "WE000001";
  test::write_text(dir / "LC000001", "placeholder\n");
  st->DATAYEAROUT->AW[1] = -1;  // must stay untouched
  try {
    PERCOL(pm);
    FAIL() << "the year ran";
  } catch (const InOutError& e) {
    EXPECT_NE(std::string(e.what()).find("LC000001"), std::string::npos);
  }
  EXPECT_EQ(st->DATAYEAROUT->AW[1], -1);
  const std::string log = test::slurp(dir / "PERCOL.log");
  EXPECT_NE(log.find("Depth node array too small - increase LL."), std::string::npos);
}

// The loader alone.
class LoaderTest : public YearTest {
 protected:
  void load() {
    ProcessModel& pm = *st->pm;
    reset_module_state(pm);
    pm.io.FLOG.open(dir / "PERCOL.log");
    pm.io.BFLOG = true;
    load_year_constants(pm);
    READCNEW(pm);
    pm.io.FLOG.close();
    pm.io.BFLOG = false;
  }
};

TEST_F(LoaderTest, NodesShiftByOneAndPotentialsConvertToMillimetres) {
  DATAREC& d = *st->DATAYEARIN;
  d.PDEPTH = 1000;
  d.DLZ = 50;
  d.AH[3] = -15;
  d.CLAY[1] = 33;
  load();
  const ProcessModel& pm = *st->pm;
  EXPECT_EQ(pm.KK, 22);
  EXPECT_NE(test::slurp(dir / "PERCOL.log").find("PERCOL is using 20 segments"), std::string::npos);
  EXPECT_DOUBLE_EQ(pm.soil.CLAY[2], 33);  // compartment 1 is node 2
  EXPECT_DOUBLE_EQ(pm.soil.CLAY[1], 33);  // the surface node copies node 2
  EXPECT_DOUBLE_EQ(pm.soil.AH[4], -15);   // still kPa after loading
  // The year start converts: -15 kPa is -1533 mm.
  EXPECT_DOUBLE_EQ(pm.soil.AH[4] * 102.2, -1533.0);
}

TEST_F(LoaderTest, WaterTableDepthBecomesHeightAboveTheBottomNode) {
  DATAREC& d = *st->DATAYEARIN;
  d.PDEPTH = 1000;
  d.DLZ = 50;
  d.BBC = 1;
  d.ABBPOT = 800;
  load();
  EXPECT_DOUBLE_EQ(st->pm->frame.ABBPOT, 225.0);
}

// A water table inside the profile wets the compartments below and above it
// at the start of the year: the start solution is diluted, so the chloride
// (no mineral holds it) in the profile keeps its amount. The dilution used to
// act on the still-empty working array, and the solute amount grew with the
// added water.
TEST_F(LoaderTest, WaterTableAtTheStartDilutesAndKeepsTheSolutes) {
  DATAREC& d = *st->DATAYEARIN;
  shorten(24);
  d.BBC = 1;
  d.ABBPOT = 300;  // water table 300 mm below the surface
  d.PRIOR = 1;     // start from the water contents
  for (int k = 1; k <= 24; ++k) d.SEA[SP_CL][k] = 1.0;
  load();
  ProcessModel& pm = *st->pm;
  double before = 0;
  for (int i = 2; i <= pm.KK - 1; ++i) before += pm.sol.SEA[SP_CL][i] * pm.soil.AW[i] * pm.frame.DLZ;
  pm.io.F11.open(dir / "report.txt");
  pm.io.BF11 = true;
  pm.io.FLOG.open(dir / "PERCOL.log");
  pm.io.BFLOG = true;
  init_year(pm);
  double after = 0, wetter = 0;
  for (int i = 2; i <= pm.KK - 1; ++i) {
    after += pm.sol.SE[SP_CL][i] * pm.water.W[i] * pm.frame.DLZ;
    wetter += (pm.water.W[i] - pm.soil.AW[i]) * pm.frame.DLZ;
  }
  ASSERT_GT(wetter, 10.0);  // the table added water
  EXPECT_NEAR(after, before, 1e-9 * before);
}

TEST_F(LoaderTest, StonesReduceTheSaturatedWaterContent) {
  DATAREC& d = *st->DATAYEARIN;
  d.STONEPERC[2] = 0;
  d.STONEPERC[3] = 30;
  d.CLAY[3] = d.CLAY[2];
  d.OC[3] = d.OC[2];
  d.RHO[3] = d.RHO[2];
  load();
  const ProcessModel& pm = *st->pm;
  const double fine_earth = std::max(1.0 - pm.soil.RHO[3] / pm.soil.PARDEN[3], 0.05);
  EXPECT_NEAR(pm.water.TS[4], std::max(0.7 * fine_earth, 0.05), 1e-12);
}

TEST_F(LoaderTest, SteadyStateStartsSaturated) {
  DATAREC& d = *st->DATAYEARIN;
  d.IFLOW = 3;
  d.THETA1 = 999;
  load();
  const ProcessModel& pm = *st->pm;
  EXPECT_EQ(pm.frame.BBC, 2);
  EXPECT_EQ(pm.plant.KLPLT, 0);
  for (int i = 1; i <= pm.KK; ++i) EXPECT_DOUBLE_EQ(pm.soil.AW[i], pm.water.TS[i]);
}

// A water table at the surface: the compartments at the bottom of the
// shortened profile conduct at 0.1 %, so the profile fills up during the
// year. A saturated profile under rain takes no more water: the rain it
// cannot take is counted as "Could not infiltrate", the rain of the year is
// all accounted for, the water balance closes and no potential exceeds the
// hydrostatic potential below a surface at potential 0.
class SaturatedYearTest : public YearTest {};

TEST_F(SaturatedYearTest, FullProfileShedsTheRainAndKeepsTheBalance) {
  DATAREC& d = *st->DATAYEARIN;
  d.WATERTABLEDEPTH = 0;
  shorten(24);
  double rain = 0;
  for (int n = 1; n <= d.NIRRIG; ++n) rain += d.IRRIGA[n];
  run_year();
  const ProcessModel& pm = *st->pm;

  EXPECT_LT(std::fabs(pm.water.WATBAL), 1.0);
  // Rain in = infiltrated + could not infiltrate + still ponding.
  EXPECT_NEAR(pm.water.CRAIN + pm.water.EXCESS + pm.water.HEAD, rain, 1.0);
  EXPECT_GT(pm.water.EXCESS, 50.0);
  EXPECT_LT(pm.water.CRAIN, rain);
  for (int i = 2; i <= pm.KK - 1; ++i) EXPECT_LE(pm.water.H[i], (i - 1) * pm.frame.DLZ + 1.0) << i;
  // The lower half of the profile is saturated.
  for (int i = pm.KK / 2; i <= pm.KK - 1; ++i) EXPECT_GT(pm.water.W[i], 0.999 * pm.water.TS[i]) << i;
  // The report's last water mass error.
  const std::string report = test::slurp(dir / "LC000001.OUT");
  const std::string label = " Mass error                  :";
  const size_t at = report.rfind(label);
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(std::fabs(std::stod(report.substr(at + label.size(), 12))), 1.0);
}

}  // namespace
}  // namespace kovalin
