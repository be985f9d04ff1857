#include "model/carbon/co2_diffusion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kovalin {
namespace {

// Steady state of dC/dt = D d2C/dz2 + S with C(0) = C0 and no flux at z = L:
// C(z) = C0 + S/D (L z - z^2/2). With compartments of thickness DLZ the
// zero-flux plane of a bottom node that repeats the last compartment lies
// half a compartment below that compartment's node: L = (n + 1/2) DLZ.
double steady_profile(double C0, double S, double D, double L, double z) {
  return C0 + S / D * (L * z - z * z / 2);
}

std::unique_ptr<ProcessModel> make_pm(int n, double dlz, int bbc) {
  auto pm = std::make_unique<ProcessModel>();
  pm->KK = n + 2;
  pm->frame.DLZ = dlz;
  pm->frame.BBC = bbc;
  pm->link.PCO2ATM = 0.0004;
  for (int k = 1; k <= pm->KK; ++k) {
    pm->heat.TEM[k] = 10;
    pm->water.TS[k] = 0.45;
    pm->water.TG[k] = 0.2;
    pm->water.W[k] = 0.25;
    pm->water.BCAM[k] = 4;
    pm->water.AEV[k] = -100;  // mm
    pm->water.RG[k] = 0;      // power law over the whole unsaturated range
    pm->water.HM[k] = -2;
    pm->water.L[k] = 0.4;
    pm->chem.PCO2[k] = pm->link.PCO2ATM;
    pm->carbon.ROTHC.PCO2[k] = pm->link.PCO2ATM;
  }
  return pm;
}

// Uniform production over a zero-flux bottom: repeated days converge on the
// analytical steady profile. The bottom node repeats the last compartment's
// value of the start of each day, so the bottom converges over days, not hours.
TEST(CO2Diffusion, UniformProductionReachesTheAnalyticalSteadyProfile) {
  struct Case { double D; double a; };
  // The second case is too coarse for the first step: the day is repeated
  // with halved steps.
  const Case cases[] = {{1000, 0.3}, {60000, 0.1}};
  for (const Case& c : cases) {
    const int n = 10;
    const double dlz = 50, Q = 0.0182 * c.D / 1000;  // the same profile in both cases
    auto pm = make_pm(n, dlz, 3);
    RLL DS{}, P{}, C = pm->carbon.ROTHC.PCO2;
    for (int k = 2; k <= n + 1; ++k) {
      DS[k] = c.D;
      P[k] = Q;
      pm->water.TG[k] = c.a;
    }
    double dt_used = 0;
    for (int day = 0; day < 400; ++day) {
      // The same halving as the daily routine, on fixed coefficients.
      bool stable = false;
      double dt = 0.02;
      while (!stable) {
        dt /= 2;
        CO2_DIFF_EQ(*pm, DS, P, C, dt, stable);
        ASSERT_GT(dt, 1e-6);
      }
      dt_used = dt;
    }
    if (c.D > 10000) { EXPECT_LT(dt_used, 0.01); }
    const double L = (n + 0.5) * dlz;
    for (int k = 1; k <= n + 1; ++k) {
      const double z = (k - 1) * dlz;
      EXPECT_NEAR(C[k], steady_profile(0.0004, Q / dlz, c.D, L, z), 1e-9) << c.D << " " << k;
    }
    EXPECT_GT(C[n + 1], 0.04);
  }
}

// The day's sweeps, one after the other, as the plain definition: node k
// takes the new value of node k-1 and the old one of node k+1; the day ends
// after the sweep that leaves 0..1 bar, and then nothing is kept.
// Returns the number of the sweep that ended the day early (0: none).
int plain_day(const ProcessModel& pm, const RLL& DS, const RLL& P, RLL& out, double DT,
              bool& stable, bool& over) {
  const int KK = pm.KK;
  RLL c = out;
  c[KK] = pm.link.PCO2ATM;  // BBC 2
  RLL wd{}, ws{};
  for (int k = 2; k <= KK - 1; ++k) {
    const double a = std::max(pm.water.TG[k], 0.001);
    wd[k] = (DT / a) * DS[k] / (pm.frame.DLZ * pm.frame.DLZ);
    ws[k] = P[k] * DT / (a * pm.frame.DLZ);
  }
  double T = 0;
  stable = true;
  over = false;
  int sweep = 0;
  do {
    T += DT;
    ++sweep;
    bool low = false, high = false;
    for (int k = 2; k <= KK - 1; ++k) {
      const double own = c[k] + (c[k + 1] - 2 * c[k]) * wd[k] + ws[k];
      c[k] = own + c[k - 1] * wd[k];
      low |= !(c[k] >= 0);
      high |= !(c[k] <= 1);
    }
    if (low || high) stable = false, over = high;
  } while (T < 24.0 && stable);
  if (stable)
    for (int k = 2; k <= KK - 1; ++k) out[k] = c[k];
  return stable ? 0 : sweep;
}

// The sweeps run as a wave of several at once: the same bits as one after
// the other, for every number of sweeps in a day and whichever sweep of a
// wave first leaves 0..1 bar (above or below).
TEST(CO2Diffusion, SweepsAsAWaveGiveTheBitsOfOneAfterTheOther) {
  const int n = 13;
  struct Case {
    double dt;
    double source;  // production of every node; negative drains below 0
    double level = 0.0004;  // start pressure (bar)
  };
  std::vector<Case> cases;
  for (int sweeps = 1; sweeps <= 11; ++sweeps) cases.push_back({24.0 / sweeps + 1e-9, 2e-4});
  for (double source : {0.2, 0.05, -0.004, -0.0005}) cases.push_back({24.0 / 9 + 1e-9, source});
  cases.push_back({0.05, 2e-4});
  // Near 1 bar: the day leaves the range in its second to fourth sweep.
  for (double source : {0.004, 0.008, 0.012, 0.02}) cases.push_back({24.0 / 4 + 1e-9, source, 0.97});
  bool outcomes[3] = {};  // stable, above 1 bar, below 0
  bool late_in_a_wave = false;  // ended by a sweep that is not the first of four
  for (const Case& c : cases) {
    SCOPED_TRACE("dt " + std::to_string(c.dt) + " source " + std::to_string(c.source));
    auto pm = make_pm(n, 50, 2);
    RLL DS{}, P{}, start{};
    for (int k = 1; k <= n + 1; ++k) {
      DS[k] = 2 + 0.3 * k;
      P[k] = c.source * (1 + 0.1 * (k % 4));
      pm->water.TG[k] = 0.1 + 0.01 * (k % 5);
      start[k] = c.level + 0.001 * k;
    }
    RLL want = start, got = start;
    bool want_stable = false, want_over = false, stable = false;
    const int ended = plain_day(*pm, DS, P, want, c.dt, want_stable, want_over);
    late_in_a_wave |= ended > 0 && ended % 4 != 1;
    CO2_DIFF_EQ(*pm, DS, P, got, c.dt, stable);
    outcomes[want_stable ? 0 : want_over ? 1 : 2] = true;
    EXPECT_EQ(stable, want_stable);
    EXPECT_EQ(pm->co2.OVERSHOOT, want_over);
    for (int k = 1; k <= n + 1; ++k)
      EXPECT_EQ(std::memcmp(&got[k], &want[k], sizeof(double)), 0) << "node " << k;
  }
  EXPECT_TRUE(outcomes[0] && outcomes[1] && outcomes[2]) << "every outcome of a day is covered";
  EXPECT_TRUE(late_in_a_wave);
}

TEST(CO2Diffusion, AtmosphericProfileWithoutProductionStaysAtmospheric) {
  auto pm = make_pm(20, 50, 2);
  for (int day = 0; day < 5; ++day) {
    CO2_DIFFUSION(*pm);
    for (int k = 1; k <= pm->KK; ++k) pm->chem.PCO2[k] = pm->carbon.ROTHC.PCO2[k];
  }
  for (int k = 1; k <= pm->KK - 1; ++k) EXPECT_NEAR(pm->carbon.ROTHC.PCO2[k], 0.0004, 1e-15) << k;
  EXPECT_EQ(pm->co2.DT, 0.01);
}

TEST(CO2Diffusion, BottomHeldAtZeroDrainsDownward) {
  auto pm = make_pm(5, 50, 1);
  CO2_DIFFUSION(*pm);
  EXPECT_LT(pm->carbon.ROTHC.PCO2[6], 0.0004);
  EXPECT_LT(pm->carbon.ROTHC.PCO2[6], pm->carbon.ROTHC.PCO2[3]);
  EXPECT_GE(pm->carbon.ROTHC.PCO2[6], 0.0);
}

TEST(CO2Diffusion, SoilDiffusivityAndSource) {
  // Bioturbation down to 300 mm with 10 mm compartments: nodes 2..30 get 8.9
  // times the coefficient; compartment 30 (bottom at 300 mm) does not.
  auto pm = make_pm(40, 10, 2);
  pm->link.BIOTURBFILE = true;
  pm->link.DBOT = 300;
  pm->water.TG[35] = 0;  // no air: counted as 0.001
  pm->carbon.DAILYCO2POOLINCREASE[4] = 0.53376;
  CO2_DIFFUSION(*pm);
  const RLL& DS = pm->co2.DS;
  for (int k = 2; k <= 30; ++k) EXPECT_NEAR(DS[k] / DS[32], 8.9, 1e-12) << k;
  EXPECT_NEAR(DS[31] / DS[32], 1.0, 1e-12);
  // Free-air coefficient at 10 degrees and the air-filled-porosity power law.
  const double D0 = std::pow(283.15 / 273.16, 1.75) * 500.4;
  const double E100 = 0.45 * (1 - std::pow(10.0, -0.25));
  const double expected = std::pow(0.2 / E100, 2 + 3 / 4.0) * (2 * std::pow(E100, 3) + 0.04 * E100) * D0;
  EXPECT_NEAR(DS[32] / expected, 1.0, 1e-6);
  EXPECT_NEAR(DS[35] / DS[32], std::pow(0.001 / 0.2, 2.75), 1e-9);
  // Source: ton C/ha per day to the diffusion's unit (10 x 44 / 533.76).
  EXPECT_NEAR(pm->co2.P[4], 0.44, 1e-12);
  EXPECT_GT(pm->carbon.ROTHC.PCO2[4], 0.0004);
  EXPECT_EQ(pm->carbon.ROTHC.PCO2[1], 0.0004);
}

TEST(CO2Diffusion, PressureIsBoundedAtPoint2Bar) {
  // Production that lifts the pCO2 above 0.2 but below 1 bar within the day.
  auto pm = make_pm(5, 50, 3);
  pm->water.TG[4] = 0.01;
  pm->carbon.DAILYCO2POOLINCREASE[4] = 0.01;
  CO2_DIFFUSION(*pm);
  EXPECT_EQ(pm->carbon.ROTHC.PCO2[4], 0.2);
  EXPECT_LT(pm->carbon.ROTHC.PCO2[2], 0.2);

  // Production that drives it beyond 1 bar whatever the step: the day keeps
  // the previous values, limited to [PCO2ATM, 0.2].
  auto burst = make_pm(5, 50, 3);
  burst->water.TG[4] = 0.01;
  burst->carbon.DAILYCO2POOLINCREASE[4] = 10;
  burst->chem.PCO2[3] = 0.5;
  burst->chem.PCO2[4] = 0.05;
  burst->chem.PCO2[5] = 0.0001;
  CO2_DIFFUSION(*burst);
  EXPECT_EQ(burst->carbon.ROTHC.PCO2[3], 0.2);
  EXPECT_EQ(burst->carbon.ROTHC.PCO2[4], 0.05);
  EXPECT_EQ(burst->carbon.ROTHC.PCO2[5], 0.0004);
  EXPECT_GT(burst->co2.DT, 1e-4);  // ended without descending to the smallest step
}

TEST(CO2Diffusion, PartialPressureToCarbon) {
  // Dissolved CO2 = P/KH mol/L; times the pore volume (L/m2), 12 g C per
  // mole, 1e-6 t/g and 1e4 m2/ha.
  struct Case { double P, KH, pores; };
  const Case cases[] = {{0.01, 29.41, 100}, {0.0004, 29.41, 25}, {0.2, 15, 300}, {0, 29.41, 50}};
  MessageLog log;
  for (const Case& c : cases) {
    const double expected = c.P / c.KH * c.pores * 12 * 1e-6 * 1e4;
    EXPECT_NEAR(PCO2_TO_TONHA(c.P, c.KH, c.pores, &log), expected, 1e-15);
  }
  EXPECT_NEAR(PCO2_TO_TONHA(0.01, 29.41, 100), 0.004080244814688881, 1e-15);
  EXPECT_EQ(log.last_trace(), " Leaving pco2_to_tonha");
}

}  // namespace
}  // namespace kovalin
