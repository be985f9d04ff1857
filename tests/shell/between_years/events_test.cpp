// Events between the years: erosion and deposition move the whole profile,
// deposition lays down exactly the deposited material, slash-and-burn keeps
// every gram of carbon, and events that do not fit the profile change nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "model/minerals/physical_weathering.h"
#include "shell/between_years/compartment_shift.h"
#include "shell/between_years/event_translation.h"
#include "shell/between_years/recalc_oc.h"
#include "shell/run/shell_state.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

constexpr int kLayers = 20;
constexpr double kDlz = 50;

// Every per-compartment array that moves with the compartments, listed from
// the record's declaration.
std::vector<PROFILE*> moving_profiles(DATAREC& r) {
  ROTHCREC& c = r.ROTHC;
  WEATHERINGREC& w = r.WE;
  std::vector<PROFILE*> v = {
      &c.CLAYPERC, &c.FRACMANUREIN, &c.FRACPLANTIN, &c.DPMPOOL, &c.RPMPOOL, &c.BIOPOOL,
      &c.HUMPOOL, &c.IOMPOOL, &c.CO2POOL, &c.ACCTSMD, &c.PCO2, &c.DPMXPOOL, &c.RPMXPOOL,
      &c.BIOXPOOL, &c.HUMXPOOL, &c.IOMXPOOL, &c.CO2XPOOL, &w.GIBBSITEPOOL, &w.WE_CAPOOL,
      &w.WE_MGPOOL, &w.WE_KPOOL, &w.WE_NAPOOL, &w.WE_SIPOOL, &w.WE_FEPOOL, &w.WE_ALPOOL,
      &w.WE_FEPEDOGENIC, &w.WE_SIPEDOGENIC, &r.STONEPERC,
      &r.CLAY, &r.SILT, &r.SAND, &r.OC, &r.AW, &r.AH, &r.RDF, &r.ATEM, &r.AAEV, &r.ABCAM, &r.RHO,
      &r.CMATCH, &r.HMATCH, &r.RP, &r.LAMBDA, &r.APH, &r.W, &r.FC, &r.D, &r.CHARGE, &r.SC1,
      &r.SC2, &r.SC3, &r.SC4, &r.SC5, &r.SC6, &r.SC7, &r.SC8, &r.SC9, &r.SC10, &r.SC11, &r.SC12,
      &r.SC13, &r.SC14, &r.SC15, &r.APCO2, &r.OLDCALCITEA, &r.CALCITEA, &r.OLDGYPA, &r.GYPA,
      &r.ACEC, &r.ACEC_OC, &r.ACEC_CLAY, &r.ALKALINITY, &r.BS, &r.CO3, &r.HCO3, &r.EC, &r.SAR,
      &r.ESP, &r.ET, &r.PH, &r.FLUX, &r.DISSOLVEDCATEQ, &r.DELGIBB, &r.DELGYP, &r.DECALCITE,
      &r.DELCO2, &r.OSPOT, &r.PARDEN, &r.POROSITY, &r.CLAYDISPIND, &r.TEM, &r.TEMPGEM, &r.KLEI2,
      &r.SILT2, &r.ZAND2, &r.VOLPERCCLAY, &r.DOC, &r.DOCPERC, &r.CLAYM, &r.SILTM, &r.SANDM,
      &r.FINESANDM, &r.OCM, &r.CLAYFRCEC, &r.OCFRCEC, &r.FACCEC, &r.FACCEC_OC, &r.CEC_EMPIRICAL,
      &r.SUM21, &r.MM21};
  for (int m = 1; m <= 12; ++m)
    for (auto* a : {&c.TEMPERATURES, &c.PLANTRESIDUESIN, &c.MANUREIN}) v.push_back(&(*a)[m]);
  for (int m = 1; m <= NRMINERALS; ++m) v.push_back(&w.MINPOOLS[m]);
  for (int k = 1; k <= MAXCHEM; ++k)
    for (SPECIES_PROFILE* p : {&r.SEA, &r.AXSE, &r.AXSE_OC, &r.AXSE_CLAY, &r.CHEMDPMPOOL,
                               &r.CHEMRPMPOOL, &r.CHEMBIOPOOL, &r.CHEMHUMPOOL, &r.CHEMIOMPOOL,
                               &r.CHEMCO2POOL})
      v.push_back(&(*p)[k]);
  return v;
}

