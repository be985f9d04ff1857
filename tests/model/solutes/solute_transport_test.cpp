// Solute transport: convection-dispersion against the analytical solution,
// conservation under closed boundaries, evaporation, the concentration
// floor, plant uptake and the mixing cell.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "model/solutes/solute_transport.h"

namespace kovalin {
namespace {

// A column of n compartments of thickness dlz (mm), uniform water content
// and a uniform flux density q (mm/d, downward positive).
std::unique_ptr<ProcessModel> column(int n, double dlz, double theta, double q) {
  auto pm = std::make_unique<ProcessModel>();
  pm->KK = n + 2;
  pm->frame.DLZ = dlz;
  pm->clock.DELT = 0.01;
  pm->frame.R9 = 2;
  pm->frame.N1PRT = 1;
  for (int i = 1; i <= pm->KK; ++i) {
    pm->water.W[i] = pm->water.Y[i] = theta;
    pm->water.TS[i] = 0.45;
    pm->water.FLXDEN[i] = q;
    pm->water.FLUX[i] = q * pm->clock.DELT;
  }
  return pm;
}

double profile_total(const ProcessModel& pm, int s, bool start) {
  double t = 0;
  for (int i = 2; i <= pm.KK - 1; ++i)
    t += start ? pm.sol.SS[s][i] * pm.water.Y[i] * pm.frame.DLZ : pm.sol.SE[s][i] * pm.water.W[i] * pm.frame.DLZ;
  return t;
}

void next_step(ProcessModel& pm) {
  for (int s = 1; s <= NCHEM1; ++s)
    for (int i = 2; i <= pm.KK - 1; ++i) pm.sol.SS[s][i] = pm.sol.SE[s][i];
  for (int i = 1; i <= pm.KK; ++i) pm.water.Y[i] = pm.water.W[i];
}

// Resident concentration of the convection-dispersion equation for a
// continuous input of relative concentration 1 through a flux boundary at
// x = 0 into a semi-infinite column (third-type inlet condition): pore
// velocity v, dispersion coefficient D, depth x, time t.
double cde_step(double x, double t, double v, double D) {
  if (t <= 0) return 0.0;
  const double s = std::sqrt(D * t);
  const double a = (x - v * t) / (2 * s), b = (x + v * t) / (2 * s);
  return 0.5 * std::erfc(a) + std::sqrt(v * v * t / (std::numbers::pi * D)) * std::exp(-a * a) -
         0.5 * (1 + v * x / D + v * v * t / D) * std::exp(v * x / D) * std::erfc(b);
}

TEST(Transport, TracerPulseFollowsTheConvectionDispersionSolution) {
  // 100 compartments of 10 mm, water content 0.3, flux 10 mm/d: pore
  // velocity 33.3 mm/d; dispersivity 20 mm, no diffusion: D = 667 mm2/d.
  const double theta = 0.3, q = 10.0, lambda = 20.0;
  auto pm = column(100, 10.0, theta, q);
  for (int i = 1; i <= pm->KK; ++i) pm->soil.LAMBDA[i] = lambda;
  pm->heat.DIFO = 0.0;
  const double v = q / theta, D = lambda * v;
  const double t0 = 3.0;        // pulse length (d)
  const int obs = 51;           // node of compartment 50, centre at 495 mm
  const double x = 495.0;
  double peak = 0, tpeak = 0, maxerr = 0, m0 = 0, m1 = 0, r0 = 0, r1 = 0;
  for (int step = 1; step <= 3500; ++step) {
    const double tstart = (step - 1) * pm->clock.DELT;
    pm->sol.SS[1][1] = tstart < t0 - 1e-9 ? 1.0 : 0.0;
    SOLC(*pm);
    const double t = step * pm->clock.DELT;
    const double c = pm->sol.SE[1][obs];
    const double ref = cde_step(x, t, v, D) - cde_step(x, t - t0, v, D);
    maxerr = std::max(maxerr, std::fabs(c - ref));
    if (c > peak) { peak = c; tpeak = t; }
    m0 += c;
    m1 += c * t;
    r0 += ref;
    r1 += ref * t;
    next_step(*pm);
  }
  EXPECT_LT(maxerr, 0.01);
  // The pulse centre arrives after about one pore volume (x/v = 14.9 d) plus
  // half the pulse length; the mean arrival time of the resident
  // concentration agrees with that of the analytical curve.
  EXPECT_NEAR(m1 / m0, r1 / r0, 0.05);
  EXPECT_NEAR(m1 / m0, x / v + t0 / 2, 1.0);
  // Its peak height is set by the spread the dispersivity gives.
  EXPECT_GT(peak, 0.2);
  EXPECT_LT(peak, 0.5);
  EXPECT_NEAR(tpeak, x / v + t0 / 2, 1.5);
}

TEST(Transport, ZeroFluxBottomKeepsTheProfileTotal) {
  auto pm = column(10, 50.0, 0.3, 0.0);
  pm->frame.R9 = 3;
  pm->heat.DIFO = 50.0;
  const int NB = pm->KK - 1;
  for (int i = 2; i <= NB; ++i) {
    pm->soil.LAMBDA[i] = 30.0;
    pm->sol.SS[1][i] = pm->sol.SE[1][i] = 1.0 + i;  // a gradient
  }
  // Water redistributes inside the profile; nothing crosses the surface; the
  // bottom flux the water flow reports is ignored under zero flux.
  for (int i = 2; i < NB; ++i) pm->water.FLXDEN[i] = 4.0 * std::sin(0.7 * i);
  pm->water.FLXDEN[1] = 0.0;
  pm->water.FLXDEN[NB] = 6.0;
  const double total0 = profile_total(*pm, 1, true);
  for (int step = 0; step < 200; ++step) {
    for (int i = 2; i <= NB; ++i) {
      const double qin = pm->water.FLXDEN[i - 1], qout = i == NB ? 0.0 : pm->water.FLXDEN[i];
      pm->water.W[i] = pm->water.Y[i] - (qout - qin) * pm->clock.DELT / pm->frame.DLZ;
    }
    SOLC(*pm);
    EXPECT_EQ(pm->sol.LSE[1], 0.0);
    next_step(*pm);
  }
  EXPECT_NEAR(profile_total(*pm, 1, true), total0, 1e-5 * total0);
}

TEST(Transport, EvaporationTakesNoSoluteThroughTheSurface) {
  auto pm = column(10, 50.0, 0.3, 0.0);
  pm->frame.R9 = 3;
  pm->heat.DIFO = 50.0;
  const int NB = pm->KK - 1;
  for (int i = 1; i <= NB; ++i) {
    pm->soil.LAMBDA[i] = 30.0;
    pm->water.FLXDEN[i] = i < NB ? -3.0 * (NB - i) / (NB - 1.0) : 0.0;  // upward, drying from the top
  }
  for (int i = 2; i <= NB; ++i) pm->sol.SS[2][i] = pm->sol.SE[2][i] = 2.0;
  pm->sol.SS[2][1] = 100.0;  // must not enter: nothing infiltrates
  const double total0 = profile_total(*pm, 2, true);
  for (int step = 0; step < 100; ++step) {
    for (int i = 2; i <= NB; ++i)
      pm->water.W[i] = pm->water.Y[i] - (pm->water.FLXDEN[i] - pm->water.FLXDEN[i - 1]) * pm->clock.DELT / pm->frame.DLZ;
    const double w1 = pm->water.W[1];
    SOLC(*pm);
    EXPECT_EQ(pm->water.FLXDEN[1], -3.0);  // the surface flux is left as it was
    EXPECT_EQ(pm->water.W[1], w1);
    next_step(*pm);
  }
  EXPECT_NEAR(profile_total(*pm, 2, true), total0, 1e-5 * total0);
  // The salt moved up towards the evaporating surface.
  EXPECT_GT(pm->sol.SE[2][2], pm->sol.SE[2][NB]);
}

TEST(Transport, AbsentSpeciesEndsAtTheFloorAndBalancingIonKeepsItsSign) {
  auto pm = column(5, 20.0, 0.25, 5.0);
  for (int i = 1; i <= pm->KK; ++i) {
    pm->soil.LAMBDA[i] = 10.0;
    pm->sol.SS[SP_BALION][i] = pm->sol.SE[SP_BALION][i] = -0.5;
  }
  SOLC(*pm);
  for (int i = 2; i <= pm->KK - 1; ++i) {
    EXPECT_EQ(pm->sol.SE[SP_DOC][i], 1e-16);
    EXPECT_EQ(pm->sol.SE[SP_XAL][i], 1e-16);
    EXPECT_NEAR(pm->sol.SE[SP_BALION][i], -0.5, 1e-6);
  }
}

TEST(Transport, OneCompartmentTakesTheConcentrationBelowFromC1) {
  // KK = 3: one soil node between the inflow and the node below.
  auto pm = column(1, 50.0, 0.3, 6.0);
  pm->frame.R9 = 1;
  pm->sol.SS[1][1] = 2.0;
  pm->sol.SS[1][2] = pm->sol.SE[1][2] = 1.0;
  pm->sol.SS[1][3] = 0.0;
  SOLC(*pm);
  EXPECT_GT(pm->sol.SE[1][2], 1.0);
  EXPECT_LT(pm->sol.SE[1][2], 2.0);
  EXPECT_EQ(pm->sol.SE[1][3], 0.0);
}

TEST(Sink, UptakeAndReleaseChangeTheStoredAmountExactly) {
  auto pm = column(4, 50.0, 0.3, 0.0);
  pm->clock.DELT = 0.1;
  pm->weathering.RELCA = pm->weathering.RELMG = pm->weathering.RELNA = pm->weathering.RELK = pm->weathering.RELAL = 1.0;
  const int NB = pm->KK - 1;
  for (int i = 2; i <= NB; ++i) {
    pm->water.A[i] = 0.05;  // root uptake (1/d)
    pm->water.W[i] = pm->water.Y[i] - pm->water.A[i] * pm->clock.DELT;
    for (int s = 1; s <= 12; ++s) pm->sol.SS[s][i] = pm->sol.SE[s][i] = 2.0;
    pm->carbon.CHEMCO2POOL[SP_K][i] = 0.4;
  }
  SINKC(*pm);
  SOLC(*pm);
  for (int i = 2; i <= NB; ++i) {
    for (int s : {SP_CA, SP_NA, SP_K, SP_CL, SP_AL, SP_H}) {
      const double stored_change = pm->sol.SE[s][i] * pm->water.W[i] - pm->sol.SS[s][i] * pm->water.Y[i];
      const double expected = pm->clock.DELT * pm->carbon.CHEMCO2POOL[s][i] - pm->chem.USE[s][i];
      EXPECT_NEAR(stored_change, expected, 1e-6) << s << " " << i;
    }
    EXPECT_EQ(pm->chem.USE[SP_H][i], 0.0);  // H is not taken up
    EXPECT_GT(pm->chem.USE[SP_CA][i], 0.0);
  }
  EXPECT_NEAR(pm->sol.CMINER[SP_K], 4 * 0.1 * 0.4, 1e-12);
}

TEST(Sink, UptakeNeverExceedsWhatIsInSolution) {
  auto pm = column(2, 50.0, 0.3, 0.0);
  pm->clock.DELT = 1.0;
  pm->weathering.RELCA = pm->weathering.RELMG = pm->weathering.RELNA = pm->weathering.RELK = pm->weathering.RELAL = 0.0;  // no cation limits
  for (int i = 2; i <= 3; ++i) {
    pm->water.A[i] = 50.0;
    for (int s = 1; s <= 12; ++s) pm->sol.SS[s][i] = 1.0;
  }
  SINKC(*pm);
  for (int i = 2; i <= 3; ++i)
    for (int s = 1; s <= 12; ++s) EXPECT_LE(pm->chem.USE[s][i], pm->sol.SS[s][i] * pm->water.Y[i] + 1e-12);
}

TEST(MixingCell, ApproachesTheInflowConcentrationAndNeverGoesNegative) {
  auto pm = column(3, 50.0, 0.3, 10.0);
  pm->frame.CELLW = 100.0;
  const int NB = pm->KK - 1;
  pm->water.BBSE[SP_CL] = 0.0;
  pm->sol.SS[SP_CL][NB] = pm->sol.SE[SP_CL][NB] = 3.0;
  pm->frame.N1PRT = 0;
  CELLC(*pm);
  pm->frame.N1PRT = 1;
  pm->water.FLUX[NB] = 1.0;  // 2000 mm through a cell of 100 mm
  for (int k = 0; k < 2000; ++k) CELLC(*pm);
  EXPECT_NEAR(pm->sol.SS[SP_CL][pm->KK], 3.0, 1e-3);

  // Upward flow larger than the cell holds: clipped at zero, then water
  // from below at BBSE.
  pm->water.BBSE[SP_CL] = 0.5;
  pm->water.FLUX[NB] = -150.0;
  CELLC(*pm);
  EXPECT_NEAR(pm->chem.CMASS[SP_CL], 150.0 * 0.5, 1e-9);
  EXPECT_GE(pm->sol.SS[SP_CL][pm->KK], 0.0);
}

}  // namespace
}  // namespace kovalin
