// Water flow in saturated and nearly saturated profiles: hydrostatic
// equilibrium above and below a fixed water table, rain on a column that
// fills up (the excess ponds instead of entering), and a frozen surface that
// cannot take the rain. References are hydrostatics (the potential rises by
// one compartment thickness per node downward in a column without flow) and
// the water balance (what enters is stored, drained or still ponded).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/water/day_loop.h"
#include "model/water/hydraulics.h"
#include "model/water/water_fixture.h"

namespace kovalin {
namespace {

using test::balance;
using test::Balance;
using test::day_loop_step;
using test::make_profile;
using test::prepare_day_loop;
using test::start_application;
using test::set_potential;
using test::stored_water;

// ---------------------------------------------------------------------------
// A fixed water table and no surface flux: from a dry or a fully saturated
// start the column settles at hydrostatic equilibrium, H = BBPOT - (KK - i)
// DLZ at every node (positive below the table, negative above it), nothing
// flows, and the water that moved across the bottom is the change of storage.
// Wetting from below, no node ever stands above its hydrostatic potential
// (the potentials lie between the start and the equilibrium). Draining from
// above, the saturated zone carries the drainage to the table with a head
// above hydrostatic, which then vanishes.
TEST(WaterSaturation, FixedWaterTableReachesHydrostaticEquilibrium) {
  struct Case {
    const char* what;
    double start;  // uniform start potential (mm)
    bool wetting;
  };
  const Case cases[] = {{"wetting from a dry start", -1000.0, true},
                        {"draining from a saturated start", 0.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pm = make_profile(22, 20.0);  // 400 mm
    set_potential(*pm, c.start);
    prepare_day_loop(*pm, 1);
    pm->water.BBPOT = 150.0;  // the water table 150 mm above the bottom node
    pm->water.H[pm->KK] = pm->water.G[pm->KK] = pm->water.BBPOT;
    const double start = stored_water(*pm);
    double hmax_excess = -1e9;  // largest potential beyond hydrostatic (mm)
    while (pm->clock.TIME < 60) {
      day_loop_step(*pm);
      for (int i = 2; i <= pm->KK - 1; ++i)
        hmax_excess = std::max(hmax_excess, pm->water.H[i] - (pm->water.BBPOT - (pm->KK - i) * pm->frame.DLZ));
    }
    const Balance b = balance(*pm);
    for (int i = 2; i <= pm->KK - 1; ++i)
      EXPECT_NEAR(pm->water.H[i], pm->water.BBPOT - (pm->KK - i) * pm->frame.DLZ, 2.0) << i;
    EXPECT_NEAR(pm->water.FLXDEN[pm->KK - 1], 0.0, 1e-3);
    EXPECT_NEAR(b.infiltrated + b.evaporated, 0.0, 1e-9);  // nothing at the surface
    EXPECT_NEAR(stored_water(*pm) - start, -b.drained, 0.05);
    EXPECT_NEAR(b.error, 0.0, 0.05);
    if (c.wetting) {
      EXPECT_LT(hmax_excess, 1.0);
    }
  }
}

// Heavy rain on a nearly saturated column whose bottom compartments conduct
// at 0.1 % (water table within the profile): the column fills, takes no more
// than its free pore space and what drains, and the rest stays on the
// surface. Under the pond no node stands above the hydrostatic potential
// below a surface at potential 0.
TEST(WaterSaturation, RainOnAFullColumnPondsTheExcess) {
  struct Case {
    const char* what;
    double rate;  // mm/d; 999.9 = ponded surface
  };
  const Case cases[] = {{"rain at a finite rate", 100.0}, {"ponded application", 999.9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pm = make_profile(22, 20.0);  // 400 mm
    pm->frame.WATERTABLEDEPTH = 0;           // restricted bottom
    set_potential(*pm, -50.0);
    prepare_day_loop(*pm, 2);
    const double rain = 60.0;
    double room = 0;  // free pore space up to saturation (mm)
    for (int i = 2; i <= pm->KK - 1; ++i) room += (THETA(*pm, i, 0.0) - pm->water.W[i]) * pm->frame.DLZ;
    ASSERT_LT(room, 10.0);
    const double start = stored_water(*pm);
    start_application(*pm, rain, c.rate);
    double h_over_pond = -1e9;  // largest potential beyond hydrostatic below the surface
    while (pm->clock.TIME < 3) {
      day_loop_step(*pm);
      for (int i = 2; i <= pm->KK - 1; ++i)
        h_over_pond = std::max(h_over_pond, pm->water.H[i] - (i - 1) * pm->frame.DLZ);
    }
    const Balance b = balance(*pm);
    // Rain in = storage change + drainage + water still on the surface.
    const double stored = stored_water(*pm) - start;
    EXPECT_NEAR(rain, stored + b.drained + b.evaporated + pm->water.HEAD, 1.0);
    EXPECT_NEAR(b.infiltrated - b.evaporated, stored + b.drained, 1.0);
    // The column is full and most of the rain is still ponding.
    EXPECT_NEAR(stored, room, 0.5);
    EXPECT_LT(b.drained, 1.0);
    EXPECT_GT(pm->water.HEAD, rain - room - 2.0);
    EXPECT_LT(h_over_pond, 1.0);
  }
}

// Rain on a frozen surface compartment (it conducts at 0.01 % of its normal
// value): the soil cannot take the rate at a surface potential of at most 0,
// so the surface ponds at 0 and the rain stays on top.
TEST(WaterSaturation, FrozenSurfacePondsTheRain) {
  auto pm = make_profile(12, 20.0);
  set_potential(*pm, -1500.0);
  pm->heat.TEM[2] = -2.0;
  prepare_day_loop(*pm, 2);
  const double start = stored_water(*pm);
  start_application(*pm, 20.0, 24.0);
  while (pm->clock.TIME < 1) {
    day_loop_step(*pm);
    ASSERT_LE(pm->water.H[1], 0.0);
  }
  const Balance b = balance(*pm);
  // Without the frost the 20 mm would have entered within the day.
  EXPECT_LT(b.infiltrated, 2.0);
  EXPECT_NEAR(pm->water.HEAD, 20.0 - b.infiltrated, 1e-4);
  EXPECT_NEAR(stored_water(*pm) - start, b.infiltrated - b.drained, 0.01);
}

}  // namespace
}  // namespace kovalin