// Array number a holds 1000 * a + compartment, so a shift by the wrong
// amount, a missed array or an array shifted twice shows.
double tag(int a, int j) { return 1000.0 * (a + 1) + j; }

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st = std::make_unique<ShellState>(dir.path());
    for (DATAREC* r : {st->DATAINIT.get(), st->DATAYEARIN.get(), st->DATAYEAROUT.get()}) {
      r->NOLAYERS = kLayers;
      r->DLZ = kDlz;
      r->PDEPTH = kLayers * kDlz;
      r->AVETEM[1] = 9;
      r->ROTHCGEN.GENPOOLPERCS = {0, 2, 10, 3, 60, 25};
      std::vector<PROFILE*> v = moving_profiles(*r);
      for (size_t a = 0; a < v.size(); ++a)
        for (int j = 0; j <= MAXLAYERS; ++j) (*v[a])[j] = tag(static_cast<int>(a), j);
    }
  }
  // Profile with plausible soil values for the carbon tests.
  void soil() {
    DATAREC& d = *st->DATAYEARIN;
    ROTHCREC& c = d.ROTHC;
    for (int j = 1; j <= kLayers; ++j) {
      d.CLAYM[j] = 15, d.SILTM[j] = 30, d.SANDM[j] = 20;
      c.DPMPOOL[j] = 0.5 / j, c.RPMPOOL[j] = 2.0 / j, c.BIOPOOL[j] = 0.3 / j;
      c.HUMPOOL[j] = 20.0 / j, c.IOMPOOL[j] = 3, c.CO2POOL[j] = 1;
      for (int k = 1; k <= MAXCHEM; ++k)
        for (SPECIES_PROFILE* p : {&d.CHEMDPMPOOL, &d.CHEMRPMPOOL, &d.CHEMBIOPOOL,
                                   &d.CHEMHUMPOOL, &d.CHEMIOMPOOL, &d.CHEMCO2POOL})
          (*p)[k][j] = 0.01 * k / j;
    }
    c.ECTODPMPOOL = 1, c.ECTORPMPOOL = 2, c.ECTOBIOPOOL = 0.5, c.ECTOHUMPOOL = 4;
    c.ECTOIOMPOOL = 0.2, c.ECTOCO2POOL = 0;
    for (int k = 1; k <= MAXCHEM; ++k)
      for (SPECIES_PROFILE* p : {&d.CHEMDPMPOOL, &d.CHEMRPMPOOL, &d.CHEMBIOPOOL, &d.CHEMHUMPOOL,
                                 &d.CHEMIOMPOOL, &d.CHEMCO2POOL})
        (*p)[k][0] = 0.05 * k;
  }
  test::ScratchDir dir{"kovalin-events"};
  std::unique_ptr<ShellState> st;
};

TEST_F(EventsTest, ErosionMovesEveryArrayUpOnce) {
  ASSERT_TRUE(apply_event(*st, 3, "Erosion", 2, ""));
  for (DATAREC* r : {st->DATAYEARIN.get(), st->DATAYEAROUT.get()}) {
    EXPECT_EQ(r->NOLAYERS, kLayers - 2);
    EXPECT_DOUBLE_EQ(r->PDEPTH, (kLayers - 2) * kDlz);
    std::vector<PROFILE*> v = moving_profiles(*r);
    for (size_t a = 0; a < v.size(); ++a) {
      const int t = static_cast<int>(a);
      ASSERT_EQ((*v[a])[1], tag(t, 3)) << "array " << a;
      ASSERT_EQ((*v[a])[kLayers - 2], tag(t, kLayers)) << "array " << a;
      ASSERT_EQ((*v[a])[0], tag(t, 0)) << "array " << a << ": litter element moved";
    }
  }
  EXPECT_EQ(st->driver.NEWCOMPARTMENTS, -2);
}

