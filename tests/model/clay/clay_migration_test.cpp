// Clay migration: where clay disperses, splash at the surface, the
// filtering sink against the exponential decline of a filtered suspension,
// and conservation of clay and of the cations it carries.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/clay/clay_migration.h"
#include "model/solutes/solute_transport.h"

namespace kovalin {
namespace {

constexpr int kCharge[6] = {2, 2, 1, 1, 1, 3};  // Ca Mg Na K H Al on species 18..23

// A silt-loam column of n compartments of 10 mm, decalcified, with a dilute
// soil solution and a steady downward flux q (mm/d).
std::unique_ptr<ProcessModel> column(int n, double q) {
  auto pm = std::make_unique<ProcessModel>();
  ProcessModel& m = *pm;
  m.KK = n + 2;
  m.frame.DLZ = 10;
  m.clock.DELT = 0.01;
  m.frame.IFLOW = 1;
  m.frame.R9 = 2;
  m.frame.N1PRT = 1;
  m.frame.RHOS1 = 2.65;
  m.frame.RHOS2 = 2.75;
  m.frame.RHOS3 = 1.4;
  m.link.CLAYMIGRATIONALLOWED = true;
  m.link.PHYSWEATHALLOWED = false;
  m.carbon.ROTHC.VEGETATIE = "deciduous wood";
  for (int i = 1; i <= m.KK; ++i) {
    m.water.W[i] = m.water.Y[i] = 0.40;
    m.water.TS[i] = 0.45;
    m.water.MICROPOROSITY[i] = 0.38;
    m.water.FLXDEN[i] = q;
    m.water.FLUX[i] = q * m.clock.DELT;
    m.soil.LAMBDA[i] = 10;
  }
  for (int i = 2; i <= m.KK - 1; ++i) {
    m.soil.CLAY[i] = 20;
    m.soil.SILT[i] = 60;
    m.soil.OC[i] = 1;
    m.soil.RHO[i] = 1.4;
    m.soil.CLAYM[i] = m.soil.CLAY[i] * m.frame.DLZ * m.soil.RHO[i] / 100;
    m.soil.SILTM[i] = m.soil.SILT[i] * m.frame.DLZ * m.soil.RHO[i] / 100;
    m.soil.OCM[i] = m.soil.OC[i] * m.frame.DLZ * m.soil.RHO[i] / 100;
    m.soil.SANDM[i] = (100 - 20 - 60 - 1.7) * m.frame.DLZ * m.soil.RHO[i] / 100;
    m.soil.MM21[i] = 20;
    m.soil.SUM21[i] = 50;
    m.chem.PHLAB[i] = 6.0;
    m.chem.SAR[i] = 1.0;
    m.chem.CEC[i] = m.chem.ACEC[i] = 100;
    m.chem.CEC_CLAY[i] = 80;
    m.chem.CEC_OC[i] = 20;
    m.sol.XSE[SP_CA][i] = 60;
    m.sol.XSE[SP_MG][i] = 20;
    m.sol.XSE[SP_NA][i] = 5;
    m.sol.XSE[SP_K][i] = 5;
    m.sol.XSE[SP_H][i] = 6;
    m.sol.XSE[SP_AL][i] = 4;
    // Electrolyte 0.7 mmol(c)/L, well below the critical concentration.
    m.sol.SE[SP_CA][i] = 0.2;
    m.sol.SE[SP_MG][i] = 0.1;
    m.sol.SE[SP_NA][i] = 0.1;
  }
  INIT_CLAY_MIGRATION(m);
  return pm;
}

// One water-flow step as the daily loop runs it for clay.
void step(ProcessModel& pm) {
  CLAY_MIGRATION1_PRECDE(pm);
  for (int s = 1; s <= NCHEM1; ++s) pm.sol.SS[s][1] = 0;
  for (int s = SP_DISPCLAY; s <= NCHEM1; ++s)
    pm.sol.SS[s][1] = surface_clay_inflow(pm, s, pm.water.FLUX[1]);
  if (pm.frame.IFLOW != 2) SOLC(pm);
  CLAY_MIGRATION2_POSTCDE(pm);
}

double profile_clay(const ProcessModel& pm) {
  double t = 0;
  for (int i = 2; i <= pm.KK - 1; ++i) t += pm.soil.CLAYM[i];
  return t;
}

// Exchangeable cations of the profile (meq/m2).
double profile_exchange(const ProcessModel& pm) {
  double t = 0;
  for (int i = 2; i <= pm.KK - 1; ++i)
    for (int s : {SP_CA, SP_MG, SP_NA, SP_K, SP_H, SP_AL}) t += pm.sol.XSE[s][i] * pm.soil.RHO[i] * pm.frame.DLZ;
  return t;
}

TEST(ClayDispersion, NoneWithCalciteGypsumOrElectrolyteAtTheCriticalConcentration) {
  const double csc = critical_electrolyte_concentration(20, 6.0, 1.0, 50);
  struct Case { double calcite, gypsum, electrolyte; bool disperses; };
  const Case cases[] = {
      {0.0, 0.0, 0.2 * csc, true},     {0.0011, 0.0, 0.2 * csc, false},
      {0.0, 0.0011, 0.2 * csc, false}, {0.0, 0.0, csc, false},
      {0.0, 0.0, 1.5 * csc, false},    {0.001, 0.001, 0.0, true},
  };
  for (const Case& c : cases) {
    const double f = dispersed_fraction(c.calcite, c.gypsum, c.electrolyte, csc);
    EXPECT_EQ(f > 0, c.disperses) << c.calcite << " " << c.gypsum << " " << c.electrolyte;
    EXPECT_GE(f, 0.0);
    EXPECT_LE(f, 1.0);
  }
  // Sodium makes clay disperse more easily: the critical concentration
  // rises with the sodium adsorption ratio.
  EXPECT_GT(critical_electrolyte_concentration(20, 6.0, 10.0, 50), csc);

  // In a profile: compartment 1 holds calcite, 2 gypsum, 3 a strong
  // solution (Ca 5 mmol/L), 4 nothing that stops dispersion.
  auto pm = column(4, 5.0);
  pm->chem.CALCITE[2] = 0.01;
  pm->chem.GYP[3] = 0.01;
  pm->sol.SE[SP_CA][4] = 5.0;
  const auto clay = pm->soil.CLAYM;
  CLAY_MIGRATION1_PRECDE(*pm);
  for (int i = 2; i <= 4; ++i) {
    EXPECT_EQ(pm->sol.SS[SP_DISPCLAY][i], 0.0) << i;
    EXPECT_EQ(pm->soil.CLAYM[i], clay[i]) << i;
    EXPECT_EQ(pm->soil.CLAYDISPIND[i], 0.0) << i;
  }
  EXPECT_GT(pm->sol.SS[SP_DISPCLAY][5], 0.0);
  EXPECT_LT(pm->soil.CLAYM[5], clay[5]);
  EXPECT_GT(pm->soil.CLAYDISPIND[5], 0.0);
}

TEST(ClaySplash, OnlyWhileRainInfiltrates) {
  // A calcareous column: nothing disperses, so only splash can move clay.
  auto dry = column(3, 0.0);
  auto wet = column(3, 200.0);
  for (ProcessModel* pm : {dry.get(), wet.get()})
    for (int i = 2; i <= 4; ++i) pm->chem.CALCITE[i] = 0.01;
  wet->water.IHEAD = 1;
  wet->water.IRRNO = 1;
  wet->water.IRATEA[1] = 500;  // an intense shower (application rate)
  // Below its maximum the detachable surface clay is replenished, rain or not.
  for (ProcessModel* pm : {dry.get(), wet.get()}) {
    pm->clay.CM_MS = 0.5 * pm->clay.CM_MMAX;
    pm->clay.CM_AS *= 0.5;
  }
  const double top = dry->soil.CLAYM[2];

  CLAY_MIGRATION1_PRECDE(*dry);
  EXPECT_EQ(dry->clay.CM_D, 0.0);
  EXPECT_EQ(dry->sol.SFER[SP_DISPCLAY], 0.0);
  EXPECT_EQ(dry->soil.CLAYM[2], top);
  EXPECT_GT(dry->clay.CM_MS, 0.5 * dry->clay.CM_MMAX);

  const double start = profile_clay(*wet);
  CLAY_MIGRATION1_PRECDE(*wet);
  EXPECT_GT(wet->clay.CM_D, 0.0);
  EXPECT_GT(wet->sol.SFER[SP_DISPCLAY], 0.0);
  EXPECT_LT(wet->soil.CLAYM[2], top);
  // The detached clay enters with the infiltrating water and settles again.
  for (int s = 1; s <= NCHEM1; ++s) wet->sol.SS[s][1] = 0;
  for (int s = SP_DISPCLAY; s <= NCHEM1; ++s)
    wet->sol.SS[s][1] = surface_clay_inflow(*wet, s, wet->water.FLUX[1]);
  EXPECT_EQ(wet->sol.SFER[SP_DISPCLAY], 0.0);
  SOLC(*wet);
  CLAY_MIGRATION2_POSTCDE(*wet);
  // The transport keeps concentrations in single precision: equal to rounding.
  EXPECT_NEAR(profile_clay(*wet) + wet->clay.LEACHED, start, 1e-9 * start);

  // A litter layer of the stopping thickness shields the surface entirely.
  auto covered = column(3, 200.0);
  for (int i = 2; i <= 4; ++i) covered->chem.CALCITE[i] = 0.01;
  covered->water.IHEAD = 1;
  covered->water.IRRNO = 1;
  covered->water.IRATEA[1] = 500;
  // Litter carbon (ton C/ha) for the stopping thickness at the litter bulk density.
  covered->carbon.ROTHC.DPMPOOL[1] = 20.0 * 0.5 / 0.1;
  CLAY_MIGRATION1_PRECDE(*covered);
  EXPECT_EQ(covered->clay.SC_REDFAC, 1.0);
  EXPECT_EQ(covered->clay.CM_D, 0.0);
}

TEST(ClayFiltering, SteadySuspensionDeclinesExponentiallyWithDepth) {
  // Clay suspended in the inflow of a steady column without dispersion: at
  // steady state q dc/dz = -f v theta c, so c falls by exp(-f dz) per
  // compartment, with f = fref (v/vref)^-n (filter coefficient per m).
  const double fref = 2.0, vref = 0.1, n = 0.509, theta = 0.40;
  for (double q : {24.0, 240.0}) {
    auto pm = column(40, q);
    for (int i = 1; i <= pm->KK; ++i) pm->soil.LAMBDA[i] = 0;
    pm->heat.DIFO = 0;
    const double v = q / theta * 0.001 / 24.0;  // m/h
    const double f = fref * std::pow(v / vref, -n);
    for (int k = 0; k < 4000; ++k) {
      pm->sol.SS[SP_DISPCLAY][1] = 1.0;
      for (int i = 2; i <= pm->KK - 1; ++i)
        pm->chem.CSINK[SP_DISPCLAY][i] =
            -filter_rate(v, fref, vref, n) * pm->clock.DELT * pm->water.W[i] * pm->sol.SS[SP_DISPCLAY][i];
      SOLC(*pm);
      for (int i = 2; i <= pm->KK - 1; ++i) pm->sol.SS[SP_DISPCLAY][i] = pm->sol.SE[SP_DISPCLAY][i];
    }
    // Mean decline per compartment over ten compartments (the centred
    // scheme adds a small node-to-node wiggle).
    const double expected = std::exp(-f * pm->frame.DLZ / 1000.0);
    const double mean = std::pow(pm->sol.SE[SP_DISPCLAY][13] / pm->sol.SE[SP_DISPCLAY][3], 0.1);
    EXPECT_NEAR(mean, expected, 5e-4) << "q " << q;
    EXPECT_LT(expected, 0.97) << "filtering too weak to test";
  }
}

TEST(ClayMigration, MovesClayDownAndConservesClayAndCations) {
  auto pm = column(12, 20.0);
  const double clay0 = profile_clay(*pm), exch0 = profile_exchange(*pm);
  const auto start = pm->soil.CLAYM;
  double leached_meq = 0;
  for (int k = 0; k < 3000; ++k) {
    step(*pm);
    for (int c = 0; c < 6; ++c) leached_meq += pm->sol.LSE[SP_XCA + c] / pm->frame.DLZ * kCharge[c];
    for (int i = 2; i <= pm->KK - 1; ++i)
      ASSERT_EQ(pm->sol.SE[SP_DISPCLAY][i], 0.0) << "suspension left after the step";
  }
  EXPECT_LT(pm->soil.CLAYM[2], start[2]);
  EXPECT_GT(pm->clay.LEACHED, 0.0);
  EXPECT_NEAR(profile_clay(*pm) + pm->clay.LEACHED, clay0, 1e-7 * clay0);
  EXPECT_NEAR(profile_exchange(*pm) + leached_meq, exch0, 1e-7 * exch0);
  // The exchange complex stays full: the capacity is the sum of the cations.
  for (int i = 2; i <= pm->KK - 1; ++i) {
    double sum = 0;
    for (int s : {SP_CA, SP_MG, SP_NA, SP_K, SP_H, SP_AL}) sum += pm->sol.XSE[s][i];
    EXPECT_NEAR(pm->chem.CEC[i], sum, 1e-9 * sum) << i;
    EXPECT_NEAR(pm->chem.CEC[i], pm->chem.CEC_CLAY[i] + pm->chem.CEC_OC[i], 1e-9 * sum) << i;
  }
  // The bulk density follows the masses; the year's end gives percentages
  // that add up to 100 with the organic matter.
  EXIT_CLAY_MIGRATION(*pm);
  for (int i = 2; i <= pm->KK - 1; ++i) {
    EXPECT_NEAR(pm->soil.CLAY[i] + pm->soil.SILT[i] + pm->soil.SAND[i] + 1.7 * pm->soil.OC[i], 100.0, 1e-9) << i;
    EXPECT_NEAR(pm->clay.NEWRHO[i] * pm->frame.DLZ,
                pm->soil.CLAYM[i] + pm->soil.SILTM[i] + pm->soil.SANDM[i] + 1.7 * pm->soil.OCM[i], 1e-12);
  }
  EXPECT_LT(pm->soil.CLAY[2], 20.0);
  // Exchangeable amounts survive the change of bulk density.
  double after = 0;
  for (int i = 2; i <= pm->KK - 1; ++i)
    for (int s : {SP_CA, SP_MG, SP_NA, SP_K, SP_H, SP_AL})
      after += pm->sol.XSE[s][i] * pm->clay.NEWRHO[i] * pm->frame.DLZ;
  EXPECT_NEAR(after + leached_meq, exch0, 1e-7 * exch0);
}

TEST(ClayMigration, StepsThatWetOrDryTheSoilKeepTheClay) {
  // The water content changes within a step (Y at the start, W at the end):
  // the suspension is what left the clay, whatever the water content does.
  struct Case { double y, w; };
  for (const Case c : {Case{0.30, 0.42}, Case{0.42, 0.30}, Case{0.40, 0.40}}) {
    auto pm = column(6, 50.0);
    for (int i = 1; i <= pm->KK; ++i) {
      pm->water.Y[i] = c.y;
      pm->water.W[i] = c.w;
    }
    const double clay0 = profile_clay(*pm), exch0 = profile_exchange(*pm);
    step(*pm);
    double leached_meq = 0;
    for (int k = 0; k < 6; ++k) leached_meq += pm->sol.LSE[SP_XCA + k] / pm->frame.DLZ * kCharge[k];
    EXPECT_LT(pm->soil.CLAYM[2], clay0 / 6) << c.y << " " << c.w;
    EXPECT_NEAR(profile_clay(*pm) + pm->clay.LEACHED, clay0, 1e-9 * clay0) << c.y << " " << c.w;
    EXPECT_NEAR(profile_exchange(*pm) + leached_meq, exch0, 1e-9 * exch0) << c.y << " " << c.w;
  }
}

TEST(ClayMigration, WithoutCapacityClayMovesWithoutCations) {
  // A compartment without any exchange capacity: its clay disperses but
  // carries nothing, and no division by a zero capacity takes place.
  auto pm = column(3, 20.0);
  for (int i = 2; i <= 4; ++i) {
    pm->chem.CEC[i] = pm->chem.CEC_CLAY[i] = pm->chem.CEC_OC[i] = pm->chem.ACEC[i] = 0;
    for (int s : {SP_CA, SP_MG, SP_NA, SP_K, SP_H, SP_AL}) pm->sol.XSE[s][i] = 0;
  }
  CLAY_MIGRATION1_PRECDE(*pm);
  EXPECT_GT(pm->sol.SS[SP_DISPCLAY][2], 0.0);
  for (int s = SP_XCA; s <= SP_XAL; ++s) EXPECT_EQ(pm->sol.SS[s][2], 0.0) << s;
  SOLC(*pm);
  CLAY_MIGRATION2_POSTCDE(*pm);
  for (int i = 2; i <= 4; ++i) {
    EXPECT_NEAR(pm->chem.CEC[i], 0.0, 1e-12) << i;  // only the transport's concentration floor
    EXPECT_TRUE(std::isfinite(pm->soil.CLAYM[i])) << i;
  }
}

TEST(ClayMigration, CapacityFlowOptionMovesNoClay) {
  // The capacity model carries no suspension: clay stays where it is, the
  // dispersion index is still recorded.
  auto pm = column(3, 20.0);
  pm->frame.IFLOW = 2;
  const auto clay = pm->soil.CLAYM;
  const auto ca = pm->sol.XSE[SP_CA];
  for (int k = 0; k < 10; ++k) step(*pm);
  for (int i = 2; i <= 4; ++i) {
    EXPECT_EQ(pm->soil.CLAYM[i], clay[i]) << i;
    EXPECT_EQ(pm->sol.XSE[SP_CA][i], ca[i]) << i;
    EXPECT_GT(pm->soil.CLAYDISPIND[i], 0.0) << i;
  }
}

TEST(ClayMigration, OffLeavesTheProfileAlone) {
  auto pm = column(3, 20.0);
  pm->link.CLAYMIGRATIONALLOWED = false;
  const auto clay = pm->soil.CLAYM;
  for (int k = 0; k < 10; ++k) step(*pm);
  for (int i = 2; i <= 4; ++i) {
    EXPECT_EQ(pm->soil.CLAYM[i], clay[i]) << i;
    EXPECT_EQ(pm->soil.CLAYDISPIND[i], 0.0) << i;
  }
  EXPECT_EQ(pm->soil.CLAYCOUNT, 0.0);
}

}  // namespace
}  // namespace kovalin
