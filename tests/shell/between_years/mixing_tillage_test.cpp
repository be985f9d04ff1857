// Between the years: mixing by fauna and tillage conserves what it mixes and
// touches nothing outside its zone; turning the plough layer reverses it;
// the organic exchange complex follows the organic carbon; slope factors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "model/minerals/physical_weathering.h"
#include "shell/between_years/compartment_shift.h"
#include "shell/between_years/mixing.h"
#include "shell/between_years/oc_cec.h"
#include "shell/between_years/slope_effects.h"
#include "shell/between_years/tillage.h"
#include "shell/run/shell_state.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

constexpr int kLayers = 20;

// A profile whose every mixed quantity varies with depth, so that a shift or
// a lost amount shows.
class BetweenYearsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st = std::make_unique<ShellState>(dir.path());
    for (DATAREC* r : {st->DATAYEARIN.get(), st->DATAYEAROUT.get()}) fill(*r);
    st->DATAINIT->KVALUETABLE[1].fill(3.0);
  }

  static void fill(DATAREC& r) {
    r.NOLAYERS = kLayers;
    r.DLZ = 50;
    r.PDEPTH = kLayers * 50;
    r.RHOS1 = 2.65, r.RHOS2 = 2.75, r.RHOS3 = 1.3;
    for (int j = 1; j <= kLayers; ++j) {
      const double x = j;
      r.CLAY[j] = 10 + x, r.SILT[j] = 60 - x, r.OC[j] = 3.0 / x, r.SAND[j] = 100 - r.CLAY[j] - r.SILT[j];
      r.RHO[j] = 1.2 + 0.01 * x;
      const double m = r.RHO[j] * r.DLZ;
      r.CLAYM[j] = r.CLAY[j] * m / 100, r.SILTM[j] = r.SILT[j] * m / 100;
      r.SANDM[j] = (100 - r.CLAY[j] - r.SILT[j] - 1.7 * r.OC[j]) * m / 100, r.OCM[j] = r.OC[j] * m / 100;
      r.AW[j] = 0.25 + 0.005 * x;
      r.CALCITEA[j] = 0.1 * x, r.GYPA[j] = 0.01 * x;
      r.TEM[j] = 8 + 0.1 * x;
      for (int s = 1; s <= MAXCHEM; ++s) {
        r.SEA[s][j] = 0.1 * s + 0.01 * x;
        r.AXSE_CLAY[s][j] = 0.5 * s + 0.1 * x;
        r.AXSE_OC[s][j] = 0.2 * s + 0.3 / x;
        r.AXSE[s][j] = r.AXSE_CLAY[s][j] + r.AXSE_OC[s][j];
        for (SPECIES_PROFILE* p : {&r.CHEMDPMPOOL, &r.CHEMRPMPOOL, &r.CHEMBIOPOOL, &r.CHEMHUMPOOL,
                                   &r.CHEMIOMPOOL, &r.CHEMCO2POOL})
          (*p)[s][j] = 0.001 * s * x;
      }
      r.ACEC_OC[j] = r.ACEC_CLAY[j] = 0;
      for (int s : {1, 2, 3, 4, 10, 12}) r.ACEC_OC[j] += r.AXSE_OC[s][j], r.ACEC_CLAY[j] += r.AXSE_CLAY[s][j];
      r.ACEC[j] = r.ACEC_OC[j] + r.ACEC_CLAY[j];
      r.FACCEC_OC[j] = r.ACEC_OC[j] / r.OC[j];
      r.HCO3[j] = 2 + 0.1 * x, r.CO3[j] = 0.01 * x, r.DOC[j] = 1 + 0.2 * x;
      for (int m2 = 1; m2 <= NRMINERALS; ++m2) r.WE.MINPOOLS[m2][j] = m2 * 0.5 + x;
      r.WE.GIBBSITEPOOL[j] = 0.01 * x, r.WE.WE_CAPOOL[j] = 2 * x;
      ROTHCREC& c = r.ROTHC;
      c.DPMPOOL[j] = 0.1 / x, c.RPMPOOL[j] = 1 / x, c.BIOPOOL[j] = 0.2 / x, c.HUMPOOL[j] = 10 / x;
      c.IOMPOOL[j] = 5, c.CO2POOL[j] = 0.3 * x, c.HUMXPOOL[j] = 9 / x;
    }
    r.ROTHC.ECTOHUMPOOL = 4, r.ROTHC.ECTOBIOPOOL = 1, r.ROTHC.ECTOIOMPOOL = 0.5;
  }

  static double sum(const PROFILE& p, int from = 1, int to = kLayers) {
    double s = 0;
    for (int j = from; j <= to; ++j) s += p[j];
    return s;
  }

  test::ScratchDir dir{"kovalin-between"};
  std::unique_ptr<ShellState> st;
};