TEST_F(EventsTest, ShiftDownCopiesTheTopIntoTheNewCompartments) {
  PROFILE p{};
  for (int j = 0; j <= MAXLAYERS; ++j) p[j] = j;
  SHIFT1PROFILE(p, 3, 5);
  const std::vector<double> want = {0, 1, 1, 1, 1, 2, 3, 4, 5, 9};
  for (int j = 0; j < static_cast<int>(want.size()); ++j) EXPECT_EQ(p[j], want[j]) << j;
  // Shifts that reach the end of the record stay inside it.
  PROFILE q{};
  q.fill(7);
  SHIFT1PROFILE(q, MAXLAYERS, MAXLAYERS);
  SHIFT1PROFILE(q, -MAXLAYERS, MAXLAYERS);
  SHIFT1PROFILE(q, -5, 3);
  EXPECT_EQ(q[MAXLAYERS], 7);
}

TEST_F(EventsTest, EventsThatDoNotFitChangeNothing) {
  struct Case { const char* keyword; long long n; };
  const Case cases[] = {{"Erosion", kLayers}, {"Erosion", 1000}, {"Deposition", MAXLAYERS - kLayers + 1},
                        {"Deposition", 100000}, {"VGNChange", 3}};
  for (const Case& c : cases) {
    const double clay1 = st->DATAYEARIN->CLAY[1];
    EXPECT_FALSE(apply_event(*st, 2, c.keyword, c.n, "")) << c.keyword << " " << c.n;
    EXPECT_EQ(st->DATAYEARIN->NOLAYERS, kLayers);
    EXPECT_EQ(st->DATAYEAROUT->NOLAYERS, kLayers);
    EXPECT_EQ(st->DATAYEARIN->CLAY[1], clay1);
  }
  // A deposition filling the record exactly is applied.
  std::string rest;
  for (int i = 0; i < 49; ++i) rest += " 0.1";
  EXPECT_TRUE(apply_event(*st, 2, "Deposition", MAXLAYERS - kLayers, rest));
  EXPECT_EQ(st->DATAYEARIN->NOLAYERS, MAXLAYERS);
  EXPECT_EQ(st->DATAYEARIN->CLAY[MAXLAYERS], tag(28, kLayers));  // CLAY is array 28
}

