#include "model/minerals/weathering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/errors.h"
#include "core/textio.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::ScratchDir;
using Params = std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1>;

// Every branch of every mineral switched off.
Params all_off() {
  Params given{};
  for (auto& row : given) row.fill(-999);
  return given;
}

// One compartment (node 2) of 100 mm at 25 degrees, pH 7, 0.3 water,
// texture 20 % clay, 30 % silt, 50 % sand of which 30 % fine sand.
std::unique_ptr<ProcessModel> make_pm(const Params& given) {
  auto pm = std::make_unique<ProcessModel>();
  pm->KK = 3;
  pm->frame.DLZ = 100;
  pm->heat.TEM[2] = 25;
  pm->chem.PH[2] = 7;
  pm->water.W[2] = 0.3;
  pm->soil.CLAYM[2] = 20;
  pm->soil.SILTM[2] = 30;
  pm->soil.SANDM[2] = 50;
  pm->soil.FINESANDM[2] = 30;
  pm->chem.KSP = 1e30;  // no gibbsite limit unless a test sets one
  pm->weathering.MINDISPAR = mindispar_in_use(given);
  for (int s = 1; s <= 16; ++s) pm->sol.SE[s][2] = 0.1;
  return pm;
}

constexpr double ATOT = 0.3 * 0.3 + 2.2 * 0.3 + 8.0 * 0.2;  // m2/g of the fine earth
constexpr double SECONDS = 86400;

TEST(Weathering, MineralWithoutRateConstantsNeverDissolves) {
  Params given = all_off();
  auto pm = make_pm(given);
  for (int m = 1; m <= 14; ++m) pm->weathering.WE.MINPOOLS[m][2] = 10.0 * m;
  pm->weathering.WE.WE_KPOOL[2] = 5;
  const WEATHERINGREC before = pm->weathering.WE;
  const SPECIES_PROFILE se = pm->sol.SE;
  for (int d = 0; d < 50; ++d) WE_DAILY(*pm);
  for (int m = 1; m <= 16; ++m) EXPECT_EQ(pm->weathering.WE.MINPOOLS[m][2], before.MINPOOLS[m][2]);
  EXPECT_EQ(pm->weathering.WE.WE_KPOOL[2], 5.0);
  EXPECT_EQ(pm->weathering.WE.WE_SIPEDOGENIC[2], 0.0);
  EXPECT_EQ(pm->sol.SE, se);
}

// With a single mineral f = 1: the daily loss is ATOT r M 1000 T s (mol),
// the molar mass cancelling; r = aH^n kH + aOH^m kOH.
TEST(Weathering, RateLawAcidAndAlkalineBranches) {
  struct Case { double pH; double tem; };
  const Case cases[] = {{7, 25}, {4.5, 25}, {9.5, 25}, {7, 5}, {5.5, 35}};
  const double logkH = -10, EaH = 60, n = 0.5, logkOH = -12, EaOH = 45, mo = 0.3;
  for (const Case& c : cases) {
    Params given = all_off();
    given[1][MIN_ALBITE] = logkH;
    given[2][MIN_ALBITE] = EaH;
    given[3][MIN_ALBITE] = n;
    given[4][MIN_ALBITE] = logkOH;
    given[5][MIN_ALBITE] = EaOH;
    given[6][MIN_ALBITE] = mo;
    auto pm = make_pm(given);
    pm->chem.PH[2] = c.pH;
    pm->heat.TEM[2] = c.tem;
    const double mass = 50;  // kg
    pm->weathering.WE.MINPOOLS[MIN_ALBITE][2] = mass;
    WE_DAILY(*pm);

    const double aH = std::pow(10.0, -c.pH), aOH = std::pow(10.0, c.pH - 14);
    const double arrh = 1 / 298.15 - 1 / (c.tem + 273.15);
    const double acid = std::pow(aH, n) * 1e-10 * std::exp(EaH / 0.008314 * arrh);
    const double alk = std::pow(aOH, mo) * 1e-12 * std::exp(EaOH / 0.008314 * arrh);
    const double mol = ATOT * (acid + alk) * mass * 1000 * SECONDS * 0.1;
    SCOPED_TRACE(c.pH);
    // Albite holds one Na per mole: the Na pool tells the moles dissolved.
    EXPECT_NEAR(-pm->weathering.WE.WE_NAPOOL[2] / mol, 1.0, 1e-12);
    EXPECT_LT(pm->weathering.WE.MINPOOLS[MIN_ALBITE][2], mass);
    if (c.pH == 7) {
      EXPECT_EQ(aH, 1e-7);
      EXPECT_EQ(aOH, 1e-7);
    }
    // Acid branch dominates below neutral, alkaline above (for these orders).
    if (c.pH < 6) { EXPECT_GT(acid, alk); }
    if (c.pH > 9) { EXPECT_GT(alk, acid); }
  }
}

