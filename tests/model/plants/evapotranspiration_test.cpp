#include "model/plants/evapotranspiration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "model/process_model.h"

namespace kovalin {
namespace {

TEST(Potentials, DailyValuesFromWeeklyPan) {
  auto pm = std::make_unique<ProcessModel>();
  double pan = 0, ep = 0, tp = 0, ermax = 0;
  // 35 mm a week under 40 % cover with a pan factor 0.8.
  POTET(*pm, 35.0, pan, ep, tp, 0.4, ermax, 0.8);
  EXPECT_DOUBLE_EQ(pan, 5.0);
  EXPECT_DOUBLE_EQ(tp, 1.6);
  EXPECT_DOUBLE_EQ(ep, 2.4);
  EXPECT_DOUBLE_EQ(ermax, 2.4 * std::numbers::pi);
}

// One step of the day ending at `end` with length `dt`; returns PEVAP and
// TRANP of the step.
struct StepResult { double evap, tran, er; };
StepResult step(ProcessModel& pm, double end, double dt) {
  pm.clock.TIMDAY = end;
  pm.clock.DELT = dt;
  ETRANS(pm);
  return {pm.plant.PEVAP, pm.plant.TRANP, pm.plant.ER};
}

std::unique_ptr<ProcessModel> day_model() {
  auto pm = std::make_unique<ProcessModel>();
  pm->plant.DLYEP = 2.4;
  pm->plant.DLYTP = 1.6;
  pm->plant.WFDD = 1e10;  // the soil supplies any evaporation
  pm->plant.AK2 = 1.5;
  return pm;
}

TEST(Potentials, WholeDayYieldsTheDaysPotentials) {
  auto pm = day_model();
  // Step grids: regular tenths, steps that straddle 0.3 and 0.8, and a
  // ragged grid with tiny steps.
  const std::vector<std::vector<double>> grids = {
      {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
      {0.07, 0.07, 0.07, 0.07, 0.07, 0.07, 0.07, 0.07, 0.07, 0.07, 0.07, 0.07, 0.07, 0.07, 0.02},
      {0.25, 0.1, 1e-6, 0.15 - 1e-6, 0.33, 0.17},
      {1.0},
  };
  for (const auto& grid : grids) {
    double t = 0, evap = 0, tran = 0;
    for (double dt : grid) {
      t += dt;
      const StepResult r = step(*pm, t, dt);
      evap += r.evap;
      tran += r.tran;
    }
    // The start of a step is rounded to single precision: 1e-6 relative.
    EXPECT_NEAR(evap, 2.4, 2.4e-6);
    EXPECT_NEAR(tran, 1.6, 1.6e-6);
  }
}

TEST(Potentials, NothingOutsideTheSineWindow) {
  auto pm = day_model();
  struct Case { double end, dt; };
  const Case outside[] = {{0.1, 0.1}, {0.3, 0.3}, {0.3, 0.05}, {0.9, 0.1}, {1.0, 0.2}, {0.85, 0.05}};
  for (const Case& c : outside) {
    const StepResult r = step(*pm, c.end, c.dt);
    EXPECT_EQ(r.evap, 0.0) << c.end;
    EXPECT_EQ(r.tran, 0.0) << c.end;
    EXPECT_EQ(r.er, 0.0) << c.end;
  }
  // The half sine is symmetric about 0.55: each half of the window carries
  // half of the day's potential, and a step straddling 0.8 gets only its
  // part before 0.8.
  EXPECT_NEAR(step(*pm, 0.55, 0.25).evap, 1.2, 1e-6);
  EXPECT_NEAR(step(*pm, 0.9, 0.35).tran, 0.8, 1e-6);
  // The step 0.3..0.4: (1 - cos(pi/5))/2 of the day.
  EXPECT_NEAR(step(*pm, 0.4, 0.1).evap, 2.4 * (1 - std::cos(std::numbers::pi / 5)) / 2, 1e-6);
}

TEST(Potentials, UnmetEvaporationMovesToTranspirationUpToAK2) {
  auto pm = day_model();
  const double f = (1 - std::cos(std::numbers::pi / 5)) / 2;  // share of the step 0.3..0.4
  const double pevap = 2.4 * f, ptran = 1.6 * f;
  struct Case { double wfdd, ak2, er, tranp; };
  const Case cases[] = {
      // Enough supply: the rate is the demand, nothing moves.
      {100.0, 1.5, pevap / 0.1, ptran},
      // Supply of 0.5 mm/day: 0.05 mm in the step; the rest moves, within AK2.
      {0.5, 10.0, 0.5, ptran + (pevap - 0.05)},
      {0.5, 1.2, 0.5, 1.2 * ptran},
      // Nothing from the soil.
      {0.0, 1.5, 0.0, 1.5 * ptran},
  };
  for (const Case& c : cases) {
    pm->plant.WFDD = c.wfdd;
    pm->plant.AK2 = c.ak2;
    const StepResult r = step(*pm, 0.4, 0.1);
    EXPECT_NEAR(r.er, c.er, 1e-6 * std::max(1.0, c.er)) << c.wfdd << " " << c.ak2;
    EXPECT_NEAR(r.tran, c.tranp, 1e-7) << c.wfdd << " " << c.ak2;
    EXPECT_LE(r.tran, c.ak2 * ptran + 1e-12);
  }
}

// A profile of 20 compartments of 50 mm with roots in the top 10.
std::unique_ptr<ProcessModel> uptake_model(double potential_mm) {
  auto pm = std::make_unique<ProcessModel>();
  pm->KK = 22;
  pm->frame.DLZ = 50;
  pm->plant.KILPLT = 1;
  pm->plant.HHIGH = 0;
  pm->plant.HLOW = -3000 * 102.2;
  pm->plant.HDRY = -1500 * 102.2;
  pm->plant.RRES = 0;
  pm->clock.DELT = 0.01;
  for (int i = 1; i <= pm->KK; ++i) {
    pm->water.G[i] = potential_mm;
    pm->water.B[i] = 5.0;  // mm/day
    pm->plant.RDF[i] = (i >= 2 && i <= 11) ? 0.1 : 0.0;
  }
  return pm;
}

double total_uptake(const ProcessModel& pm) {
  double u = 0;
  for (int i = 1; i <= pm.KK; ++i) u += pm.water.A[i] * pm.frame.DLZ * pm.clock.DELT;
  return u;
}

TEST(RootUptake, MatchesTheDemandWhenWaterIsAmple) {
  for (double demand : {0.02, 0.08, 0.3}) {
    for (bool table : {false, true}) {
      auto pm = uptake_model(-1000.0);
      pm->link.WATERTABLEINROOTINGZONE = table;
      pm->plant.TRANP = demand;
      WUPTAK(*pm);
      // The bisection stops within 0.001 mm of the step's demand.
      EXPECT_NEAR(total_uptake(*pm), demand, 0.001) << demand << " " << table;
      EXPECT_LT(pm->plant.HROOT, -1000.0);
      EXPECT_GE(pm->plant.HROOT, pm->plant.HLOW);
      // Below the roots the uptake is negligible (resistance 1e9 times higher).
      for (int i = 12; i <= 21; ++i) EXPECT_EQ(pm->water.A[i], 0.0);
      EXPECT_EQ(pm->water.A[1], 0.0);
      EXPECT_EQ(pm->water.A[pm->KK], 0.0);
    }
  }
}

TEST(RootUptake, NoWaterFromCompartmentsAtOrBelowTheWiltingPoint) {
  auto pm = uptake_model(-1000.0);
  pm->water.G[3] = pm->plant.HDRY;             // exactly at the wilting point
  pm->water.G[5] = pm->plant.HDRY - 5000.0;    // below it
  pm->water.G[7] = -2500 * 102.2;        // below it, still above HLOW
  pm->plant.TRANP = 0.05;
  WUPTAK(*pm);
  EXPECT_EQ(pm->water.A[3], 0.0);
  EXPECT_EQ(pm->water.A[5], 0.0);
  EXPECT_EQ(pm->water.A[7], 0.0);
  EXPECT_GT(pm->water.A[4], 0.0);
  EXPECT_NEAR(total_uptake(*pm), 0.05, 0.001);

  // A dry profile gives nothing at all, however large the demand.
  auto dry = uptake_model(-1600 * 102.2);
  dry->plant.TRANP = 0.05;
  WUPTAK(*dry);
  EXPECT_EQ(total_uptake(*dry), 0.0);
}

TEST(RootUptake, NothingWithoutPlantsOrDemand) {
  auto pm = uptake_model(-1000.0);
  pm->plant.TRANP = 0.05;
  pm->plant.KILPLT = 0;
  pm->water.A[4] = 1.0;  // a stale value is cleared
  WUPTAK(*pm);
  EXPECT_EQ(total_uptake(*pm), 0.0);
  pm->plant.KILPLT = 1;
  pm->plant.TRANP = 0;
  WUPTAK(*pm);
  EXPECT_EQ(total_uptake(*pm), 0.0);
}

}  // namespace
}  // namespace kovalin
