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
  pm->DLZ = dlz;
  pm->DELT = 0.01;
  pm->R9 = 2;
  pm->N1PRT = 1;
  for (int i = 1; i <= pm->KK; ++i) {
    pm->W[i] = pm->Y[i] = theta;
    pm->TS[i] = 0.45;
    pm->FLXDEN[i] = q;
    pm->FLUX[i] = q * pm->DELT;
  }
  return pm;
}

double profile_total(const ProcessModel& pm, int s, bool start) {
  double t = 0;
  for (int i = 2; i <= pm.KK - 1; ++i)
    t += start ? pm.SS[s][i] * pm.Y[i] * pm.DLZ : pm.SE[s][i] * pm.W[i] * pm.DLZ;
  return t;
}

void next_step(ProcessModel& pm) {
  for (int s = 1; s <= NCHEM1; ++s)
    for (int i = 2; i <= pm.KK - 1; ++i) pm.SS[s][i] = pm.SE[s][i];
  for (int i = 1; i <= pm.KK; ++i) pm.Y[i] = pm.W[i];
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
  for (int i = 1; i <= pm->KK; ++i) pm->LAMBDA[i] = lambda;
  pm->DIFO = 0.0;
  const double v = q / theta, D = lambda * v;
  const double t0 = 3.0;        // pulse length (d)
  const int obs = 51;           // node of compartment 50, centre at 495 mm
  const double x = 495.0;
  double peak = 0, tpeak = 0, maxerr = 0, m0 = 0, m1 = 0, r0 = 0, r1 = 0;
  for (int step = 1; step <= 3500; ++step) {
    const double tstart = (step - 1) * pm->DELT;
    pm->SS[1][1] = tstart < t0 - 1e-9 ? 1.0 : 0.0;
    SOLC(*pm);
    const double t = step * pm->DELT;
    const double c = pm->SE[1][obs];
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
  pm->R9 = 3;
  pm->DIFO = 50.0;
  const int NB = pm->KK - 1;
  for (int i = 2; i <= NB; ++i) {
    pm->LAMBDA[i] = 30.0;
    pm->SS[1][i] = pm->SE[1][i] = 1.0 + i;  // a gradient
  }
  // Water redistributes inside the profile; nothing crosses the surface; the
  // bottom flux the water flow reports is ignored under zero flux.
  for (int i = 2; i < NB; ++i) pm->FLXDEN[i] = 4.0 * std::sin(0.7 * i);
  pm->FLXDEN[1] = 0.0;
  pm->FLXDEN[NB] = 6.0;
  const double total0 = profile_total(*pm, 1, true);
  for (int step = 0; step < 200; ++step) {
    for (int i = 2; i <= NB; ++i) {
      const double qin = pm->FLXDEN[i - 1], qout = i == NB ? 0.0 : pm->FLXDEN[i];
      pm->W[i] = pm->Y[i] - (qout - qin) * pm->DELT / pm->DLZ;
    }
    SOLC(*pm);
    EXPECT_EQ(pm->LSE[1], 0.0);
    next_step(*pm);
  }
  EXPECT_NEAR(profile_total(*pm, 1, true), total0, 1e-5 * total0);
}

TEST(Transport, EvaporationTakesNoSoluteThroughTheSurface) {
  auto pm = column(10, 50.0, 0.3, 0.0);
  pm->R9 = 3;
  pm->DIFO = 50.0;
  const int NB = pm->KK - 1;
  for (int i = 1; i <= NB; ++i) {
    pm->LAMBDA[i] = 30.0;
    pm->FLXDEN[i] = i < NB ? -3.0 * (NB - i) / (NB - 1.0) : 0.0;  // upward, drying from the top
  }
  for (int i = 2; i <= NB; ++i) pm->SS[2][i] = pm->SE[2][i] = 2.0;
  pm->SS[2][1] = 100.0;  // must not enter: nothing infiltrates
  const double total0 = profile_total(*pm, 2, true);
  for (int step = 0; step < 100; ++step) {
    for (int i = 2; i <= NB; ++i)
      pm->W[i] = pm->Y[i] - (pm->FLXDEN[i] - pm->FLXDEN[i - 1]) * pm->DELT / pm->DLZ;
    const double w1 = pm->W[1];
    SOLC(*pm);
    EXPECT_EQ(pm->FLXDEN[1], -3.0);  // the surface flux is left as it was
    EXPECT_EQ(pm->W[1], w1);
    next_step(*pm);
  }
  EXPECT_NEAR(profile_total(*pm, 2, true), total0, 1e-5 * total0);
  // The salt moved up towards the evaporating surface.
  EXPECT_GT(pm->SE[2][2], pm->SE[2][NB]);
}

TEST(Transport, AbsentSpeciesEndsAtTheFloorAndBalancingIonKeepsItsSign) {
  auto pm = column(5, 20.0, 0.25, 5.0);
  for (int i = 1; i <= pm->KK; ++i) {
    pm->LAMBDA[i] = 10.0;
    pm->SS[SP_BALION][i] = pm->SE[SP_BALION][i] = -0.5;
  }
  SOLC(*pm);
  for (int i = 2; i <= pm->KK - 1; ++i) {
    EXPECT_EQ(pm->SE[SP_DOC][i], 1e-16);
    EXPECT_EQ(pm->SE[SP_XAL][i], 1e-16);
    EXPECT_NEAR(pm->SE[SP_BALION][i], -0.5, 1e-6);
  }
}

TEST(Transport, OneCompartmentTakesTheConcentrationBelowFromC1) {
  // KK = 3: one soil node between the inflow and the node below.
  auto pm = column(1, 50.0, 0.3, 6.0);
  pm->R9 = 1;
  pm->SS[1][1] = 2.0;
  pm->SS[1][2] = pm->SE[1][2] = 1.0;
  pm->SS[1][3] = 0.0;
  SOLC(*pm);
  EXPECT_GT(pm->SE[1][2], 1.0);
  EXPECT_LT(pm->SE[1][2], 2.0);
  EXPECT_EQ(pm->SE[1][3], 0.0);
}

TEST(Sink, UptakeAndReleaseChangeTheStoredAmountExactly) {
  auto pm = column(4, 50.0, 0.3, 0.0);
  pm->DELT = 0.1;
  pm->RELCA = pm->RELMG = pm->RELNA = pm->RELK = pm->RELAL = 1.0;
  const int NB = pm->KK - 1;
  for (int i = 2; i <= NB; ++i) {
    pm->A[i] = 0.05;  // root uptake (1/d)
    pm->W[i] = pm->Y[i] - pm->A[i] * pm->DELT;
    for (int s = 1; s <= 12; ++s) pm->SS[s][i] = pm->SE[s][i] = 2.0;
    pm->CHEMCO2POOL[SP_K][i] = 0.4;
  }
  SINKC(*pm);
  SOLC(*pm);
  for (int i = 2; i <= NB; ++i) {
    for (int s : {SP_CA, SP_NA, SP_K, SP_CL, SP_AL, SP_H}) {
      const double stored_change = pm->SE[s][i] * pm->W[i] - pm->SS[s][i] * pm->Y[i];
      const double expected = pm->DELT * pm->CHEMCO2POOL[s][i] - pm->chem.USE[s][i];
      EXPECT_NEAR(stored_change, expected, 1e-6) << s << " " << i;
    }
    EXPECT_EQ(pm->chem.USE[SP_H][i], 0.0);  // H is not taken up
    EXPECT_GT(pm->chem.USE[SP_CA][i], 0.0);
  }
  EXPECT_NEAR(pm->CMINER[SP_K], 4 * 0.1 * 0.4, 1e-12);
}

TEST(Sink, UptakeNeverExceedsWhatIsInSolution) {
  auto pm = column(2, 50.0, 0.3, 0.0);
  pm->DELT = 1.0;
  pm->RELCA = pm->RELMG = pm->RELNA = pm->RELK = pm->RELAL = 0.0;  // no cation limits
  for (int i = 2; i <= 3; ++i) {
    pm->A[i] = 50.0;
    for (int s = 1; s <= 12; ++s) pm->SS[s][i] = 1.0;
  }
  SINKC(*pm);
  for (int i = 2; i <= 3; ++i)
    for (int s = 1; s <= 12; ++s) EXPECT_LE(pm->chem.USE[s][i], pm->SS[s][i] * pm->Y[i] + 1e-12);
}

TEST(MixingCell, ApproachesTheInflowConcentrationAndNeverGoesNegative) {
  auto pm = column(3, 50.0, 0.3, 10.0);
  pm->CELLW = 100.0;
  const int NB = pm->KK - 1;
  pm->BBSE[SP_CL] = 0.0;
  pm->SS[SP_CL][NB] = pm->SE[SP_CL][NB] = 3.0;
  pm->N1PRT = 0;
  CELLC(*pm);
  pm->N1PRT = 1;
  pm->FLUX[NB] = 1.0;  // 2000 mm through a cell of 100 mm
  for (int k = 0; k < 2000; ++k) CELLC(*pm);
  EXPECT_NEAR(pm->SS[SP_CL][pm->KK], 3.0, 1e-3);

  // Upward flow larger than the cell holds: clipped at zero, then water
  // from below at BBSE.
  pm->BBSE[SP_CL] = 0.5;
  pm->FLUX[NB] = -150.0;
  CELLC(*pm);
  EXPECT_NEAR(pm->chem.CMASS[SP_CL], 150.0 * 0.5, 1e-9);
  EXPECT_GE(pm->SS[SP_CL][pm->KK], 0.0);
}

}  // namespace
}  // namespace kovalin
