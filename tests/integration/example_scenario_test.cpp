// The bundled example scenario examples/loess: every input file goes through
// its reader in the order of the reading chain, the plausibility check finds
// nothing, and the data hold together physically (charge balance, exchange
// complex, calcite equilibrium, water and mass inventories, a temperate
// weather year). The chemical checks use textbook carbonate equilibria, not
// the model's own chemistry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/constants.h"
#include "shell/run/batch_file.h"
#include "shell/inputs/carbon_files.h"
#include "shell/inputs/equil_constants_file.h"
#include "shell/run/run_settings.h"
#include "shell/run/shell_state.h"
#include "shell/inputs/soft_constants_file.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/inputs/weathering_files.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;

const char* const SOIL = "LoessSoilWater.txt";
const char* const CONSTANTS = "EquilibriumConstants.txt";
const char* const CARBON = "LoessCarbon.txt";
const char* const MINERALS = "LoessMineralogy.txt";

void copy_example(const fs::path& to) {
  for (const auto& e : fs::directory_iterator(test::example_dir("loess")))
    if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
}

std::vector<std::string> lines_of(const fs::path& p) {
  std::vector<std::string> out;
  std::istringstream in(test::slurp(p));
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// Davies activity coefficient (the textbook form, A = 0.509 at 25 degC).
double davies(int z, double I) {
  const double s = std::sqrt(I);
  return std::pow(10.0, -0.509 * z * z * (s / (1 + s) - 0.3 * I));
}

// Equilibrium-constant indices of the file, 1..33.
enum : int { KH = 1, KW = 2, KA1 = 3, KA2 = 4, KD1 = 5, KD11 = 15, SP1 = 16, SP2 = 17, KSP = 18,
             KAL1 = 19, KAL2 = 20, KAL4 = 21 };

double k_at(const DATAREC& d, int b, int T) { return d.KVALUETABLE[b][T + 10]; }

// The example read once through the whole chain, shared by the checks.
class ExampleScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<ScratchDir>("kovalin-example");
    copy_example(dir_->path());
    st_ = std::make_unique<ShellState>(dir_->path());
    ShellState& st = *st_;
    CHECKSOFTCONSTANTS(st);
    INITCHEM(st);
    READDATA(st, SOIL);
    CHECKNONSENSE(st);
    READDATAEQ(st, CONSTANTS);
    READDATAC(st, CARBON);
    READDATAWE(st, MINERALS);
  }
  static void TearDownTestSuite() {
    st_.reset();
    dir_.reset();
  }
  static const DATAREC& d() { return *st_->DATAINIT; }
  static int n() { return d().NOLAYERS; }

  static std::unique_ptr<ScratchDir> dir_;
  static std::unique_ptr<ShellState> st_;
};
std::unique_ptr<ScratchDir> ExampleScenario::dir_;
std::unique_ptr<ShellState> ExampleScenario::st_;

TEST_F(ExampleScenario, EveryReaderAcceptsItsFileAndTheCheckFindsNothing) {
  EXPECT_TRUE(st_->READSOILOK);
  EXPECT_TRUE(st_->READEQOK);
  EXPECT_TRUE(st_->READCARBONOK);
  EXPECT_TRUE(st_->READWEATHEROK);
  EXPECT_FALSE(st_->WARNINGSISSUED);

  // The check's report in "Messages.txt": its heading directly followed by
  // the all-clear line, and no warning anywhere in the file.
  const auto msgs = lines_of(dir_->path() / "Messages.txt");
  const auto head = std::find(msgs.begin(), msgs.end(),
                              "*** Soil data file checked for possibly erroneous inputs ***");
  ASSERT_NE(head, msgs.end());
  ASSERT_NE(head + 1, msgs.end());
  EXPECT_EQ(*(head + 1), "*** none found ***");
  for (const auto& m : msgs) EXPECT_EQ(m.find("Warning"), std::string::npos) << m;

  EXPECT_EQ(n(), 80);
  EXPECT_DOUBLE_EQ(d().DLZ, 25.0);
  EXPECT_DOUBLE_EQ(d().PDEPTH, 2000.0);
}

