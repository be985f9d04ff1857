// Chemical equilibrium of one compartment against textbook equilibria,
// conservation laws and the Davies equation evaluated by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "model/chemistry/chemistry.h"
#include "model/chemistry/equil_constants.h"
#include "model/chemistry/chemistry_fixture.h"

namespace kovalin {
namespace {

using test::chemistry_model;

// A solution alone (no soil), with the given solids in mmol per litre.
ChemNode pure_water(double pco2, double calcite, double gypsum) {
  ChemNode c;
  c.THETA = 1.0;
  c.BD = 0.0;
  c.PCO2 = pco2;
  c.CACO = calcite;
  c.CASO = gypsum;
  c.N1PRT = 0;
  c.NN1 = 0;
  c.PH = 7.0;
  return c;
}

// The species map of a chemistry node: every mapped species has a member of
// its own, so values written through the map come back unchanged, and the
// maps hold exactly the solution species and exchangeable cations the
// equilibrium works on.
TEST(SpeciesMap, SolutionAndExchangerRoundTrip) {
  struct Case { const char* name; const SpeciesField* begin; const SpeciesField* end;
                std::vector<int> species; };
  const Case cases[] = {
      {"solution", std::begin(CHEM_SOLUTION_FIELDS), std::end(CHEM_SOLUTION_FIELDS),
       {SP_CA, SP_MG, SP_NA, SP_K, SP_CL, SP_SO4, SP_HCO3, SP_CO3, SP_BALION, SP_H, SP_OH, SP_AL}},
      {"exchanger", std::begin(CHEM_EXCHANGE_FIELDS), std::end(CHEM_EXCHANGE_FIELDS),
       {SP_CA, SP_MG, SP_NA, SP_K, SP_H, SP_AL}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RMM in{}, back{};
    for (int s = 1; s <= MAXCHEM; ++s) in[s] = 1.5 * s + 0.25;
    ChemNode c;
    for (auto m = k.begin; m != k.end; ++m) c.*m->field = in[m->species];
    for (auto m = k.begin; m != k.end; ++m) back[m->species] = c.*m->field;
    std::vector<int> mapped;
    for (auto m = k.begin; m != k.end; ++m) mapped.push_back(m->species);
    std::sort(mapped.begin(), mapped.end());
    std::vector<int> want = k.species;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(mapped, want);
    for (int s : want) EXPECT_EQ(back[s], in[s]) << "species " << s;
  }
}

TEST(Activity, DaviesByHandAndLimits) {
  // Davies at I = 0.1, z = 1: log g = -0.509 (0.31623/1.31623 - 0.03) = -0.10702.
  EXPECT_NEAR(ACT(1, 0.1), std::pow(10.0, -0.10702), 1e-4);
  // Charge 2: log g four times as large.
  EXPECT_NEAR(ACT(2, 0.1), std::pow(10.0, -4 * 0.10702), 1e-4);
  // Clamped ionic strength.
  EXPECT_DOUBLE_EQ(ACT(2, 1e-9), ACT(2, 1e-6));
  EXPECT_DOUBLE_EQ(ACT(1, 3.0), ACT(1, 0.5));
  for (double I : {0.0, 1e-6, 1e-3, 0.1, 0.5, 5.0})
    for (double z : {1.0, 2.0, 3.0}) EXPECT_LE(ACT(z, I), 1.0);
}

// Calcite in pure water open to CO2 at 25 °C. Textbook values of the
// CaCO3-H2O-CO2 system: at pCO2 = 10^-3.5 atm pH 8.3 and Ca 0.5 mmol/L;
// at 10^-2 atm pH 7.3 and Ca 1.5 mmol/L. The pH tolerance (0.05) allows for
// the one-decimal textbook value and the bisection, whose ten trials over
// pH 3..10 resolve 7/1024 = 0.007 pH units; Ca to 10 % allows for the
// spread of the published constants and the activity model.
struct CalciteCase {
  double logpco2, ph, ca;
};
class CalciteOpenSystem : public ::testing::TestWithParam<CalciteCase> {};

TEST_P(CalciteOpenSystem, MatchesTextbookEquilibrium) {
  const auto p = GetParam();
  auto pm = chemistry_model();
  ChemNode c = pure_water(std::pow(10.0, p.logpco2), 100.0, 0.0);
  CHEM2(*pm, c, 0, 0, 25.0);
  EXPECT_NEAR(c.PH, p.ph, 0.05);
  EXPECT_NEAR(c.TCA, p.ca, 0.1 * p.ca);
  // What dissolved came out of the calcite pool.
  EXPECT_NEAR(c.CACO + c.TCA, 100.0, 1e-3);
  EXPECT_NEAR(c.DECALCITE, -c.TCA, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Textbook, CalciteOpenSystem,
                         ::testing::Values(CalciteCase{-3.5, 8.3, 0.5}, CalciteCase{-2.0, 7.3, 1.5}));

TEST(Calcite, ClosedSystemWithoutCO2) {
  // Calcite in CO2-free water (textbook closed system): pH 9.9 and Ca
  // 0.12 mmol/L; the carbonate comes from the calcite alone.
  auto pm = chemistry_model();
  ChemNode c = pure_water(0.0, 100.0, 0.0);
  CHEM2(*pm, c, 0, 0, 25.0);
  EXPECT_NEAR(c.PH, 9.9, 0.05);
  EXPECT_NEAR(c.TCA, 0.12, 0.012);
  EXPECT_NEAR(c.CACO + c.TCA, 100.0, 1e-3);
  // Electroneutral within the pH resolution: 2 Ca = HCO3 + 2 CO3 + OH.
  EXPECT_NEAR(2 * c.TCA, c.THCO3 + 2 * c.TCO3 + c.TOH - c.TH, 0.02 * c.TCA);
}

TEST(Gypsum, SolubilityInPureWater) {
  // Gypsum dissolves to about 15 mmol/L of Ca and of SO4 at 25 °C
  // (2.6 g/L of CaSO4.2H2O). 10 % tolerance: with the Davies equation and
  // the CaSO4 pair the published constants give between 15 and 16 mmol/L.
  auto pm = chemistry_model();
  ChemNode c = pure_water(0.0, 0.0, 100.0);
  CHEM2(*pm, c, 0, 0, 25.0);
  EXPECT_NEAR(c.TCA, 15.0, 1.5);
  EXPECT_NEAR(c.TSO4, c.TCA, 1e-6);
  EXPECT_NEAR(c.CASO + c.TCA, 100.0, 1e-3);
  EXPECT_NEAR(c.DELGYP, -c.TCA, 1e-3);
}

TEST(Gypsum, SupersaturatedSolutionPrecipitatesOnlyTheExcess) {
  auto pm = chemistry_model();
  ChemNode c = pure_water(0.0, 0.0, 0.0);
  c.TCA = 40.0;
  c.TSO4 = 40.0;
  CHEM2(*pm, c, 0, 0, 25.0);
  // The same saturation as from the solid.
  ChemNode ref = pure_water(0.0, 0.0, 100.0);
  CHEM2(*pm, ref, 0, 0, 25.0);
  EXPECT_NEAR(c.TCA, ref.TCA, 0.01 * ref.TCA);
  EXPECT_NEAR(c.CASO, 40.0 - c.TCA, 1e-3);
}

TEST(Rain, PureWaterUnderAtmosphericCO2) {
  // Pure water at pCO2 = 10^-3.5 atm: pH 5.65 (the pH of unpolluted rain).
  auto pm = chemistry_model();
  RMM conc{};
  const double ph = equilibrate_water(*pm, conc, std::pow(10.0, -3.5), 25.0);
  EXPECT_NEAR(ph, 5.65, 0.05);
  // HCO3 = KA1 KH pCO2 / H = 10^(-6.352-1.468-3.5+5.65) mol/L.
  EXPECT_NEAR(conc[SP_HCO3], 1000 * std::pow(10.0, -6.352 - 1.468 - 3.5 + ph), 2e-4);
}

TEST(Rain, SaltSolutionIsBalancedAndKeepsItsIons) {
  auto pm = chemistry_model();
  RMM conc{};
  conc[SP_NA] = 1.0;
  conc[SP_CL] = 0.6;  // 0.4 mmol/L of unmeasured anion
  const double ph = equilibrate_water(*pm, conc, std::pow(10.0, -3.5), 25.0);
  EXPECT_NEAR(conc[SP_NA], 1.0, 1e-9);
  EXPECT_NEAR(conc[SP_CL], 0.6, 1e-9);
  EXPECT_NEAR(conc[SP_BALION], 0.4, 1e-6);
  EXPECT_GT(ph, 5.0);
  EXPECT_LT(ph, 6.0);
}

// A soil compartment with an exchanger, calcite and gibbsite.
ChemNode soil_node() {
  ChemNode c;
  c.THETA = 0.3;
  c.BD = 1.4;
  c.PCO2 = 0.01;
  c.CACO = 50.0;
  c.CASO = 0.0;
  c.ALOX = 0.5;  // mol/m2
  c.TCA = 2.0;
  c.TMG = 1.0;
  c.TNA = 3.0;
  c.TK = 0.5;
  c.TCL = 4.0;
  c.TSO4 = 1.0;
  c.THCO3 = 3.0;
  c.TAL = 1e-4;
  c.XCA = 80;
  c.XMG = 20;
  c.XNA = 5;
  c.XK = 3;
  c.XH = 1;
  c.XAL = 1;
  c.CEC = 110;
  for (int n = 1; n <= 15; ++n) c.K[n] = 1.0;
  c.K[1] = 1.0;
  c.K[2] = 0.2;
  c.K[3] = 1.5;
  c.K[7] = 0.5;
  c.K[8] = 5.0;
  c.K[4] = c.K[1] * c.K[3];
  c.K[5] = c.K[1] * c.K[2];
  c.K[6] = c.K[2] / c.K[3];
  c.K[11] = c.K[7] / c.K[2];
  c.N1PRT = 1;
  c.NN1 = 0;
  return c;
}

TEST(Conservation, CationsAndAluminiumKeepTheirTotals) {
  // Per m2 of a 100 mm compartment: solution + exchanger + solids.
  auto pm = chemistry_model(100.0);
  ChemNode c = soil_node();
  const double dlz = 100.0;
  auto ca = [&](const ChemNode& n) {
    return (n.TCA * n.THETA + n.XCA * n.BD / 2 + n.CACO + n.CASO) * dlz;  // mmol
  };
  auto na = [&](const ChemNode& n) { return (n.TNA * n.THETA + n.XNA * n.BD) * dlz; };
  auto mg = [&](const ChemNode& n) { return (n.TMG * n.THETA + n.XMG * n.BD / 2) * dlz; };
  auto al = [&](const ChemNode& n) {
    return (n.TAL * n.THETA + n.XAL * n.BD / 3) * dlz + n.ALOX * 1000.0;  // mmol
  };
  const double ca0 = ca(c), na0 = na(c), mg0 = mg(c), al0 = al(c);
  CHEM2(*pm, c, 0, 0, 25.0);
  EXPECT_NEAR(ca(c), ca0, 1e-5 * ca0);
  EXPECT_NEAR(na(c), na0, 1e-6 * na0);
  EXPECT_NEAR(mg(c), mg0, 1e-6 * mg0);
  EXPECT_NEAR(al(c), al0, 1e-5 * al0);
  // Calcite change booked in the same units as the pool (mmol per litre of soil).
  EXPECT_NEAR(c.DECALCITE, c.CACO - 50.0, 1e-9 * 50.0);
  EXPECT_GT(c.PH, 6.5);
  EXPECT_LT(c.PH, 8.0);
  const double xsum = c.XCA + c.XMG + c.XNA + c.XK + c.XH + c.XAL;
  EXPECT_NEAR(xsum, c.CEC, 0.02 * c.CEC);
}

TEST(Conservation, GibbsiteChangeIsBookedAsTheAluminiumItMoves) {
  // Acid solution with Al above gibbsite saturation: Al precipitates; the
  // pool gains (mol/m2) exactly what the solution loses.
  auto pm = chemistry_model(50.0);
  ChemNode c = pure_water(0.0, 0.0, 0.0);
  c.THETA = 0.25;
  c.TAL = 0.5;
  c.TCL = 1.5;
  c.ALOX = 0.0;
  CHEM2(*pm, c, 0, 0, 25.0);
  const double lost_mmol_per_m2 = (0.5 - c.TAL) * 0.25 * 50.0;
  EXPECT_GT(lost_mmol_per_m2, 0.0);
  EXPECT_NEAR(c.ALOX * 1000.0, lost_mmol_per_m2, 1e-6 + 1e-5 * lost_mmol_per_m2);
  EXPECT_NEAR(c.DELGIBB * 50.0, lost_mmol_per_m2, 1e-6 + 1e-5 * lost_mmol_per_m2);
}

TEST(Selectivity, CalibrationReproducesItselfInTheExchangeStep) {
  // Calibrating the coefficients on a state and then running the exchange
  // step on that same state moves (almost) nothing.
  auto pm = chemistry_model();
  ChemNode c = soil_node();
  c.CACO = 0.0;
  c.ALOX = 0.0;
  c.NN1 = 1;
  CHEM2(*pm, c, 0, 0, 25.0);
  ChemNode d = c;
  d.NN1 = 0;
  CHEM2(*pm, d, 0, 0, 25.0);
  EXPECT_NEAR(d.XCA, c.XCA, 0.01 * c.CEC);
  EXPECT_NEAR(d.XNA, c.XNA, 0.01 * c.CEC);
  EXPECT_NEAR(d.XMG, c.XMG, 0.01 * c.CEC);
  EXPECT_NEAR(d.XK, c.XK, 0.01 * c.CEC);
  EXPECT_NEAR(d.PH, c.PH, 0.02);
}

TEST(Selectivity, CalibrationOnACalcareousSoilKeepsTheAluminiumAndHydrogenCoefficients) {
  // Calibration derives the Ca, Mg, Na and K coefficients (K1..K6) from the
  // state; the Al and H coefficients (K7..K15) are kept, however little Al
  // and H a calcareous soil holds.
  auto pm = chemistry_model();
  ChemNode c = soil_node();
  c.XH = 0.01;
  c.XAL = 0.01;
  c.NN1 = 1;
  const Selectivity given = c.K;
  CHEM2(*pm, c, 0, 0, 25.0);
  bool calibrated = false;
  for (int n = 1; n <= 6; ++n) calibrated = calibrated || c.K[n] != given[n];
  EXPECT_TRUE(calibrated);
  for (int n = 7; n <= 15; ++n) EXPECT_EQ(c.K[n], given[n]) << "K" << n;
}

TEST(Exchanger, EmptyExchangerIsLoadedFromTheSolution) {
  // A compartment whose exchanger holds no cations yet and whose CEC far
  // exceeds the cations in solution: the exchanger takes them up (all but
  // 1e-4 of each by the initial loading, the exchange step then keeps them
  // there), and every cation keeps its total.
  for (double cec : {100.0, 400.0}) {
    auto pm = chemistry_model(100.0);
    ChemNode c = soil_node();
    c.CACO = c.ALOX = c.TAL = c.TSO4 = c.THCO3 = 0.0;
    c.TCA = 1.0;
    c.TMG = 0.5;
    c.TNA = 0.2;
    c.TK = 0.1;
    c.TCL = 2 * 1.0 + 2 * 0.5 + 0.2 + 0.1;
    c.XCA = c.XMG = c.XNA = c.XK = c.XH = c.XAL = 0.0;
    c.CEC = cec;
    c.N1PRT = 0;
    struct Cation { const char* name; double ChemNode::*sol; double ChemNode::*x; double charge; };
    const Cation cations[] = {{"Ca", &ChemNode::TCA, &ChemNode::XCA, 2},
                              {"Mg", &ChemNode::TMG, &ChemNode::XMG, 2},
                              {"Na", &ChemNode::TNA, &ChemNode::XNA, 1},
                              {"K", &ChemNode::TK, &ChemNode::XK, 1}};
    auto total = [](const ChemNode& n, const Cation& k) {  // mmol per litre of soil
      return n.*k.sol * n.THETA + n.*k.x * n.BD / k.charge;
    };
    double before[4];
    for (int k = 0; k < 4; ++k) before[k] = total(c, cations[k]);
    CHEM2(*pm, c, 0, 0, 25.0);
    for (int k = 0; k < 4; ++k) {
      const Cation& q = cations[k];
      EXPECT_NEAR(total(c, q), before[k], 1e-6 * before[k]) << q.name << ", CEC " << cec;
      EXPECT_GT(c.*q.x * c.BD / q.charge, 0.99 * before[k]) << q.name << ", CEC " << cec;
    }
  }
}

TEST(Indices, SarAndEspFromTheirDefinitions) {
  auto pm = chemistry_model();
  ChemNode c = soil_node();
  CHEM2(*pm, c, 0, 0, 25.0);
  EXPECT_NEAR(c.SAR, c.TNA / std::sqrt(c.TCA + c.TMG), 1e-12);
  EXPECT_NEAR(c.ESP, 100 * c.XNA / c.CEC, 1e-12);
  EXPECT_GT(c.EC, 0.0);
}

}  // namespace
}  // namespace kovalin