TEST_F(EventsTest, DepositionLaysDownExactlyTheDepositedMaterial) {
  st->driver.PCO2ATM = 0.0004;
  st->driver.YEARBP = 100;
  st->driver.D14C(100) = 0.98;
  // clay silt oc rho moisture calcite gypsum pCO2
  std::string rest = "20 50 1.5 1.3 0.3 0.02 0.01 0.003";
  for (int i = 1; i <= 12; ++i) rest += " " + std::to_string(0.1 * i);  // solution
  rest += " 6 2 0.5 0.4 1 0.1";                                      // exchanger
  rest += " 10";                                                     // CEC
  rest += " 0.5 2 0.3 0.02 0.1";                                     // selectivity
  // albite .. fayalite, gibbsite, amorphite, otherite: 30 % albite, 70 % quartz
  rest += " 0.3 0 0 0 0.7 0 0 0 0 0 0 0 0 0 0 0 0";
  const double clay1 = st->DATAYEARIN->CLAY[1];
  ASSERT_TRUE(apply_event(*st, 5, "Deposition", 3, rest));
  for (DATAREC* d : {st->DATAYEARIN.get(), st->DATAYEAROUT.get()}) {
    EXPECT_EQ(d->NOLAYERS, kLayers + 3);
    EXPECT_EQ(d->CLAY[4], clay1);
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(d->CLAY[j], 20);
      EXPECT_EQ(d->SILT[j], 50);
      EXPECT_EQ(d->OC[j], 1.5);
      EXPECT_EQ(d->RHO[j], 1.3);
      EXPECT_EQ(d->AW[j], 0.3);
      EXPECT_EQ(d->STONEPERC[j], 0);
      EXPECT_NEAR(d->CALCITEA[j], 0.02 * 1.3 * kDlz, 1e-12);
      EXPECT_NEAR(d->GYPA[j], 0.01 * 1.3 * kDlz, 1e-12);
      EXPECT_EQ(d->SEA[12][j], 0.8);
      EXPECT_EQ(d->SEA[8][j], 0);  // species not on the line
      EXPECT_EQ(d->AXSE[10][j], 1);
      EXPECT_EQ(d->ACEC[j], 10);
      EXPECT_EQ(d->SC8[j], 0.1);
      EXPECT_NEAR(d->ACEC_OC[j] + d->ACEC_CLAY[j], d->ACEC[j], 1e-12);
      EXPECT_NEAR(d->AXSE_OC[1][j] + d->AXSE_CLAY[1][j], 6, 1e-12);
      // Solids per m2 add up to the deposited mass.
      const double mass = 1.3 * kDlz;
      EXPECT_NEAR(d->CLAYM[j] + d->SILTM[j] + d->SANDM[j] + 1.7 * d->OCM[j], mass, 1e-9);
      // Minerals: the mass left after calcite, gypsum and carbon.
      const double M = mass - d->CALCITEA[j] - d->GYPA[j] - d->OCM[j];
      EXPECT_NEAR(d->WE.MINPOOLS[1][j] + d->WE.MINPOOLS[5][j], M, 1e-9);
      EXPECT_NEAR(d->WE.WE_SIPOOL[j], 1000 * (0.3 * M / 262.224 * 3 + 0.7 * M / 60.084), 1e-6);
      EXPECT_NEAR(d->WE.WE_NAPOOL[j], 1000 * 0.3 * M / 262.224, 1e-9);
      EXPECT_EQ(d->WE.WE_CAPOOL[j], 0);
      // Carbon: the pools hold the deposited organic carbon (t/ha = 10 kg/m2).
      const ROTHCREC& c = d->ROTHC;
      EXPECT_NEAR(c.DPMPOOL[j] + c.RPMPOOL[j] + c.BIOPOOL[j] + c.HUMPOOL[j] + c.IOMPOOL[j],
                  10 * d->OCM[j], 1e-9);
      EXPECT_NEAR(c.HUMXPOOL[j], 0.98 * c.HUMPOOL[j], 1e-12);
      EXPECT_EQ(c.CO2POOL[j], 0);
      EXPECT_EQ(c.PCO2[j], 0.0004);
      EXPECT_EQ(d->CHEMHUMPOOL[3][j], 0);
      EXPECT_EQ(d->MODRET[j], 5);
    }
  }
}