TEST_F(BetweenYearsTest, MixingFractionsFollowTheirDepths) {
  struct Case { double dtop, dmax, dbot, ftop, fmax, fbot; int top, max, bot; std::vector<double> f; };
  const Case cases[] = {
      // Linear up to the maximum, then down to the bottom value.
      {0, 100, 200, 0.2, 0.6, 0.0, 1, 3, 5, {0.2, 0.4, 0.6, 0.3, 0.0}},
      // Tillage call: full intensity down to MAXCOMP, nothing at BOTCOMP.
      {0, 150, 250, 0.5, 0.5, 0.0, 1, 4, 6, {0.5, 0.5, 0.5, 0.5, 0.25, 0.0}},
      // Top and maximum at the surface: the whole zone follows the lower branch.
      {0, 0, 100, 0.3, 0.3, 0.1, 1, 1, 3, {0.3, 0.2, 0.1}},
      // Maximum at the bottom: the mean of the maximum and bottom values there.
      {0, 100, 100, 0.2, 0.6, 0.2, 1, 3, 3, {0.2, 0.4, 0.4}},
  };
  for (const Case& c : cases) {
    const MixingZone z = mixing_zone(kLayers, 50, c.dtop, c.dmax, c.dbot, c.ftop, c.fmax, c.fbot);
    EXPECT_EQ(z.TOPCOMP, c.top);
    EXPECT_EQ(z.MAXCOMP, c.max);
    ASSERT_EQ(z.BOTCOMP, c.bot);
    for (int i = 1; i <= c.bot; ++i) EXPECT_NEAR(z.FRACMIXED[i], c.f[i - 1], 1e-12) << i;
    EXPECT_EQ(z.FRACMIXED[c.bot + 1], 0.0);
  }
  // A zone reaching below the profile is cut at its last compartment.
  EXPECT_EQ(mixing_zone(kLayers, 50, 0, 100, 5000, 1, 1, 1).BOTCOMP, kLayers);
}

TEST_F(BetweenYearsTest, MixChemConservesAndEqualFractionsBlend) {
  PROFILE x{};
  for (int j = 1; j <= kLayers; ++j) x[j] = j * j;
  const PROFILE before = x;
  const MixingZone z = mixing_zone(kLayers, 50, 0, 100, 200, 0.4, 0.4, 0.4);  // 5 compartments
  MIXCHEM(z, x);
  const double mean = (1 + 4 + 9 + 16 + 25) / 5.0;
  for (int j = 1; j <= 5; ++j) EXPECT_NEAR(x[j], 0.6 * before[j] + 0.4 * mean, 1e-12);
  for (int j = 6; j <= kLayers; ++j) EXPECT_EQ(x[j], before[j]);
  // f = 1 makes the zone uniform; zero fractions leave it as it was.
  MIXCHEM(mixing_zone(kLayers, 50, 0, 100, 200, 1, 1, 1), x);
  for (int j = 2; j <= 5; ++j) EXPECT_NEAR(x[j], mean, 1e-12);
  PROFILE y = before;
  MIXCHEM(mixing_zone(kLayers, 50, 0, 100, 200, 0, 0, 0), y);
  EXPECT_EQ(y, before);
}