// Mass balance of the elements: what a mineral loses appears in the
// solution (Ca, Mg, K, Na, Al), in the pedogenic pools (Si, Fe) and is
// taken from the locked pools, in its stoichiometric proportions.
TEST(Weathering, ReleaseFollowsStoichiometry) {
  struct Case { int m; double ca, mg, k, na, si, fe, al; };
  const Case cases[] = {
      {MIN_ALBITE, 0, 0, 0, 1, 3, 0, 1},
      {MIN_BIOTITE, 0, 1.5, 1, 0, 3, 1.5, 1},
      {MIN_ANORTHITE, 1, 0, 0, 0, 2, 0, 2},
      {MIN_ILLITE, 0.01, 0.02, 0.44, 0, 3.4, 0, 2.38},
      {MIN_MONTMORILLONITE, 0.04125, 0.37125, 0.0825, 0.0825, 4, 0, 1.67},
      {MIN_HORNBLENDE, 2, 4, 0, 0, 6.7, 0, 0},  // its Al is not released
      {MIN_FAYALITE, 0, 0, 0, 0, 1, 2, 0},
      {MIN_AMORPHITE, 0.5, 0, 0, 0, 1.5, 0, 0},  // composition below; negative Al ignored
  };
  for (const Case& c : cases) {
    Params given = all_off();
    given[1][c.m] = -9;
    given[3][c.m] = 0.4;
    auto pm = make_pm(given);
    pm->chem.PH[2] = 4;
    // Amorphite: O 4, Al -0.5, Ca 0.5, Si 1.5 (mol per mol).
    pm->link.AMORP = {0, 4, -0.5, 0.5, 0, 0, 0, 0, 1.5, 0, 0, 0, 0};
    pm->link.RFMAMORPHITE = 4 * 16.0 - 0.5 * 26.982 + 0.5 * 40.08 + 1.5 * 28.084;
    pm->weathering.WE.MINPOOLS[c.m][2] = 40;
    pm->weathering.WE.MINPOOLS[MIN_QUARTZ][2] = 60;  // inert here, but shares the surface
    pm->weathering.WE.WE_CAPOOL[2] = pm->weathering.WE.WE_MGPOOL[2] = pm->weathering.WE.WE_KPOOL[2] = pm->weathering.WE.WE_NAPOOL[2] = 100;
    pm->weathering.WE.WE_SIPOOL[2] = pm->weathering.WE.WE_FEPOOL[2] = pm->weathering.WE.WE_ALPOOL[2] = 100;
    const SPECIES_PROFILE se = pm->sol.SE;
    WE_DAILY(*pm);

    const double molar = c.m == MIN_AMORPHITE ? pm->link.RFMAMORPHITE : MINERAL_MOLAR_MASS[c.m];
    const double lost = (40 - pm->weathering.WE.MINPOOLS[c.m][2]) * 1000 / molar;  // mol
    ASSERT_GT(lost, 0) << c.m;
    const double water = 0.3 * 100;  // L/m2
    auto to_solution = [&](int s) { return (pm->sol.SE[s][2] - se[s][2]) * water / 1000; };
    SCOPED_TRACE(c.m);
    const double tol = 1e-9 * lost;
    EXPECT_NEAR(to_solution(SP_CA), c.ca * lost, tol);
    EXPECT_NEAR(to_solution(SP_MG), c.mg * lost, tol);
    EXPECT_NEAR(to_solution(SP_K), c.k * lost, tol);
    EXPECT_NEAR(to_solution(SP_NA), c.na * lost, tol);
    EXPECT_NEAR(to_solution(SP_AL), c.al * lost, tol);
    EXPECT_NEAR(pm->weathering.WE.WE_SIPEDOGENIC[2], c.si * lost, tol);
    EXPECT_NEAR(pm->weathering.WE.WE_FEPEDOGENIC[2], c.fe * lost, tol);
    EXPECT_NEAR(100 - pm->weathering.WE.WE_CAPOOL[2], c.ca * lost, tol);
    EXPECT_NEAR(100 - pm->weathering.WE.WE_SIPOOL[2], c.si * lost, tol);
    EXPECT_NEAR(100 - pm->weathering.WE.WE_ALPOOL[2], c.al * lost, tol);
    EXPECT_EQ(pm->weathering.WE.MINPOOLS[MIN_QUARTZ][2], 60.0);
    EXPECT_EQ(pm->sol.SE[SP_CL][2], se[SP_CL][2]);
  }
}

