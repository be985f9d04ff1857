#include "model/frame/time_step.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include "core/dmath.h"

#include "core/numerics.h"

namespace kovalin {

void TSTEP(ProcessModel& pm) {
  const int KK = pm.KK;
  // Lysimeter: the first step decides whether the base is seeping.
  if (pm.frame.N1PRT == 0 && pm.frame.BBC == 4)
    pm.frame.R9 = (0.5 * pm.frame.DLZ + pm.water.H[KK - 1] - pm.water.BBPOT >= 0.1) ? 1 : 3;

  double ENDIRR = 1.0;
  double DELTE = 1.0;

  // A DELM interval is complete: snap the time of day to its grid.
  if (pm.frame.R20 - pm.clock.DELM >= -1e-7) {
    pm.frame.R20 = 0;
    pm.clock.TIMDAY = std::nearbyint(pm.clock.TIMDAY / pm.clock.DELM) * pm.clock.DELM;
  }
  // Time needed to infiltrate what is left of the ponded water.
  if (pm.water.HEAD > 0 && pm.water.FLXDEN[1] > 0) ENDIRR = pm.water.HEAD / pm.water.FLXDEN[1] * 1.001;
  pm.frame.R30 = 2;

  // Evaporation limit.
  double E;
  if (pm.plant.ERMAX > 0 && pm.water.HEAD <= 0) {
    const double e = std::max(
        pm.plant.ERMAX * dm::sin(2.0 * std::numbers::pi * (pm.clock.TIME + pm.clock.DELM / 2.0 - 0.3)), 0.001);
    E = std::max(pm.clock.CONQ * pm.frame.DLZ / e, pm.clock.CONQ * pm.frame.DLZ / std::max(pm.plant.WFDD, 0.001));
  } else {
    E = 1.0;
  }

  if (pm.frame.BBC == 4) {
    const double old_r9 = pm.frame.R9;
    if (0.5 * pm.frame.DLZ + pm.water.H[KK - 1] - pm.water.BBPOT > 0) {
      // Outflow from the lysimeter base: seepage face at potential 0.
      pm.frame.R9 = 1;
      pm.frame.IFLG3 = 1;
      DELTE = 1e-10;
      for (int i = 1; i <= KK; ++i) {
        pm.water.H[i] = single(std::min(pm.water.H[i], 0.0));
        pm.water.G[i] = single(std::min(pm.water.G[i], 0.0));
      }
    } else {
      pm.frame.R9 = 3;
    }
    if (old_r9 == 3 && pm.frame.R9 == 1) pm.clock.DELT = 1e-10;
  } else {
    pm.frame.R9 = pm.frame.BBC;
  }

  // An application begins: restart with tiny steps.
  if (pm.clock.TIME >= pm.water.IRRBEG && pm.water.IHEAD == 0) {
    pm.water.IHEAD = 2;
    pm.frame.IFLG3 = 1;
    pm.frame.IFLG2 = 0;
    DELTE = 1e-10;
  }
  // Steps grow by 20 % per step after an application or seepage start.
  if (pm.frame.IFLG3 == 1 && pm.clock.DELT < pm.clock.DELM) {
    DELTE = std::min(pm.clock.DELM, 1e-10 * dm::pow(1.2, pm.frame.IFLG2));
    pm.frame.IFLG2 += 1;
  }
  if (pm.frame.IFLG2 == 900 || (pm.frame.IFLOW == 3 && pm.frame.IFLG2 == 2)) {
    DELTE = 1.0;
    pm.frame.IFLG3 = 0;
  }
  double TIMIRR = (pm.water.IRRBEG - pm.clock.TIME) * 1.0001;
  if (TIMIRR < 1e-10) TIMIRR = 1.0;

  double d = std::min({E, pm.clock.CONQ * pm.frame.DLZ / pm.clock.FMAX, pm.clock.DELM, ENDIRR, pm.clock.DELM - pm.frame.R20, DELTE, TIMIRR});
  // A DELM that does not divide the day into whole steps: the last interval
  // of the day is cut short at the end of the day, so that the day ends.
  const double rest_of_day = 1.0 - pm.clock.TIMDAY;
  if (rest_of_day > 0 && rest_of_day < pm.clock.DELM - pm.frame.R20 - 1e-7) d = std::min(d, rest_of_day);
  d = std::max(d, 1e-10);
  d = std::nearbyint(d / 1e-10) * 1e-10;
  pm.clock.DELT = d;

  if (pm.clock.DELT == pm.clock.DELM) pm.frame.R30 = 1;
  pm.frame.R20 += pm.clock.DELT;
  pm.clock.FMAX = 1e-10;
  pm.clock.TIMDAY += pm.clock.DELT;
}

}  // namespace kovalin