TEST_F(BetweenYearsTest, TurbationKeepsEveryZoneTotalAndLeavesTheRestAlone) {
  const DATAREC before = *st->DATAYEAROUT;
  TURBATION(*st, 0, 150, 400, 0.3, 0.7, 0.1);  // compartments 1..9
  const DATAREC& a = *st->DATAYEAROUT;
  const int bot = 9;
  auto rel = [](double x, double y) { return std::fabs(x - y) / std::max(std::fabs(y), 1e-300); };
  // Masses, solids and carbon as they stand.
  for (auto p : {&DATAREC::CLAYM, &DATAREC::SILTM, &DATAREC::SANDM, &DATAREC::OCM, &DATAREC::CALCITEA,
                 &DATAREC::GYPA})
    EXPECT_LT(rel(sum(a.*p, 1, bot), sum(before.*p, 1, bot)), 1e-12);
  EXPECT_LT(rel(sum(a.WE.MINPOOLS[3], 1, bot), sum(before.WE.MINPOOLS[3], 1, bot)), 1e-12);
  EXPECT_LT(rel(sum(a.WE.WE_CAPOOL, 1, bot), sum(before.WE.WE_CAPOOL, 1, bot)), 1e-12);
  // Water, and dissolved amounts of chloride (concentration x water).
  PROFILE w0{}, w1{}, ca0{}, ca1{}, mg0{}, mg1{};
  for (int j = 1; j <= bot; ++j) {
    w0[j] = before.AW[j], w1[j] = a.AW[j];
    ca0[j] = before.SEA[5][j] * before.AW[j], ca1[j] = a.SEA[5][j] * a.AW[j];
  }
  EXPECT_LT(rel(sum(w1, 1, bot), sum(w0, 1, bot)), 1e-12);
  EXPECT_LT(rel(sum(ca1, 1, bot), sum(ca0, 1, bot)), 1e-12);
  // Exchangeable Mg on clay, per kg of soil: conserved as an amount of soil.
  for (int j = 1; j <= bot; ++j) {
    mg0[j] = before.AXSE_CLAY[2][j] * before.RHO[j], mg1[j] = a.AXSE_CLAY[2][j] * a.RHO[j];
  }
  EXPECT_LT(rel(sum(mg1, 1, bot), sum(mg0, 1, bot)), 1e-12);
  // Carbon: the zone total of HUM plus the share of the litter worked in.
  EXPECT_LT(rel(sum(a.ROTHC.HUMPOOL, 1, bot) + a.ROTHC.ECTOHUMPOOL,
                sum(before.ROTHC.HUMPOOL, 1, bot) + before.ROTHC.ECTOHUMPOOL), 1e-12);
  EXPECT_NEAR(a.ROTHC.ECTOHUMPOOL, 0.7 * 4, 1e-12);
  // Not mixed: the CO2 pool; outside the zone: everything.
  EXPECT_EQ(a.ROTHC.CO2POOL, before.ROTHC.CO2POOL);
  for (int j = bot + 1; j <= kLayers; ++j) {
    EXPECT_EQ(a.CLAY[j], before.CLAY[j]) << j;
    EXPECT_EQ(a.AW[j], before.AW[j]) << j;
    EXPECT_EQ(a.SEA[5][j], before.SEA[5][j]) << j;
    EXPECT_EQ(a.ROTHC.HUMPOOL[j], before.ROTHC.HUMPOOL[j]) << j;
  }
  // Mixing moved something: the top compartment's clay changed.
  EXPECT_NE(a.CLAY[1], before.CLAY[1]);
}

TEST_F(BetweenYearsTest, WaterThatOverfillsOneCompartmentSharesTheZoneSaturation) {
  DATAREC& r = *st->DATAYEAROUT;
  r.AW[2] = 0.9;  // more than its pore space
  const MixingZone z = mixing_zone(kLayers, 50, 0, 50, 150, 0.0, 0.0, 0.0);  // no exchange of mass
  MIXTEXTURE(*st, r, z);
  auto porosity = [&](int j) {
    const double parden = 100 / ((100 - r.CLAY[j] - 1.7 * r.OC[j]) / r.RHOS1 + r.CLAY[j] / r.RHOS2 +
                                 1.7 * r.OC[j] / r.RHOS3);
    return 1 - r.RHO[j] / parden;
  };
  // With zero fractions nothing is mixed at all, the overfull water included.
  EXPECT_EQ(r.AW[2], 0.9);
  MIXTEXTURE(*st, r, mixing_zone(kLayers, 50, 0, 50, 150, 0.01, 0.01, 0.01));
  const double sat = r.AW[1] / porosity(1);
  for (int j = 2; j <= 4; ++j) EXPECT_NEAR(r.AW[j] / porosity(j), sat, 1e-12) << j;
  EXPECT_LT(sat, 1.0);
}