TEST(Weathering, AluminiumAboveGibbsiteSaturationPrecipitates) {
  Params given = all_off();
  given[1][MIN_KAOLINITE] = -8;
  given[3][MIN_KAOLINITE] = 0.5;
  auto pm = make_pm(given);
  pm->chem.PH[2] = 5;
  pm->chem.KSP = 1e8;  // limit 1000 * 1e8 * 1e-15 = 1e-4 mmol/L
  pm->sol.SE[SP_AL][2] = 0.05;
  pm->weathering.WE.MINPOOLS[MIN_KAOLINITE][2] = 80;
  pm->weathering.WE.GIBBSITEPOOL[2] = 2;
  WE_DAILY(*pm);
  const double released = (80 - pm->weathering.WE.MINPOOLS[MIN_KAOLINITE][2]) * 1000 / 258.132 * 2;
  const double limit = 1000 * 1e8 * std::pow(1e-5, 3);
  EXPECT_NEAR(pm->sol.SE[SP_AL][2], limit, 1e-18);
  // Aluminium balance (mol): solution before + released = solution after + new gibbsite.
  const double water = 30;
  EXPECT_NEAR(0.05 * water / 1000 + released,
              limit * water / 1000 + (pm->weathering.WE.GIBBSITEPOOL[2] - 2), 1e-12);
  EXPECT_GT(pm->weathering.WE.GIBBSITEPOOL[2], 2.0);

  // Below saturation nothing precipitates.
  auto under = make_pm(given);
  under->chem.PH[2] = 5;
  under->chem.KSP = 1e14;
  under->weathering.WE.MINPOOLS[MIN_KAOLINITE][2] = 80;
  WE_DAILY(*under);
  EXPECT_EQ(under->weathering.WE.GIBBSITEPOOL[2], 0.0);
  EXPECT_GT(under->sol.SE[SP_AL][2], 0.1);
}