// The driver's own per-compartment profiles move with the compartments: the
// weathering indices and the particle counts of physical weathering; a
// deposited compartment starts its counts from the deposited texture.
TEST_F(EventsTest, DriverProfilesMoveWithTheCompartments) {
  DATAREC sane;
  sane.NOLAYERS = kLayers, sane.DLZ = kDlz, sane.RHOS1 = 2.65, sane.RHOS2 = 2.75, sane.RHOS3 = 1.3;
  for (int j = 1; j <= kLayers; ++j) sane.CLAY[j] = 20, sane.SILT[j] = 50, sane.OC[j] = 1, sane.RHO[j] = 1.3;
  ParticleClasses& pw = st->driver.PW;
  init_particle_classes(pw, sane);
  for (int c = 1; c <= 11; ++c)
    for (int j = 1; j <= kLayers; ++j) pw.PW_K[c][j] = 1000 * c + j, pw.PW_G[c][j] = c + 0.01 * j;
  for (int j = 1; j <= kLayers; ++j) st->driver.INDICES.CIA[j] = j, st->driver.INDICES.TRB[j] = 2 * j;

  ASSERT_TRUE(apply_event(*st, 3, "Erosion", 2, ""));
  for (int c = 1; c <= 11; ++c) {
    EXPECT_EQ(pw.PW_K[c][1], 1000 * c + 3) << c;
    EXPECT_EQ(pw.PW_G[c][kLayers - 2], c + 0.01 * kLayers) << c;
  }
  EXPECT_EQ(st->driver.INDICES.CIA[1], 3);
  EXPECT_EQ(st->driver.INDICES.TRB[kLayers - 2], 2 * kLayers);

  // clay silt oc rho moisture calcite gypsum pCO2, solution, exchanger, CEC,
  // selectivity, minerals (all quartz).
  std::string rest = "20 50 1.5 1.3 0.3 0 0 0.003";
  for (int i = 1; i <= 12; ++i) rest += " 0.1";
  rest += " 6 2 0.5 0.4 1 0.1 10 0.5 2 0.3 0.02 0.1 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0";
  ASSERT_TRUE(apply_event(*st, 4, "Deposition", 3, rest));
  const DATAREC& d = *st->DATAYEARIN;
  for (int j = 1; j <= 3; ++j) {
    double silt = 0, sand = 0;
    for (int c = 1; c <= 10; ++c)
      (c <= 5 ? sand : silt) += static_cast<double>(pw.PW_K[c][j]) * pw_particle_mass(pw, c);
    EXPECT_NEAR(silt, d.SILTM[j], 1e-6 * d.SILTM[j]) << j;
    EXPECT_NEAR(sand, d.SANDM[j], 1e-6 * d.SANDM[j]) << j;
    EXPECT_EQ(pw.PW_S[1][j], 0);
  }
  for (int c = 1; c <= 11; ++c) EXPECT_EQ(pw.PW_K[c][4], 1000 * c + 3) << c;
  EXPECT_EQ(st->driver.INDICES.CIA[4], 3);
}