TEST_F(ExampleScenario, ReportSettingsAndTimeSteppingAreThoseOfTheScenario) {
  EXPECT_EQ(d().PRNTOP2, 2);
  EXPECT_EQ(d().PRINT2, 999);
  EXPECT_EQ(d().PRNTAB, 2);
  EXPECT_EQ(d().INITFLG, 0);
  EXPECT_EQ(d().IFILE, 3);
  EXPECT_NEAR(d().NSUM, 999.0, 0.01);
  EXPECT_EQ(d().IFLOW, 1);  // ITERCH is only kept for the Richards option
  EXPECT_GT(d().DELM, 0.0);
  EXPECT_LE(d().DELM, 0.1);
  EXPECT_GE(d().ITERCH, 1);
}

TEST_F(ExampleScenario, TextureIsALoessAndTheFractionsSumToHundred) {
  for (int k = 1; k <= n(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(d().CLAY[k] + d().SILT[k] + d().SAND[k] + 1.7 * d().OC[k], 100.0, 1e-9);
    EXPECT_GE(d().SAND[k], 0.0);
    EXPECT_GE(d().CLAY[k], 10.0);  // loess: 10-20 % clay, 60-80 % silt
    EXPECT_LE(d().CLAY[k], 20.0);
    EXPECT_GE(d().SILT[k], 60.0);
    EXPECT_LE(d().SILT[k], 80.0);
    EXPECT_GT(d().RHO[k], 1.2);
    EXPECT_LT(d().RHO[k], 1.6);
    // Calcite as a mass fraction of the soil: about 12 %.
    const double calcite = d().CALCITEA[k] / (d().RHO[k] * d().DLZ);
    EXPECT_GT(calcite, 0.08);
    EXPECT_LT(calcite, 0.16);
  }
}

TEST_F(ExampleScenario, StartSolutionIsElectroneutralAndNearCalciteSaturation) {
  const DATAREC& r = d();
  for (int k = 1; k <= n(); ++k) {
    SCOPED_TRACE(k);
    const double cat = 2 * r.SEA[1][k] + 2 * r.SEA[2][k] + r.SEA[3][k] + r.SEA[4][k] + 3 * r.SEA[12][k];
    const double an = r.SEA[5][k] + 2 * r.SEA[6][k] + r.SEA[7][k];
    EXPECT_LT(std::fabs(cat - an) / (cat + an), 0.02);

    // Calcite saturation index at the start pCO2 and the mean soil
    // temperature (10 degC), free-ion approximation: alkalinity as HCO3-,
    // pH from the CO2 equilibrium, CO3 from the second dissociation.
    const double ca = r.SEA[1][k] / 1000, alk = r.SEA[7][k] / 1000;
    const double I = 0.5 * (4 * (ca + r.SEA[2][k] / 1000 + r.SEA[6][k] / 1000) +
                            (r.SEA[3][k] + r.SEA[4][k] + r.SEA[5][k] + r.SEA[7][k]) / 1000);
    const double g1 = davies(1, I), g2 = davies(2, I);
    const int T = 10;
    const double a_hco3 = g1 * alk;
    const double a_h = k_at(r, KA1, T) * k_at(r, KH, T) * r.APCO2[k] / a_hco3;
    const double a_co3 = k_at(r, KA2, T) * a_hco3 / a_h;
    const double si = std::log10(g2 * ca * a_co3 / k_at(r, SP2, T));
    EXPECT_NEAR(si, 0.0, 0.25);
    EXPECT_GT(-std::log10(a_h), 7.0);
    EXPECT_LT(-std::log10(a_h), 8.3);
  }
}

TEST_F(ExampleScenario, ExchangeableCationsMakeUpTheCecOfACalcareousSoil) {
  const DATAREC& r = d();
  for (int k = 1; k <= n(); ++k) {
    SCOPED_TRACE(k);
    const double sum = r.AXSE[1][k] + r.AXSE[2][k] + r.AXSE[3][k] + r.AXSE[4][k] + r.AXSE[10][k] +
                       r.AXSE[12][k];
    EXPECT_NEAR(sum, r.ACEC[k], 1e-3);
    EXPECT_GT(r.ACEC[k], 50.0);
    EXPECT_LT(r.ACEC[k], 200.0);
    EXPECT_GT(r.AXSE[1][k] / r.ACEC[k], 0.7);   // calcium dominates
    EXPECT_LT(r.AXSE[3][k] / r.ACEC[k], 0.05);  // not sodic
    EXPECT_LT((r.AXSE[10][k] + r.AXSE[12][k]) / r.ACEC[k], 0.01);  // no acidity at pH 8
  }
}

TEST_F(ExampleScenario, RainIsOneEventPerDaySummingToAHumidTemperateYear) {
  const DATAREC& r = d();
  ASSERT_EQ(r.NIRRIG, 365);
  double total = 0, max_event = 0;
  int wet = 0, dry_spell = 0, longest_dry = 0;
  for (int j = 1; j <= r.NIRRIG; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(r.AIRRBG[j], j);
    EXPECT_GE(r.IRRIGA[j], 0.0);
    // The event is over within its day.
    EXPECT_LE(r.FRAC1[j] + r.IRRIGA[j] / std::max(r.IRATEA[j], 1.0), 1.0);
    const double q = 2 * r.ARSE[1][j] + 2 * r.ARSE[2][j] + r.ARSE[3][j] + r.ARSE[4][j] - r.ARSE[5][j] -
                     2 * r.ARSE[6][j] - r.ARSE[7][j] + 3 * r.ARSE[12][j];
    EXPECT_LE(std::fabs(q), 1e-3);
    total += r.IRRIGA[j];
    max_event = std::max(max_event, r.IRRIGA[j]);
    if (r.IRRIGA[j] > 0) {
      ++wet;
      dry_spell = 0;
    } else {
      longest_dry = std::max(longest_dry, ++dry_spell);
    }
  }
  EXPECT_GE(total, 750.0);
  EXPECT_LE(total, 850.0);
  EXPECT_NEAR(st_->DEFAULTP, total, 1e-6);
  EXPECT_GE(wet, 120);  // a humid temperate climate: rain on a third to two thirds of the days
  EXPECT_LE(wet, 250);
  EXPECT_LT(longest_dry, 30);
  EXPECT_LT(max_event, 80.0);
}

TEST_F(ExampleScenario, WeeklyWeatherFollowsATemperateAnnualCycle) {
  const DATAREC& r = d();
  ASSERT_EQ(r.NWEEK, 53);
  double pan_year = 0, t_mean = 0;
  int coldest = 1, warmest = 1;
  for (int w = 1; w <= 52; ++w) {
    EXPECT_GT(r.PAN[w], 0.0);
    EXPECT_GT(r.AMP[w], 0.0);
    pan_year += r.PAN[w];
    t_mean += r.AVETEM[w] / 52;
    if (r.AVETEM[w] < r.AVETEM[coldest]) coldest = w;
    if (r.AVETEM[w] > r.AVETEM[warmest]) warmest = w;
  }
  pan_year += r.PAN[53] / 7;  // week 53 holds the last day of the year only
  EXPECT_GE(pan_year, 500.0);
  EXPECT_LE(pan_year, 600.0);
  EXPECT_NEAR(t_mean, 10.0, 1.0);
  EXPECT_TRUE(coldest <= 9 || coldest >= 49) << coldest;  // December to February
  EXPECT_TRUE(warmest >= 23 && warmest <= 35) << warmest;  // June to August
  // Rain exceeds evaporation: the loess is leached, as decalcification needs.
  EXPECT_GT(st_->DEFAULTP, st_->DEFAULTPE);
}

TEST_F(ExampleScenario, EquilibriumConstantsGiveTextbookCalciteWaterUnderAtmosphericCo2) {
  const DATAREC& r = d();
  // Calcite + water + CO2 at 10^-3.5 atm, 25 degC: 2 Ca = HCO3 and
  // Ca^3 = Ks K1 KH pCO2 / (4 K2 g_Ca g_HCO3^2). Textbook: Ca about
  // 0.5 mmol/L, pH about 8.3.
  const double p = std::pow(10.0, -3.5);
  const double K = k_at(r, SP2, 25) * k_at(r, KA1, 25) * k_at(r, KH, 25) / k_at(r, KA2, 25);
  double ca = 5e-4;
  for (int it = 0; it < 50; ++it) {
    const double I = 0.5 * (4 * ca + 2 * ca);
    const double g1 = davies(1, I), g2 = davies(2, I);
    ca = std::cbrt(K * p / (4 * g2 * g1 * g1));
  }
  const double I = 3 * ca;
  const double a_h = k_at(r, KA1, 25) * k_at(r, KH, 25) * p / (davies(1, I) * 2 * ca);
  EXPECT_GT(ca * 1000, 0.45);
  EXPECT_LT(ca * 1000, 0.55);
  EXPECT_NEAR(-std::log10(a_h), 8.3, 0.1);
}

TEST_F(ExampleScenario, EquilibriumConstantsHaveTheSenseAndTemperatureTrendTheChemistryNeeds) {
  const DATAREC& r = d();
  for (int b = 1; b <= MAXK; ++b) EXPECT_GT(r.KVALUES[b][1], 0.0) << b;
  // Ion pairs enter as dissociation constants: the pairs are stable, so the
  // constants are below 1; pairing is endothermic, so they fall with warming.
  for (int b = KD1; b <= KD11; ++b) {
    SCOPED_TRACE(b);
    EXPECT_LT(r.KVALUES[b][1], 1.0);
    EXPECT_LT(k_at(r, b, 40), k_at(r, b, 0));
  }
  // Aluminium: hydrolysis constants Al + n H2O = Al(OH)n + n H+ and gibbsite
  // as Al3+ = KSP (H+)^3.
  EXPECT_LT(r.KVALUES[KAL1][1], 1e-4);
  EXPECT_LT(r.KVALUES[KAL2][1], r.KVALUES[KAL1][1]);
  EXPECT_LT(r.KVALUES[KAL4][1], r.KVALUES[KAL2][1]);
  EXPECT_GT(r.KVALUES[KSP][1], 1e6);
  // Temperature trends: CO2 less soluble and calcite less soluble when warm,
  // water more dissociated, gypsum nearly independent of temperature.
  EXPECT_LT(k_at(r, KH, 40), k_at(r, KH, 0));
  EXPECT_LT(k_at(r, SP2, 40), k_at(r, SP2, 0));
  EXPECT_GT(k_at(r, KW, 40), k_at(r, KW, 0));
  EXPECT_LT(std::fabs(k_at(r, SP1, 40) / k_at(r, SP1, 0) - 1), 0.1);
  // Kw at 25 degC and the neutral pH of 7.
  EXPECT_NEAR(-std::log10(k_at(r, KW, 25)), 14.0, 0.01);
}

TEST_F(ExampleScenario, CarbonPoolsHoldTheOrganicCarbonAndLitterFallsInAutumn) {
  const DATAREC& r = d();
  const auto& g = r.ROTHCGEN;
  EXPECT_NEAR(g.GENPOOLPERCS[1] + g.GENPOOLPERCS[2] + g.GENPOOLPERCS[3] + g.GENPOOLPERCS[4] +
                  g.GENPOOLPERCS[5], 100.0, 1e-9);
  double litter = 0;
  int peak = 1;
  for (int m = 1; m <= 12; ++m) {
    litter += g.GENDECIPLANT[m];
    if (g.GENDECIPLANT[m] > g.GENDECIPLANT[peak]) peak = m;
  }
  EXPECT_NEAR(litter, 100.0, 1e-9);
  EXPECT_TRUE(peak == 10 || peak == 11) << peak;  // leaf fall
  EXPECT_GT(g.GENDECIRDEPTH, 500.0);
  EXPECT_LE(g.GENDECIRDEPTH, r.PDEPTH);
  // Organic carbon of a compartment (t C/ha) = OC/100 x bulk density x
  // thickness x 10^4 m2/ha, all of it in the five pools.
  for (int k = 1; k <= n(); ++k) {
    SCOPED_TRACE(k);
    const double pools = r.ROTHC.DPMPOOL[k] + r.ROTHC.RPMPOOL[k] + r.ROTHC.BIOPOOL[k] +
                         r.ROTHC.HUMPOOL[k] + r.ROTHC.IOMPOOL[k];
    const double oc_t_ha = r.OC[k] / 100 * r.RHO[k] * (r.DLZ / 1000) * 1e4;
    EXPECT_NEAR(pools, oc_t_ha, 1e-9 * oc_t_ha);
  }
}

TEST_F(ExampleScenario, MineralsAreQuartzDominatedAndConserveTheMineralMass) {
  const DATAREC& r = d();
  // Formula masses of the two user-defined minerals from standard atomic
  // weights: allophane Al2SiO5.2.5H2O and epidote Ca2Al2Fe(SiO4)(Si2O7)O(OH).
  const double O = 16.0, Al = 26.982, Si = 28.084, H = 1.0, Ca = 40.08, Fe = 55.847;
  EXPECT_NEAR(st_->pm->link.RFMAMORPHITE, 2 * Al + Si + 7.5 * O + 5 * H, 1e-9);
  EXPECT_NEAR(st_->pm->link.RFMOTHERITE, 2 * Ca + 2 * Al + Fe + 3 * Si + 13 * O + H, 1e-9);
  for (int k = 1; k <= n(); ++k) {
    SCOPED_TRACE(k);
    double minerals = r.WE.GIBBSITEPOOL[k] * 77.982 / 1000;  // mol -> kg
    int largest = 1;
    for (int m = 1; m <= NRMINERALS; ++m) {
      EXPECT_GE(r.WE.MINPOOLS[m][k], 0.0);
      minerals += r.WE.MINPOOLS[m][k];
      if (r.WE.MINPOOLS[m][k] > r.WE.MINPOOLS[largest][k]) largest = m;
    }
    const double oc_kg = r.OC[k] / 100 * r.RHO[k] * r.DLZ;
    const double mineral_mass = r.RHO[k] * r.DLZ - r.CALCITEA[k] - r.GYPA[k] - oc_kg;
    EXPECT_NEAR(minerals, mineral_mass, 1e-9 * mineral_mass);
    EXPECT_EQ(largest, 5);  // quartz
    EXPECT_GT(r.WE.MINPOOLS[5][k] / mineral_mass, 0.5);
    // Weatherable silicates carry locked base cations.
    EXPECT_GT(r.WE.WE_CAPOOL[k], 0.0);
    EXPECT_GT(r.WE.WE_KPOOL[k], 0.0);
    EXPECT_GT(r.WE.WE_NAPOOL[k], 0.0);
    EXPECT_GT(r.WE.WE_MGPOOL[k], 0.0);
  }
}

TEST(ExampleScenarioBatch, BatchFileReadsTheWholeChainAndSetsTheSite) {
  ScratchDir dir("kovalin-example-batch");
  copy_example(dir.path());
  ShellState st(dir.path());
  start_up(st);
  RunSettings settings;
  const BatchStart b = BATCHMODE(st, settings);
  EXPECT_TRUE(b.soil_water.ok) << b.soil_water.error;
  EXPECT_TRUE(b.equil_constants.ok) << b.equil_constants.error;
  EXPECT_TRUE(b.carbon.ok) << b.carbon.error;
  EXPECT_TRUE(b.mineralogy.ok) << b.mineralogy.error;
  EXPECT_TRUE(run_enabled(st));
  EXPECT_FALSE(st.WARNINGSISSUED);
  EXPECT_TRUE(settings.batch_mode);
  EXPECT_GE(settings.years, 1);
  EXPECT_LE(settings.years, MAXNOYEARS);
  EXPECT_GE(st.DATAINIT->SLOPE, 0.0);
  EXPECT_LT(st.DATAINIT->SLOPE, 90.0);
  EXPECT_GT(st.DATAINIT->LATITUDE, 30.0);  // a humid temperate site
  EXPECT_LT(st.DATAINIT->LATITUDE, 60.0);
  EXPECT_FALSE(b.continuation_found);
}

}  // namespace
}  // namespace kovalin