TEST(Weathering, NodeWithoutMineralsAndAbsentUserMineral) {
  auto pm = make_pm(SoftConstants::default_mindispar());
  pm->KK = 4;
  pm->frame.DLZ = 100;
  for (int k = 2; k <= 3; ++k) {
    pm->heat.TEM[k] = 25;
    pm->chem.PH[k] = 6;
    pm->water.W[k] = 0.3;
    pm->soil.CLAYM[k] = 20;
    pm->soil.SILTM[k] = 30;
    pm->soil.SANDM[k] = 50;
  }
  // Node 2 empty; node 3 holds only an Amorphite whose composition is empty.
  pm->link.RFMAMORPHITE = -999;
  pm->weathering.WE.MINPOOLS[MIN_AMORPHITE][3] = 7;
  const SPECIES_PROFILE se = pm->sol.SE;
  WE_DAILY(*pm);
  EXPECT_EQ(pm->weathering.EMPTYNODES, 1);
  EXPECT_EQ(pm->weathering.WE.MINPOOLS[MIN_AMORPHITE][3], 7.0);
  EXPECT_EQ(pm->sol.SE, se);
  for (int k = 2; k <= 3; ++k) EXPECT_FALSE(std::isnan(pm->weathering.WE.WE_SIPEDOGENIC[k]));
}

TEST(Weathering, DryNodeRestsAndItsWetNeighbourWeathers) {
  // Two equal compartments, one without water: the dry one keeps its
  // minerals and its (empty) solution finite; the wet one weathers.
  auto pm = make_pm(SoftConstants::default_mindispar());
  pm->KK = 4;
  for (int k = 2; k <= 3; ++k) {
    pm->heat.TEM[k] = 25;
    pm->chem.PH[k] = 5;
    pm->soil.CLAYM[k] = 20;
    pm->soil.SILTM[k] = 30;
    pm->soil.SANDM[k] = 50;
    pm->soil.FINESANDM[k] = 30;
    pm->weathering.WE.MINPOOLS[MIN_ALBITE][k] = 50;
    pm->weathering.WE.MINPOOLS[MIN_KFELDSPAR][k] = 30;
    pm->weathering.WE.MINPOOLS[MIN_BIOTITE][k] = 10;
  }
  pm->water.W[2] = 0.0;
  pm->water.W[3] = 0.25;
  for (int s = 1; s <= 16; ++s) pm->sol.SE[s][2] = 0.0;
  const WEATHERINGREC before = pm->weathering.WE;
  WE_DAILY(*pm);
  for (int s = 1; s <= 16; ++s) EXPECT_TRUE(std::isfinite(pm->sol.SE[s][2])) << s;
  for (int m = 1; m <= NRMINERALS; ++m) EXPECT_EQ(pm->weathering.WE.MINPOOLS[m][2], before.MINPOOLS[m][2]);
  EXPECT_EQ(pm->weathering.WE.WE_NAPOOL[2], before.WE_NAPOOL[2]);
  EXPECT_LT(pm->weathering.WE.MINPOOLS[MIN_ALBITE][3], before.MINPOOLS[MIN_ALBITE][3]);
  EXPECT_GT(pm->sol.SE[SP_NA][3], 0.0);
  EXPECT_LT(pm->weathering.WE.WE_NAPOOL[3], before.WE_NAPOOL[3]);
}

// With the default parameters quartz dissolves by the alkaline branch only
// and releases only Si, to the pedogenic pool.
TEST(Weathering, DefaultQuartzReleasesOnlySilicon) {
  auto pm = make_pm(SoftConstants::default_mindispar());
  pm->chem.PH[2] = 8;
  pm->weathering.WE.MINPOOLS[MIN_QUARTZ][2] = 100;
  const SPECIES_PROFILE se = pm->sol.SE;
  WE_DAILY(*pm);
  EXPECT_LT(pm->weathering.WE.MINPOOLS[MIN_QUARTZ][2], 100.0);
  EXPECT_GT(pm->weathering.WE.WE_SIPEDOGENIC[2], 0.0);
  EXPECT_EQ(pm->sol.SE, se);
  EXPECT_EQ(pm->weathering.MINDISPAR[1][MIN_QUARTZ], 0.0);
}