// Measured hydraulic parameters imposed on the upper compartments, never
// with more pore space than the compartment's solids leave.
TEST_F(EventsTest, MeasuredHydraulicParametersAreImposed) {
  DATAREC& d = *st->DATAYEARIN;
  d.RHOS1 = 2.65, d.RHOS2 = 2.75, d.RHOS3 = 1.3;
  for (int j = 1; j <= kLayers; ++j) d.CLAY[j] = 20, d.OC[j] = 1, d.RHO[j] = 1.4;
  d.VGNMEASURED[5] = true;
  const double parden = 100 / ((100 - 20 - 1.7) / 2.65 + 20 / 2.75 + 1.7 / 1.3);
  const double porosity = 1 - 1.4 / parden;
  test::write_text(dir / "vgn.txt",
                   "ThetaS ThetaR alpha n gamma Ks\n"
                   "0.40 0.05 0.02 1.4 0.5 120\n"
                   "0.60 0.458 0.03 1.3 -1.2 100\n");
  ASSERT_TRUE(apply_event(*st, 2, "VGNChange", 2, "  vgn.txt  "));
  const MeasuredVanGenuchten& v = st->driver.VGN;
  EXPECT_EQ(v.VGNTS[1], 0.40);
  EXPECT_EQ(v.VGNTR[1], 0.05);
  EXPECT_EQ(v.VGNAL[1], 0.02);
  EXPECT_EQ(v.VGNKS[1], 120);
  EXPECT_NEAR(v.VGNEM[1], 1 - 1 / 1.4, 1e-15);
  EXPECT_NEAR(v.VGNTS[2], porosity, 1e-12);         // capped by the pore space
  EXPECT_NEAR(v.VGNTR[2], porosity - 0.01, 1e-12);  // below the saturated content
  EXPECT_EQ(v.VGNEL[2], -1.2);
  for (int j = 1; j <= kLayers; ++j) EXPECT_EQ(d.VGNMEASURED[j], j <= 2) << j;

  // A missing file changes nothing and says so.
  const MeasuredVanGenuchten kept = v;
  EXPECT_FALSE(apply_event(*st, 3, "VGNChange", 2, "none.txt"));
  EXPECT_EQ(st->driver.VGN, kept);
  EXPECT_NE(test::slurp(dir / "Messages.txt").find("none.txt not found; VGNChange ignored."),
            std::string::npos);
  // Impossible values and short files are input failures.
  test::write_text(dir / "bad.txt", "h\n0.40 0.05 0.02 0.9 0.5 120\n");
  EXPECT_THROW(apply_event(*st, 3, "VGNChange", 1, "bad.txt"), InOutError);
  test::write_text(dir / "short.txt", "h\n0.40 0.05 0.02 1.4 0.5 120\n");
  EXPECT_THROW(apply_event(*st, 3, "VGNChange", 2, "short.txt"), InOutError);
  EXPECT_EQ(st->driver.VGN, kept);
  // The measurements move with the soil they were made on; deposited
  // material has none.
  ASSERT_TRUE(apply_event(*st, 4, "Erosion", 1, ""));
  EXPECT_TRUE(d.VGNMEASURED[1]);
  EXPECT_FALSE(d.VGNMEASURED[2]);
  EXPECT_EQ(st->driver.VGN.VGNAL[1], 0.03);
  std::string rest = "20 50 1.5 1.3 0.3 0 0 0.003";
  for (int i = 1; i <= 41; ++i) rest += " 0.1";
  ASSERT_TRUE(apply_event(*st, 5, "Deposition", 1, rest));
  EXPECT_FALSE(d.VGNMEASURED[1]);
  EXPECT_FALSE(st->DATAYEAROUT->VGNMEASURED[1]);
  EXPECT_TRUE(d.VGNMEASURED[2]);
  EXPECT_EQ(st->driver.VGN.VGNAL[2], 0.03);
  ASSERT_EQ(d.NOLAYERS, kLayers);
  // More compartments than the profile holds: the profile's compartments.
  std::string many = "h\n";
  for (int j = 1; j <= kLayers + 5; ++j) many += "0.40 0.05 0.02 1.4 0.5 120\n";
  test::write_text(dir / "many.txt", many);
  ASSERT_TRUE(apply_event(*st, 3, "VGNChange", kLayers + 5, "many.txt"));
  EXPECT_TRUE(d.VGNMEASURED[kLayers]);
  EXPECT_FALSE(d.VGNMEASURED[kLayers + 1]);
}

