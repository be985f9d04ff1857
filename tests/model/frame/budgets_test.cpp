// The water budget of a step and the end-of-day check of the state, on a
// hand-built profile.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/errors.h"
#include "model/frame/budgets.h"
#include "model/frame/phases.h"
#include "model/water/hydraulics.h"
#include "model/water/water_fixture.h"
#include "model/water/water_flow.h"

namespace kovalin {
namespace {

using test::make_profile;
using test::set_potential;

// The water that entered each compartment through its top over a run of
// steps is the sum of the step fluxes into it, the bottom compartment
// included (its drainage was once counted twice).
TEST(WaterBudget, EachCompartmentSumsTheFluxThroughItsTop) {
  auto pm = make_profile(12, 20.0);
  set_potential(*pm, -1000.0);
  pm->frame.IFLOW = 1;
  pm->clock.DELT = 0.1;
  pm->frame.ND = {0, 2, 3, 4, pm->KK - 1};
  pm->frame.IINITIALIZE = 1;
  restart_budgets(*pm);
  for (int step = 1; step <= 3; ++step) {
    for (int i = 1; i <= pm->KK; ++i) pm->water.FLUX[i] = 0.1 * i * step;
    book_water_budget(*pm);
  }
  for (int i = 2; i <= pm->KK - 1; ++i) EXPECT_DOUBLE_EQ(pm->water.WFW[i], 0.6 * i) << i;
  EXPECT_DOUBLE_EQ(pm->water.CLW, 0.6 * (pm->KK - 1));
}

// Capacity option: the uptake of the compartments adds up to the actual
// transpiration of the day (it was twice as large).
TEST(WaterBudget, CapacityUptakeOfTheCompartmentsIsTheTranspiration) {
  auto pm = make_profile(12, 50.0);
  set_potential(*pm, -2000.0);
  pm->frame.IFLOW = 2;
  pm->clock.DELT = 1;
  pm->frame.ND = {0, 3, 6, 9, 11};
  for (int i = 1; i <= pm->KK; ++i) {
    pm->water.FC[i] = THETA(*pm, i, -1022.0);
    pm->water.WP[i] = THETA(*pm, i, -153300.0);
    pm->water.B[i] = HC(*pm, i, pm->water.H[i]);
  }
  pm->plant.HLOW = -153300.0;
  pm->frame.IINITIALIZE = 1;
  restart_budgets(*pm);
  for (int i = 2; i <= pm->KK - 1; ++i) pm->water.A[i] = 0.002 * i;
  double eflux = 0;
  CALFC(*pm, eflux);
  book_water_budget(*pm);
  double uptake = 0;
  for (int i = 2; i <= pm->KK - 1; ++i) uptake += pm->water.CTRAN[i];
  ASSERT_GT(pm->plant.TRANA, 0.0);
  EXPECT_NEAR(uptake, pm->plant.TRANA, 1e-12);
}

// A value that is not finite anywhere in the state stops the run at the end
// of the day with a numerical failure naming the day, the compartment and
// the quantity.
TEST(StateCheck, NonFiniteValueStopsTheDay) {
  struct Case {
    const char* quantity;
    int node;
    void (*spoil)(ProcessModel&, int);
  };
  const Case cases[] = {
      {"water content W", 5, [](ProcessModel& pm, int i) { pm.water.W[i] = std::numeric_limits<double>::quiet_NaN(); }},
      {"temperature TEM", 2, [](ProcessModel& pm, int i) { pm.heat.TEM[i] = HUGE_VAL; }},
      {"solution SE of species 1", 7, [](ProcessModel& pm, int i) { pm.sol.SE[1][i] = std::numeric_limits<double>::quiet_NaN(); }},
      {"exchangeable XSE of species 3", 11, [](ProcessModel& pm, int i) { pm.sol.XSE[3][i] = -HUGE_VAL; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quantity);
    auto pm = make_profile(12, 20.0);
    set_potential(*pm, -1000.0);
    pm->clock.DAY = 17;
    EXPECT_NO_THROW(end_day(*pm));
    c.spoil(*pm, c.node);
    try {
      end_day(*pm);
      ADD_FAILURE() << "no failure";
    } catch (const NumericError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.quantity), std::string::npos) << what;
      EXPECT_NE(what.find("compartment " + std::to_string(c.node - 1)), std::string::npos) << what;
      EXPECT_NE(what.find("day 17"), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace kovalin