// The year file of tests/data/carbon (compartments 1 and 2), the result file
// written back and read again.
TEST(Weathering, YearFileAndResultFile) {
  ScratchDir dir("we-files");
  std::filesystem::copy_file(test::test_data("carbon/WE000001"), dir / "WE000001");
  auto pm = std::make_unique<ProcessModel>();
  pm->link.dir = dir.path();
  pm->link.FILEWE = "WE000001";
  pm->link.MINDISPAR_IN_USE = mindispar_in_use(SoftConstants::default_mindispar());
  pm->KK = 4;
  WE_INIT(*pm);
  const WEATHERINGREC& we = pm->weathering.WE;
  EXPECT_EQ(we.MINPOOLS[1][2], 10.5);
  EXPECT_EQ(we.MINPOOLS[16][2], 18.0);
  EXPECT_EQ(we.MINPOOLS[1][3], 20.5);
  EXPECT_EQ(we.GIBBSITEPOOL[2], 0.25);
  EXPECT_EQ(we.GIBBSITEPOOL[3], 0.5);
  EXPECT_EQ(we.WE_CAPOOL[3], 1.5);
  EXPECT_EQ(we.WE_SIPOOL[3], 102.0);
  EXPECT_EQ(we.WE_ALPOOL[2], 20.0);
  EXPECT_EQ(we.WE_SIPEDOGENIC[3], 0.125);
  EXPECT_EQ(we.MINPOOLS[1][1], 0.0);
  EXPECT_EQ(pm->weathering.MINDISPAR, pm->link.MINDISPAR_IN_USE);
  EXPECT_EQ(pm->weathering.MINNAMES[MIN_KFELDSPAR], "K-Feldspar");

  pm->weathering.WE.MINPOOLS[5][3] = 1.0 / 3.0;
  pm->weathering.WE.WE_FEPEDOGENIC[2] = -0.15625;
  WE_EXIT(*pm);
  const auto lines = split_lines(test::slurp(dir / "WE000001.out"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "[Mass of minerals (kg)]");
  EXPECT_EQ(lines[1],
            "[Layer Albite K-Feldspar Muscovite Biotite Quartz Chlorite AnorthiteForsterite Augite "
            "Kaolinite Illite Montmorillonite Hornblende Fayalite Gibbsite Amorphite Otherite]");
  EXPECT_EQ(lines[2].substr(0, 29), "  2  1.0500000000000000E+001 ");
  EXPECT_EQ(lines[2].size(), 4u + 16 * 25);
  EXPECT_EQ(lines[3].substr(0, 4), "  3 ");
  EXPECT_EQ(lines[4], "[Cations still locked in minerals]");
  EXPECT_EQ(lines[5],
            "[layer Gibbsite Al (mol)          Ca (mol)          Mg (mol)          K  (mol)"
            "          Na (mol)          Si (mol)          Fe (mol)          Al (mol)]         "
            "PedogenicFe (mol) PedogenicSi (mol) ");
  EXPECT_EQ(lines[6].size(), 3u + 10 * 25);
  EXPECT_NE(lines[6].find(" -1.5625000000000000E-001"), std::string::npos);

  // The result file has the layout of the year file: it reads back exactly.
  auto back = std::make_unique<ProcessModel>();
  back->link = pm->link;
  back->link.FILEWE = "WE000001.out";
  back->KK = 4;
  WE_INIT(*back);
  for (int k = 2; k <= 3; ++k) {
    for (int m = 1; m <= 16; ++m) EXPECT_EQ(back->weathering.WE.MINPOOLS[m][k], pm->weathering.WE.MINPOOLS[m][k]);
    EXPECT_EQ(back->weathering.WE.WE_FEPEDOGENIC[k], pm->weathering.WE.WE_FEPEDOGENIC[k]);
    EXPECT_EQ(back->weathering.WE.WE_NAPOOL[k], pm->weathering.WE.WE_NAPOOL[k]);
  }
  back->link.FILEWE = "WE404040";
  EXPECT_THROW(WE_INIT(*back), InOutError);
}

}  // namespace
}  // namespace kovalin