TEST_F(BetweenYearsTest, TurningTwiceRestoresAndTurnsOnlyThePloughLayer) {
  const DATAREC in0 = *st->DATAYEARIN, out0 = *st->DATAYEAROUT;
  EMULATETURNINGPLOW(*st, 4);
  const DATAREC& out = *st->DATAYEAROUT;
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(out.CLAY[j], out0.CLAY[5 - j]);
    EXPECT_EQ(out.SEA[3][j], out0.SEA[3][5 - j]);
    EXPECT_EQ(out.ROTHC.HUMPOOL[j], out0.ROTHC.HUMPOOL[5 - j]);
    EXPECT_EQ(out.CHEMHUMPOOL[2][j], out0.CHEMHUMPOOL[2][5 - j]);
    EXPECT_EQ(out.WE.MINPOOLS[7][j], out0.WE.MINPOOLS[7][5 - j]);
    EXPECT_EQ(st->DATAYEARIN->CALCITEA[j], in0.CALCITEA[5 - j]);
  }
  EXPECT_EQ(out.CHEMHUMPOOL[2][0], out0.CHEMHUMPOOL[2][0]);  // litter stays
  EXPECT_EQ(out.CLAY[5], out0.CLAY[5]);
  EMULATETURNINGPLOW(*st, 4);
  EXPECT_EQ(st->DATAYEAROUT->CLAY, out0.CLAY);
  EXPECT_EQ(st->DATAYEAROUT->AXSE_OC, out0.AXSE_OC);
  EXPECT_EQ(st->DATAYEARIN->ROTHC.PCO2, in0.ROTHC.PCO2);
  // More compartments than the profile holds are limited to the profile.
  EMULATETURNINGPLOW(*st, 500);
  EXPECT_EQ(st->DATAYEAROUT->CLAY[1], out0.CLAY[kLayers]);
  EXPECT_EQ(st->DATAYEAROUT->CLAY[kLayers + 1], out0.CLAY[kLayers + 1]);
}

// Particle counts of physical weathering move with the soil they stand for:
// mixed in whole particles with the zone keeping its count exactly, turned
// with the plough layer, shifted with the compartments.
TEST_F(BetweenYearsTest, ParticleCountsMoveWithTheSoil) {
  ParticleClasses& pw = st->driver.PW;
  init_particle_classes(pw, *st->DATAYEAROUT);
  const ParticleClasses before = pw;
  auto total = [](const ParticleClasses& p, int c, int from, int to) {
    std::int64_t n = 0;
    for (int j = from; j <= to; ++j) n += p.PW_K[c][j];
    return n;
  };
  TURBATION(*st, 0, 150, 400, 0.3, 0.7, 0.1);  // compartments 1..9
  const DATAREC& a = *st->DATAYEAROUT;
  for (int c = 1; c <= 11; ++c) {
    EXPECT_EQ(total(pw, c, 1, 9), total(before, c, 1, 9)) << c;
    EXPECT_NE(pw.PW_K[c][1], before.PW_K[c][1]) << c;
    for (int j = 10; j <= kLayers + 1; ++j) EXPECT_EQ(pw.PW_K[c][j], before.PW_K[c][j]) << c << " " << j;
  }
  // The counts stand for the mixed silt and sand masses, layer by layer.
  for (int j = 1; j <= 9; ++j) {
    double silt = 0, sand = 0;
    for (int c = 1; c <= 10; ++c)
      (c <= 5 ? sand : silt) += static_cast<double>(pw.PW_K[c][j]) * pw_particle_mass(pw, c);
    EXPECT_NEAR(silt, a.SILTM[j], 1e-6 * a.SILTM[j]) << j;  // whole particles
    EXPECT_NEAR(sand, a.SANDM[j], 1e-6 * a.SANDM[j]) << j;
    EXPECT_NEAR(pw.MASS[11][j], 100 * a.CLAYM[j], 1e-12 * a.CLAYM[j]) << j;
  }

  // A compartment whose fraction is 0 (the bottom of a tillage zone) keeps its count.
  const ParticleClasses mixed = pw;
  MixingZone z = mixing_zone(kLayers, 50, 0, 150, 250, 0.5, 0.5, 0.0);  // 1..6, nothing at 6
  for (int c = 1; c <= 11; ++c) {
    MIXCOUNTS(z, pw.PW_K[c]);
    EXPECT_EQ(pw.PW_K[c][6], mixed.PW_K[c][6]) << c;
    EXPECT_EQ(total(pw, c, 1, 6), total(mixed, c, 1, 6)) << c;
  }

  // Turning the plough layer turns the counts; turning twice restores them.
  const ParticleClasses unturned = pw;
  EMULATETURNINGPLOW(*st, 4);
  for (int c = 1; c <= 11; ++c)
    for (int j = 1; j <= 4; ++j) {
      EXPECT_EQ(pw.PW_K[c][j], unturned.PW_K[c][5 - j]);
      EXPECT_EQ(pw.PW_G[c][j], unturned.PW_G[c][5 - j]);
    }
  EMULATETURNINGPLOW(*st, 4);
  EXPECT_EQ(pw.PW_K, unturned.PW_K);
  EXPECT_EQ(pw.PW_S, unturned.PW_S);
  EXPECT_EQ(pw.PW_G, unturned.PW_G);

  // Erosion of two compartments: the counts of compartment 3 are now in 1.
  ASSERT_TRUE(SHIFTCOMPARTMENTS(*st, -2));
  for (int c = 1; c <= 11; ++c) EXPECT_EQ(pw.PW_K[c][1], unturned.PW_K[c][3]) << c;
}

