// The step phases on a hand-built profile: water applications (each
// application's water enters the soil or runs off once, whatever its rate and
// the flow option), the step length and the varying bottom head.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/frame/phases.h"
#include "model/water/day_loop.h"
#include "model/water/water_fixture.h"

namespace kovalin {
namespace {

using test::day_loop_step;
using test::make_profile;
using test::prepare_day_loop;
using test::set_potential;

// Two applications of 10 mm (at 0.2 and 2.2 days) on a dry 400 mm profile
// with free drainage, four days: the soil takes all 20 mm and no more, no
// water is left on the surface, and the water balance closes. A ponded
// application used to go on taking water until the next one started; rate 0
// was raised to 1 mm/d so that most of its water ran off at the next start;
// steady-state flow never started an application.
TEST(Applications, EachApplicationEntersOnce) {
  struct Case {
    const char* what;
    int iflow;
    double rate;  // mm/d
  };
  const Case cases[] = {{"finite rate", 1, 24.0},
                        {"ponded (999.9)", 1, 999.9},
                        {"all at once (rate 0)", 1, 0.0},
                        {"steady-state flow", 3, 10.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pm = make_profile(22, 20.0);
    set_potential(*pm, -3000.0);
    prepare_day_loop(*pm, 2);
    pm->frame.IFLOW = c.iflow;
    pm->water.NIRRIG = 2;
    pm->water.IRRNO = 1;
    pm->water.IRRFLG = {0, 1, 1, 1};
    pm->water.AIRRBG[1] = 0.2;
    pm->water.AIRRBG[2] = 2.2;
    pm->water.AIRRBG[3] = 1e6;  // sentinel
    pm->water.IRRIGA[1] = pm->water.IRRIGA[2] = 10.0;
    pm->water.IRATEA[1] = pm->water.IRATEA[2] = c.rate;
    load_application(*pm);
    while (pm->clock.TIME < 4) day_loop_step(*pm);
    EXPECT_NEAR(pm->water.CRAIN, 20.0, 0.05);
    EXPECT_NEAR(pm->water.EXCESS, 0.0, 1e-9);
    EXPECT_EQ(pm->water.IHEAD, 0);
    EXPECT_EQ(pm->water.IRRNO, 3);
    EXPECT_NEAR(pm->water.HEAD, 0.0, 1e-9);
    if (c.iflow == 1) {
      EXPECT_NEAR(pm->water.WATBAL, 0.0, 0.05);
    }
  }
}

// A DELM that does not divide the day into whole steps (0.07 d: 14 steps
// reach 0.98) still ends every day: the last step of the day is cut short.
// Before, the time of day jumped past 1 and the day never ended.
TEST(StepLength, DayEndsWhateverTheLargestStep) {
  for (double delm : {0.05, 0.07, 0.3, 0.45}) {
    SCOPED_TRACE("DELM " + std::to_string(delm));
    auto pm = make_profile(12, 20.0);
    set_potential(*pm, -3000.0);
    prepare_day_loop(*pm, 2);
    pm->clock.DELM = delm;
    int steps = 0;
    while (pm->clock.TIME < 3 && steps < 100000) {
      day_loop_step(*pm);
      ++steps;
      ASSERT_LE(pm->clock.TIMDAY, 1.0 + 1e-9);
    }
    EXPECT_EQ(pm->clock.DAY, 4);
    EXPECT_LT(steps, 100000);
  }
}

// A water table varying by week (BBC 5) rising steadily: the bottom head
// moves from where it stood at a week's start to the week's level at its
// end, never backwards. Before, the fraction of the week ran from -3/7 to
// 4/7 and the head stepped back at each week start.
TEST(BottomBoundary, WeeklyWaterTableMovesForwardOnly) {
  auto pm = make_profile(22, 20.0);
  set_potential(*pm, -500.0);
  for (int w = 1; w <= 4; ++w) pm->plant.WTDEP[w] = 400.0 - 50.0 * w;  // depth (mm), rising
  pm->water.BBPOT = pm->water.G[pm->KK];
  prepare_day_loop(*pm, 5);
  double last = pm->water.BBPOT;
  for (pm->clock.DAY = 1; pm->clock.DAY <= 28; ++pm->clock.DAY) {
    start_day_clock(*pm);
    for (int k = 1; k <= 10; ++k) {
      pm->clock.TIMDAY = 0.1 * k;
      move_bottom_boundary(*pm);
      EXPECT_GE(pm->water.BBPOT, last - 1e-9) << "day " << pm->clock.DAY << " step " << k;
      last = pm->water.BBPOT;
    }
    if (pm->clock.DAY % 7 == 0) {
      const int w = pm->clock.DAY / 7;
      EXPECT_NEAR(pm->water.BBPOT, pm->frame.PDEPTH - pm->plant.WTDEP[w] + 0.5 * pm->frame.DLZ, 1e-9) << "week " << w;
    }
  }
}

}  // namespace
}  // namespace kovalin