TEST_F(EventsTest, SlashBurnSplitsTheBurntCarbonAndKeepsItAll) {
  soil();
  DATAREC& d = *st->DATAYEARIN;
  const ROTHCREC before = d.ROTHC;
  auto total_c = [&](const ROTHCREC& c) {
    double s = c.ECTODPMPOOL + c.ECTORPMPOOL + c.ECTOBIOPOOL + c.ECTOHUMPOOL + c.ECTOIOMPOOL +
               c.ECTOCO2POOL;
    for (int j = 1; j <= kLayers; ++j)
      s += c.DPMPOOL[j] + c.RPMPOOL[j] + c.BIOPOOL[j] + c.HUMPOOL[j] + c.IOMPOOL[j] + c.CO2POOL[j];
    return s;
  };
  auto chem_total = [&](int k) {
    double s = 0;
    for (int j = 0; j <= kLayers; ++j)
      for (SPECIES_PROFILE* p : {&d.CHEMDPMPOOL, &d.CHEMRPMPOOL, &d.CHEMBIOPOOL, &d.CHEMHUMPOOL,
                                 &d.CHEMIOMPOOL, &d.CHEMCO2POOL})
        s += (*p)[k][j];
    return s;
  };
  const double chem5 = chem_total(5);
  const double litter = 1 + 2 + 0.5 + 4;
  double burnt = litter;
  for (int j = 1; j <= 2; ++j)
    burnt += before.DPMPOOL[j] + before.RPMPOOL[j] + before.BIOPOOL[j] + before.HUMPOOL[j];
  // Shares not summing to 1 are scaled: 5/2/3 is 0.5/0.2/0.3.
  ASSERT_TRUE(apply_event(*st, 4, "SlashBurn", 2, "5 2 3"));
  const ROTHCREC& c = d.ROTHC;
  EXPECT_NEAR(total_c(c), total_c(before), 1e-12);
  EXPECT_NEAR(chem_total(5), chem5, 1e-12);
  EXPECT_EQ(c.ECTODPMPOOL + c.ECTORPMPOOL + c.ECTOBIOPOOL, 0);
  EXPECT_EQ(c.ECTOHUMPOOL + c.ECTOCO2POOL + c.ECTOIOMPOOL, 0);  // all in compartment 1
  double co2 = 0, iom = 0, hum = 0;
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(c.DPMPOOL[j] + c.RPMPOOL[j] + c.BIOPOOL[j], 0);
    co2 += c.CO2POOL[j] - before.CO2POOL[j];
    iom += c.IOMPOOL[j] - before.IOMPOOL[j];
    hum += c.HUMPOOL[j];
    EXPECT_NEAR(d.OCM[j], (c.HUMPOOL[j] + c.IOMPOOL[j]) / 10, 1e-12);
  }
  EXPECT_NEAR(co2, 0.5 * burnt + before.ECTOCO2POOL, 1e-12);
  EXPECT_NEAR(iom, 0.2 * burnt + before.ECTOIOMPOOL, 1e-12);  // the litter's inert carbon too
  EXPECT_NEAR(hum, 0.3 * burnt, 1e-12);
  EXPECT_EQ(c.DPMPOOL[3], before.DPMPOOL[3]);  // below the burnt layer
  EXPECT_EQ(d.CHEMDPMPOOL[5][0] + d.CHEMHUMPOOL[5][0] + d.CHEMCO2POOL[5][0], 0);
}

TEST_F(EventsTest, PloughingAndWaterTableSetTheirValues) {
  ASSERT_TRUE(apply_event(*st, 2, "Plowing", 4, "0.7"));
  EXPECT_EQ(st->DATAYEARIN->CULTDEP[1], 4 * kDlz);
  EXPECT_EQ(st->DATAYEAROUT->CULTDEP[1], 4 * kDlz);
  EXPECT_EQ(st->driver.CURRENTPLOWMIXFRACTION, 0.7);

  DATAREC& d = *st->DATAYEARIN;
  d.RHOS1 = 2.65, d.RHOS2 = 2.75, d.RHOS3 = 1.3;
  for (int j = 1; j <= kLayers; ++j) d.CLAY[j] = 20, d.OC[j] = 1, d.RHO[j] = 1.4, d.AW[j] = 0.2;
  d.ROTHC.RDEPTH[1] = 600;
  // A later year: only the depth of the table.
  ASSERT_TRUE(apply_event(*st, 2, "WaterTable", 10, ""));
  EXPECT_EQ(d.WATERTABLEDEPTH, 10 * kDlz);
  EXPECT_TRUE(st->pm->link.WATERTABLEINROOTINGZONE);
  EXPECT_EQ(d.AW[15], 0.2);
  // Year 1: saturated (less 1 %) from the table down.
  ASSERT_TRUE(apply_event(*st, 1, "WaterTable", 10, ""));
  const double parden = 100 / (78.3 / 2.65 + 20 / 2.75 + 1.7 / 1.3);
  EXPECT_EQ(d.AW[9], 0.2);
  EXPECT_NEAR(d.AW[10], 1 - 1.4 / parden - 0.01, 1e-12);
  EXPECT_NEAR(d.AW[20], 1 - 1.4 / parden - 0.01, 1e-12);
}