TEST_F(BetweenYearsTest, TillageOnlyInAgriculturalYears) {
  st->DATAYEAROUT->CULTDEP[1] = 200;
  st->pm->carbon.ROTHC.VEGETATIE = "deciduouswood";
  const DATAREC before = *st->DATAYEAROUT;
  till_agricultural_year(*st);
  EXPECT_EQ(st->DATAYEAROUT->CLAY, before.CLAY);
  EXPECT_EQ(st->DATAYEAROUT->ROTHC.ECTOHUMPOOL, before.ROTHC.ECTOHUMPOOL);

  st->pm->carbon.ROTHC.VEGETATIE = "agriculture";
  till_agricultural_year(*st);
  const DATAREC& a = *st->DATAYEAROUT;
  EXPECT_EQ(a.ROTHC.ECTOHUMPOOL, 0.0);  // the litter is in the soil
  double c0 = before.ROTHC.ECTOHUMPOOL, c1 = 0;
  for (int j = 1; j <= kLayers; ++j) c0 += before.ROTHC.HUMPOOL[j], c1 += a.ROTHC.HUMPOOL[j];
  EXPECT_NEAR(c1, c0, 1e-12 * c0);
  // Non-inverting tillage mixes down to one compartment below 200 mm only.
  EXPECT_NE(a.CLAY[2], before.CLAY[2]);
  for (int j = 6; j <= kLayers; ++j) EXPECT_EQ(a.CLAY[j], before.CLAY[j]) << j;
}

TEST_F(BetweenYearsTest, OrganicComplexFollowsOrganicCarbon) {
  DATAREC& r = *st->DATAYEAROUT;
  const DATAREC before = r;
  r.OC[1] *= 0.5;  // lost half its organic carbon: releases half of its organic cations
  r.OC[2] *= 2;    // doubled: takes cations from the solution
  r.SEA[1][3] = 1e-6;  // compartment 3 unchanged in carbon
  ADJUSTCECAXSE2OC(*st);
  const double M1 = r.RHO[1] * r.DLZ, W1 = r.AW[1] * r.DLZ;
  EXPECT_NEAR(r.AXSE_OC[3][1], 0.5 * before.AXSE_OC[3][1], 1e-12);
  // Released Na (valence 1) is in solution: amounts add up.
  EXPECT_NEAR(r.SEA[3][1] * W1 + r.AXSE_OC[3][1] * M1, before.SEA[3][1] * W1 + before.AXSE_OC[3][1] * M1,
              1e-9);
  // Compartment 2 needs more Ca than it has dissolved: takes 95 % of it.
  EXPECT_NEAR(r.SEA[1][2], 0.05 * before.SEA[1][2], 1e-12);
  // Unchanged carbon: nothing moves.
  EXPECT_EQ(r.AXSE_OC[1][3], before.AXSE_OC[1][3]);
  EXPECT_EQ(r.SEA[1][3], 1e-6);
  for (int j = 1; j <= 3; ++j) {
    double cec = 0;
    for (int s : {1, 2, 3, 4, 10, 12}) cec += r.AXSE[s][j];
    EXPECT_NEAR(r.ACEC[j], cec, 1e-12);
    EXPECT_NEAR(r.AXSE[5][j], r.AXSE_OC[5][j] + r.AXSE_CLAY[5][j], 1e-12);
  }
}

// Compartments without an organic complex or without water: nothing is
// divided by zero and nothing is lost.
TEST_F(BetweenYearsTest, EmptyComplexAndDryZoneStayFinite) {
  DATAREC& r = *st->DATAYEAROUT;
  for (int s = 1; s <= MAXCHEM; ++s) r.AXSE_OC[s][4] = 0;
  r.ACEC_OC[4] = 0;
  const DATAREC before = r;
  ADJUSTCECAXSE2OC(*st);
  for (int s : {1, 2, 3, 4, 10, 12}) {
    EXPECT_EQ(r.AXSE_OC[s][4], 0) << s;
    EXPECT_EQ(r.SEA[s][4], before.SEA[s][4]) << s;
  }
  EXPECT_NEAR(r.ACEC[4], before.ACEC_CLAY[4], 1e-12);
  // A dry zone: the solution keeps its concentrations (it holds no amount).
  for (int j = 1; j <= 3; ++j) r.AW[j] = 0;
  const DATAREC dry = r;
  TURBATION(*st, 0, 50, 100, 0.5, 0.5, 0.5);  // compartments 1..3
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(r.AW[j], 0) << j;
    EXPECT_EQ(r.SEA[5][j], dry.SEA[5][j]) << j;
    EXPECT_TRUE(std::isfinite(r.DOC[j])) << j;
  }
}

