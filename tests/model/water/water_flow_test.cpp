#include "model/water/water_flow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/frame/phases.h"
#include "model/water/hydraulics.h"
#include "model/water/water_fixture.h"

namespace kovalin {
namespace {

using test::make_profile;
using test::set_potential;
using test::stored_water;

// One step of fixed length DELT: the step's water-flow phase and the
// carry-over of its end values into the next step.
void flow_step(ProcessModel& pm) {
  pm.clock.FMAX = 1e-10;
  flow_water(pm);
  carry_over_step(pm);
}

void start_event(ProcessModel& pm, double amount, double rate) {
  pm.water.IHEAD = 2;
  pm.water.IRRIG = amount;
  pm.water.IRATE = rate;
}

// ---------------------------------------------------------------------------
// Steady free drainage under constant rain: the flux leaving the profile
// equals the rain rate and the profile settles at the potential where the
// conductivity equals the rate (unit gradient). With K = Ks (a/h)^e,
// e = 2 + (2+p)/b: h* = a (Ks/q)^(1/e).
TEST(WaterFlow, SteadyFreeDrainageUnderConstantRain) {
  auto pm = make_profile(22, 20.0);  // 400 mm
  set_potential(*pm, -1500.0);
  pm->frame.BBC = 2;
  pm->frame.R9 = 2;
  const double q = 2.0;
  start_event(*pm, 1e6, q);
  pm->clock.DELT = 0.01;
  for (int n = 0; n < 8000; ++n) flow_step(*pm);  // 80 days
  const double e = 2 + 3 / 4.0;
  const double hstar = -200.0 * std::pow(100.0 / q, 1 / e);
  EXPECT_EQ(pm->water.IHEAD, 1);
  EXPECT_NEAR(pm->water.FLXDEN[1], q, 1e-9);
  EXPECT_NEAR(pm->water.FLXDEN[pm->KK - 1], q, 1e-3 * q);
  for (int i = 3; i <= pm->KK - 1; ++i) {
    EXPECT_NEAR(pm->water.H[i], hstar, 1e-3 * std::fabs(hstar)) << i;
    EXPECT_NEAR(pm->water.FLXDEN[i], q, 1e-3 * q) << i;
  }
}

// Zero-flux bottom, no evaporation: the applied water stays in the profile.
TEST(WaterFlow, ZeroFluxBottomKeepsAllAppliedWater) {
  auto pm = make_profile(22, 20.0);
  set_potential(*pm, -3000.0);
  pm->frame.BBC = 3;
  pm->frame.R9 = 3;
  pm->clock.DELT = 0.002;
  const double start = stored_water(*pm);
  start_event(*pm, 20.0, 10.0);
  double applied = 0;
  for (int n = 0; n < 2000; ++n) {  // 4 days; rain for the first 2
    if (n == 1000) pm->water.IHEAD = 0;
    flow_step(*pm);
    applied += pm->water.FLUX[1];
    EXPECT_NEAR(pm->water.FLUX[pm->KK - 1], 0.0, 1e-12);
  }
  EXPECT_NEAR(applied, 20.0, 1e-6);
  EXPECT_NEAR(stored_water(*pm) - start, 20.0, 1e-3 * 20.0);
}

// With a zero-flux bottom a rate larger than the free storage above the first
// restricting node is reduced to that storage per step.
TEST(WaterFlow, ZeroFluxBottomLimitsTheRateToTheFreeStorage) {
  auto pm = make_profile(12, 20.0);
  set_potential(*pm, -2.5);  // nearly saturated: node 2 restricts
  pm->frame.R9 = 3;
  pm->clock.DELT = 0.01;
  pm->water.IHEAD = 1;
  pm->water.IRATE = 10.0;
  pm->water.HEAD = 10.0;  // an application in progress with water left to apply
  const double WATCAP = (pm->water.TS[2] - pm->water.W[2]) * pm->frame.DLZ;
  WATFLO(*pm);
  EXPECT_NEAR(pm->water.IRATE, WATCAP / pm->clock.DELT, 1e-12);
  EXPECT_NEAR(pm->water.FLXDEN[1], WATCAP / pm->clock.DELT, 1e-9);
}

// A ponded event keeps the surface at potential 0 and lasts 1e5 days.
TEST(WaterFlow, PondedEventKeepsTheSurfaceAtZeroPotential) {
  auto pm = make_profile(22, 20.0);
  set_potential(*pm, -2000.0);
  pm->frame.R9 = 2;
  pm->clock.DELT = 0.001;
  start_event(*pm, 30.0, 999.9);
  const double start = stored_water(*pm);
  double infiltrated = 0, drained = 0;
  flow_step(*pm);
  EXPECT_EQ(pm->water.IHEAD, 1);
  EXPECT_DOUBLE_EQ(pm->water.HEAD, 30.0);
  EXPECT_DOUBLE_EQ(pm->water.IRREND, 1e5);
  infiltrated += pm->water.FLUX[1];
  for (int n = 0; n < 200; ++n) {
    flow_step(*pm);
    infiltrated += pm->water.FLUX[1];
    drained += pm->water.FLUX[pm->KK - 1];
    ASSERT_EQ(pm->water.H[1], 0.0) << n;
    ASSERT_GT(pm->water.FLXDEN[1], 0.0) << n;
  }
  EXPECT_NEAR(stored_water(*pm) - start, infiltrated - drained, 0.01 * infiltrated);
}

TEST(WaterFlow, FiniteRateInfiltratesAtThatRate) {
  auto pm = make_profile(22, 20.0);
  set_potential(*pm, -5000.0);
  pm->frame.R9 = 2;
  pm->clock.DELT = 0.005;
  start_event(*pm, 10.0, 4.0);
  for (int n = 0; n < 50; ++n) {
    flow_step(*pm);
    EXPECT_NEAR(pm->water.FLXDEN[1], 4.0, 1e-9);
    EXPECT_LT(pm->water.H[1], 0.0);
  }
  EXPECT_DOUBLE_EQ(pm->water.IRREND, 10.0 / 4.0);
}

// Evaporation boundary: a demand the soil can meet is met exactly; a demand
// beyond what an air-dry surface (-306600 mm) can draw fixes the surface there;
// no demand means no flux.
TEST(WaterFlow, EvaporationBoundary) {
  struct Case {
    const char* what;
    double h0, ER;
  };
  const Case cases[] = {{"moderate demand, wet soil", -300.0, 0.5},
                        {"huge demand, dry soil", -50000.0, 50.0},
                        {"no demand", -800.0, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pm = make_profile(12, 20.0);
    set_potential(*pm, c.h0);
    pm->frame.R9 = 3;
    pm->clock.DELT = 0.01;
    pm->water.IHEAD = 0;
    pm->plant.ER = c.ER;
    const double g2 = pm->water.G[2];
    WATFLO(*pm);
    if (c.ER == 0.0) {
      EXPECT_NEAR(pm->water.FLXDEN[1], 0.0, 1e-12);
    } else if (c.ER < 1) {
      EXPECT_NEAR(pm->water.FLXDEN[1], -c.ER, 1e-9);
    } else {
      EXPECT_NEAR(pm->water.H[1] - pm->water.H[2], -306600.0 - g2, 1e-6);
      EXPECT_LT(pm->water.FLXDEN[1], 0.0);
      EXPECT_GT(pm->water.FLXDEN[1], -c.ER);
    }
  }
}

// A fixed bottom head brings a profile without surface flux to hydrostatic
// equilibrium: h rises by DLZ per node downward to the bottom head. (The
// head stays below -2 mm: in a saturated zone the time-centred scheme with a
// step far above the zone's diffusion time oscillates and damps only slowly.)
TEST(WaterFlow, FixedHeadGivesHydrostaticEquilibrium) {
  for (int r9 : {1, 5}) {
    SCOPED_TRACE("R9 = " + std::to_string(r9));
    auto pm = make_profile(12, 20.0);
    set_potential(*pm, -1000.0);
    pm->frame.R9 = r9;
    pm->water.BBPOT = -50.0;
    pm->clock.DELT = 0.01;
    for (int n = 0; n < 3000; ++n) flow_step(*pm);
    EXPECT_EQ(pm->water.H[pm->KK], -50.0);
    EXPECT_EQ(pm->water.G[pm->KK], -50.0);
    for (int i = 2; i <= pm->KK; ++i)
      EXPECT_NEAR(pm->water.H[i], -50.0 - (pm->KK - i) * pm->frame.DLZ, 0.5) << i;
    EXPECT_NEAR(pm->water.FLXDEN[pm->KK - 1], 0.0, 1e-3);
  }
}

TEST(WaterFlow, UptakeNeverDriesANodeBelowItsWaterContentAtHdry) {
  auto pm = make_profile(12, 20.0);
  set_potential(*pm, -3000.0);
  pm->frame.R9 = 3;
  pm->clock.DELT = 0.01;
  pm->plant.HDRY = -20000.0;
  pm->plant.KILPLT = 1;
  double available = 0;
  for (int i = 2; i <= pm->KK - 1; ++i) {
    pm->water.A[i] = 1000.0;
    available += (pm->water.W[i] - THETA(*pm, i, pm->plant.HDRY)) * pm->frame.DLZ;
  }
  WATFLO(*pm);
  EXPECT_NEAR(pm->plant.TRANA, available, 1e-9 * available);
  pm->plant.KILPLT = 0;
  for (int i = 2; i <= pm->KK - 1; ++i) pm->water.A[i] = 1000.0;
  WATFLO(*pm);
  EXPECT_EQ(pm->plant.TRANA, 0.0);
}

// ---------------------------------------------------------------------------
// Curve-number runoff against values computed by hand from the
// published curve-number method with moisture- and slope-adjusted retention,
// water contents relative to wilting point .. field capacity.
TEST(Runoff, MatchesHandComputedCurveNumberMethod) {
  struct Case {
    double por, wp, fc, sw, slope, cn2, p, tem, ro, s, s1;
  };
  const Case cases[] = {
      {0.45, 0.1, 0.3, 0.2, 5.0, 75.0, 50.0, 10.0, 4.54255116768, 120.913558192, 192.695334503},
      {0.45, 0.1, 0.3, 0.3, 1.0, 85.0, 30.0, 10.0, 15.0490573916, 19.2764596613, 126.835144171},
      {0.45, 0.1, 0.3, 0.2, 5.0, 75.0, 50.0, -2.0, 15.4919010379, 57.3211374516, 192.695334503},
      {0.45, 0.1, 0.3, 0.12, 20.0, 60.0, 80.0, 5.0, 1.52676387064, 290.765672866, 296.012777237},
  };
  for (const auto& c : cases) {
    double ro = -1, s = -1, s1 = -1;
    const double r = RUNOFF(c.por, c.wp, c.fc, c.sw, c.slope, c.cn2, c.p, ro, s, s1, c.tem);
    EXPECT_EQ(r, ro);
    EXPECT_NEAR(ro, c.ro, 1e-8);
    EXPECT_NEAR(s, c.s, 1e-7);
    EXPECT_NEAR(s1, c.s1, 1e-7);
  }
}

// A curve number of 100 is a surface without retention: 95 % of the event
// runs off (the retention formulas gave 0/0 and NaN).
TEST(Runoff, CurveNumber100RunsOffWithoutRetention) {
  for (double p : {0.0, 5.0, 40.0}) {
    double ro = -1, s = -1, s1 = -1;
    RUNOFF(0.45, 0.1, 0.3, 0.2, 5.0, 100.0, p, ro, s, s1, 10.0);
    EXPECT_DOUBLE_EQ(ro, 0.95 * p);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(s1, 0.0);
  }
}

TEST(Runoff, NeverAbove95PercentAndZeroBelowInitialAbstraction) {
  for (double cn2 : {30.0, 60.0, 75.0, 90.0, 98.0})
    for (double slope : {0.0, 2.0, 15.0, 60.0})
      for (double sw : {0.08, 0.15, 0.3, 0.44})
        for (double p : {0.0, 0.5, 5.0, 25.0, 100.0, 1000.0})
          for (double tem : {-5.0, 12.0}) {
            double ro = 0, s = 0, s1 = 0;
            RUNOFF(0.45, 0.1, 0.3, sw, slope, cn2, p, ro, s, s1, tem);
            SCOPED_TRACE(std::to_string(cn2) + " " + std::to_string(slope) + " " +
                         std::to_string(sw) + " " + std::to_string(p));
            EXPECT_GE(ro, 0.0);
            EXPECT_LE(ro, 0.95 * p);
            if (p <= 0.2 * s) EXPECT_EQ(ro, 0.0);
            else EXPECT_GT(ro, 0.0);
          }
}

// ---------------------------------------------------------------------------
// Capacity model.
std::unique_ptr<ProcessModel> capacity_profile(double h0) {
  auto pm = make_profile(12, 50.0);  // 500 mm
  set_potential(*pm, h0);
  for (int i = 1; i <= pm->KK; ++i) {
    pm->water.FC[i] = THETA(*pm, i, -1022.0);
    pm->water.WP[i] = THETA(*pm, i, -153300.0);
    pm->water.B[i] = HC(*pm, i, pm->water.H[i]);
  }
  pm->plant.HLOW = -153300.0;
  pm->clock.DELT = 1;
  pm->frame.ND = {0, 3, 6, 9, 11};
  return pm;
}

TEST(CapacityModel, ProfileAtFieldCapacityPassesTheEventToDrainage) {
  auto pm = capacity_profile(-1022.0);
  const double start = stored_water(*pm);
  pm->water.IHEAD = 1;
  pm->water.HEAD = 5.0;
  double eflux = -1;
  CALFC(*pm, eflux);
  EXPECT_EQ(eflux, 0.0);
  EXPECT_NEAR(pm->water.FLUX[1], 5.0, 1e-12);
  EXPECT_NEAR(pm->water.FLUX[pm->KK - 1], 5.0, 1e-9);
  EXPECT_NEAR(stored_water(*pm), start, 1e-9);
  for (int i = 2; i <= pm->KK - 1; ++i) {
    EXPECT_NEAR(pm->water.W[i], pm->water.FC[i], 1e-12) << i;
    EXPECT_NEAR(pm->water.H[i], POTL(*pm, i, pm->water.FC[i]), 1e-9) << i;
  }
}

TEST(CapacityModel, WaterAndSolutesAreConserved) {
  for (double head : {3.0, 40.0, 300.0}) {
    SCOPED_TRACE("event of " + std::to_string(head) + " mm");
    auto pm = capacity_profile(-5000.0);
    for (int i = 2; i <= pm->KK - 1; ++i) {
      pm->sol.SE[SP_CA][i] = 1.0;
      pm->sol.SE[SP_CL][i] = 0.5;
      pm->water.A[i] = 0.004;
    }
    pm->sol.SS[SP_CA][1] = 2.0;  // event water
    pm->plant.ER = 3.0;
    pm->water.IHEAD = 1;
    pm->water.HEAD = head;
    auto solute = [&](int s) {
      double m = 0;
      for (int i = 2; i <= pm->KK - 1; ++i) m += pm->sol.SE[s][i] * pm->water.W[i] * pm->frame.DLZ;
      return m;
    };
    const double w0 = stored_water(*pm), ca0 = solute(SP_CA), cl0 = solute(SP_CL);
    double eflux = 0;
    CALFC(*pm, eflux);
    EXPECT_GE(eflux, 0.0);
    EXPECT_LE(eflux, 0.5 * pm->plant.ER);
    const double drained = pm->water.FLUX[pm->KK - 1];
    EXPECT_NEAR(stored_water(*pm), w0 + head - eflux - pm->plant.TRANA - drained, 1e-9);
    EXPECT_NEAR(solute(SP_CA) + pm->sol.LSE[SP_CA], ca0 + 2.0 * head, 1e-9 * (ca0 + 2 * head));
    EXPECT_NEAR(solute(SP_CL) + pm->sol.LSE[SP_CL], cl0, 1e-9 * cl0);
    EXPECT_NEAR(pm->chem.FSE[SP_CL][4], pm->sol.LSE[SP_CL], 1e-15);  // segment 4 ends at KK-1
    for (int i = 2; i <= pm->KK - 1; ++i) EXPECT_TRUE(std::isfinite(pm->water.H[i])) << i;
  }
}

TEST(CapacityModel, DrySoilGivesNoUptakeAndNoEvaporation) {
  auto pm = capacity_profile(-153300.0);  // at the wilting point
  for (int i = 2; i <= pm->KK - 1; ++i) pm->water.A[i] = 0.01;
  pm->plant.ER = 4.0;
  pm->water.IHEAD = 0;
  pm->plant.HLOW = -153300.0;
  double eflux = -1;
  CALFC(*pm, eflux);
  EXPECT_EQ(eflux, 0.0);
  EXPECT_EQ(pm->plant.TRANA, 0.0);
  for (int i = 2; i <= pm->KK - 1; ++i) EXPECT_EQ(pm->water.A[i], 0.0);
}

// WATEQ: equal hydraulic head (the upper node one DLZ higher) at constant
// total water; checked by inverting the power-law branch by hand.
TEST(CapacityModel, WateqEqualisesTheHead) {
  auto pm = make_profile(12, 50.0);
  pm->water.H[4] = -800.0;
  pm->water.H[5] = -5000.0;
  pm->water.W[4] = THETA(*pm, 4, pm->water.H[4]);
  pm->water.W[5] = THETA(*pm, 5, pm->water.H[5]);
  double we1 = 0, we2 = 0;
  WATEQ(*pm, 5, we1, we2);
  EXPECT_NEAR(we1 + we2, pm->water.W[4] + pm->water.W[5], 1e-4);
  const double h1 = -200.0 * std::pow(we1 / 0.45, -4.0);
  const double h2 = -200.0 * std::pow(we2 / 0.45, -4.0);
  EXPECT_NEAR(h1 + pm->frame.DLZ, h2, 0.01 * std::fabs(h2));
}

}  // namespace
}  // namespace kovalin