// Organic carbon recomputed from the carbon pools: the solids keep their
// masses, the density and the percentages follow; water that no longer fits
// the pore space is spread over the profile or, when it does not fit at all,
// saturates it with a message.
TEST_F(EventsTest, RecalculatedOrganicCarbonKeepsSolidsAndWater) {
  struct Case { double carbon; double aw; bool message; };
  const Case cases[] = {
      {30, 0.30, false},   // t C/ha in every pool sum; water fits
      {0, 0.30, false},    // no carbon left: OC stays at its floor
  };
  for (const Case& c : cases) {
    SetUp();
    DATAREC& d = *st->DATAYEAROUT;
    d.RHOS1 = 2.65, d.RHOS2 = 2.75, d.RHOS3 = 1.3;
    for (int j = 1; j <= kLayers; ++j) {
      d.CLAYM[j] = 12, d.SILTM[j] = 25, d.SANDM[j] = 28, d.STONEPERC[j] = 0, d.AW[j] = c.aw;
      ROTHCREC& r = d.ROTHC;
      r.DPMPOOL[j] = r.RPMPOOL[j] = r.BIOPOOL[j] = r.IOMPOOL[j] = 0;
      r.HUMPOOL[j] = c.carbon;
    }
    RECALCOC(*st);
    for (int j = 1; j <= kLayers; ++j) {
      const double ocm = c.carbon / 10;
      const double mass = 65 + 1.7 * ocm;
      EXPECT_NEAR(d.OCM[j], ocm, 1e-12);
      EXPECT_NEAR(d.RHO[j], mass / kDlz, 1e-12);
      EXPECT_NEAR(d.CLAY[j] + d.SILT[j] + 100 * d.SANDM[j] / mass + 1.7 * d.OC[j], 100,
                  c.carbon > 0 ? 1e-9 : 1e-4);
      EXPECT_GE(d.OC[j], 1e-5);
      EXPECT_EQ(d.AW[j], c.aw);  // the water fits: unchanged
    }
  }
}

TEST_F(EventsTest, WaterBeyondThePoreSpaceIsSpreadOrCapped) {
  DATAREC& d = *st->DATAYEAROUT;
  d.RHOS1 = 2.65, d.RHOS2 = 2.75, d.RHOS3 = 1.3;
  auto setup = [&](double aw_top, double aw_rest) {
    for (int j = 1; j <= kLayers; ++j) {
      d.CLAYM[j] = 12, d.SILTM[j] = 25, d.SANDM[j] = 28, d.STONEPERC[j] = 0;
      d.AW[j] = j == 1 ? aw_top : aw_rest;
      ROTHCREC& r = d.ROTHC;
      r.DPMPOOL[j] = r.RPMPOOL[j] = r.BIOPOOL[j] = r.IOMPOOL[j] = 0, r.HUMPOOL[j] = 20;
    }
  };
  auto total = [&] {
    double s = 0;
    for (int j = 1; j <= kLayers; ++j) s += d.AW[j];
    return s;
  };
  // Compartment 1 overfull, the profile as a whole not: water kept in full,
  // no compartment above its pore space.
  setup(0.9, 0.2);
  const double before = total();
  std::vector<std::string> log;
  st->log.on_message = [&log](const std::string& t) { log.push_back(t); };
  RECALCOC(*st);
  EXPECT_NEAR(total(), before, 1e-12);
  const double parden = 100 / ((100 - d.CLAY[1] - 1.7 * d.OC[1]) / 2.65 + d.CLAY[1] / 2.75 +
                               1.7 * d.OC[1] / 1.3);
  const double porosity = 1 - d.RHO[1] / parden;
  EXPECT_LE(d.AW[1], porosity + 1e-12);
  EXPECT_TRUE(log.empty());
  // Every compartment overfull: saturated, with the message.
  setup(0.9, 0.9);
  RECALCOC(*st);
  EXPECT_NEAR(d.AW[5], porosity, 1e-12);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log.back().find("Cannot redistribute water; porosity too low!"),
            std::string::npos);
}

}  // namespace
}  // namespace kovalin