// Independent check of the radiation on a slope facing the equator or the
// pole: the equivalent-latitude method of Klein (1977), Solar Energy 19,
// 325-329, as given by Duffie and Beckman, Solar Engineering of Thermal
// Processes (eq. 2.19.1 and 2.20.5a): the ratio of the daily extraterrestrial
// radiation on the slope to that on level ground, weighted over the year by
// the level-ground radiation. Declinations of the two methods differ
// slightly, so the ratios agree to within 1.5 %.
double klein_ratio(double lat, double slope, bool equator_facing) {
  const double d2r = 3.14159265358979323846 / 180;
  const double phi = lat * d2r, beta = slope * d2r;
  const double phis = equator_facing ? phi - beta : phi + beta;
  double num = 0, den = 0;
  for (int n = 1; n <= 365; ++n) {
    const double delta = 23.45 * d2r * std::sin(2 * 3.14159265358979323846 * (284 + n) / 365);
    const double ws = std::acos(std::clamp(-std::tan(phi) * std::tan(delta), -1.0, 1.0));
    const double wss = std::min(ws, std::acos(std::clamp(-std::tan(phis) * std::tan(delta), -1.0, 1.0)));
    const double h0 = std::cos(phi) * std::cos(delta) * std::sin(ws) + ws * std::sin(phi) * std::sin(delta);
    const double ht = std::cos(phis) * std::cos(delta) * std::sin(wss) + wss * std::sin(phis) * std::sin(delta);
    if (h0 <= 0) continue;
    num += std::max(ht, 0.0);
    den += h0;
  }
  return num / den / std::cos(beta);
}

TEST(SlopeEffects, RadiationOnASlopeAgreesWithAnIndependentMethod) {
  struct Case { double lat, slope, aspect; };
  for (const Case c : {Case{30, 15, 180}, Case{45, 10, 180}, Case{45, 30, 180}, Case{52, 20, 180},
                       Case{45, 10, 0}, Case{30, 20, 0}}) {
    const double ours = INCRAD(c.slope, c.aspect, c.lat) / INCRAD(0, c.aspect, c.lat);
    const double ref = klein_ratio(c.lat, c.slope, c.aspect == 180);
    EXPECT_NEAR(ours, ref, 0.015 * ref) << "lat " << c.lat << " slope " << c.slope << " aspect " << c.aspect;
  }
  // East and west slopes receive the same, less than level ground per unit
  // of slope area but more per unit of horizontal area than the pole-facing one.
  const double east = INCRAD(20, 90, 45), west = INCRAD(20, 270, 45), north = INCRAD(20, 0, 45);
  EXPECT_NEAR(east, west, 1e-9 * east);
  EXPECT_GT(east, north);
  // Beyond the polar circle every day still has a finite value.
  EXPECT_TRUE(std::isfinite(INCRAD(10, 180, 75)));
}

TEST(SlopeEffects, FlatSiteAndWindDirections) {
  DATAREC init;
  init.LATITUDE = 50;
  struct Case { double slope, upslope, wind, p; };
  const double t20 = std::tan(20 * 3.14159265358979323846 / 180);
  for (const Case c : {Case{0, 0, 90, 1.0}, Case{0, 200, 10, 1.0}, Case{20, 180, 180, 1 + t20},
                       Case{20, 90, 0, 1.0}, Case{20, 180, 0, 1 - t20}}) {
    init.SLOPE = c.slope, init.UPSLOPEBEARING = c.upslope, init.DOWNWINDBEARING = c.wind;
    const SlopeFactors f = CALCSLOPEEFFECTS(init);
    EXPECT_NEAR(f.SLOPEWINDFACP, c.p, 1e-12) << c.slope << " " << c.upslope << " " << c.wind;
    if (c.slope == 0) {
      EXPECT_NEAR(f.SLOPEWINDFACPE, 1.0, 1e-12);
    }
  }
}

}  // namespace
}  // namespace kovalin
