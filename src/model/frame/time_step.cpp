#include "model/frame/time_step.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kovalin {

void TSTEP(ProcessModel& pm) {
  const int KK = pm.KK;
  // Lysimeter: the first step decides whether the base is seeping.
  if (pm.N1PRT == 0 && pm.BBC == 4)
    pm.R9 = (0.5 * pm.DLZ + pm.H[KK - 1] - pm.BBPOT >= 0.1) ? 1 : 3;

  double ENDIRR = 1.0;
  double DELTE = 1.0;

  // A DELM interval is complete: snap the time of day to its grid.
  if (pm.R20 - pm.DELM >= -1e-7) {
    pm.R20 = 0;
    pm.TIMDAY = std::nearbyint(pm.TIMDAY / pm.DELM) * pm.DELM;
  }
  // Time needed to infiltrate what is left of the ponded water.
  if (pm.HEAD > 0 && pm.FLXDEN[1] > 0) ENDIRR = pm.HEAD / pm.FLXDEN[1] * 1.001;
  pm.R30 = 2;

  // Evaporation limit.
  double E;
  if (pm.ERMAX > 0 && pm.HEAD <= 0) {
    const double e = std::max(
        pm.ERMAX * std::sin(2.0 * std::numbers::pi * (pm.TIME + pm.DELM / 2.0 - 0.3)), 0.001);
    E = std::max(pm.CONQ * pm.DLZ / e, pm.CONQ * pm.DLZ / std::max(pm.WFDD, 0.001));
  } else {
    E = 1.0;
  }

  if (pm.BBC == 4) {
    const double old_r9 = pm.R9;
    if (0.5 * pm.DLZ + pm.H[KK - 1] - pm.BBPOT > 0) {
      // Outflow from the lysimeter base: seepage face at potential 0.
      pm.R9 = 1;
      pm.IFLG3 = 1;
      DELTE = 1e-10;
      for (int i = 1; i <= KK; ++i) {
        pm.H[i] = static_cast<float>(std::min(pm.H[i], 0.0));
        pm.G[i] = static_cast<float>(std::min(pm.G[i], 0.0));
      }
    } else {
      pm.R9 = 3;
    }
    if (old_r9 == 3 && pm.R9 == 1) pm.DELT = 1e-10;
  } else {
    pm.R9 = pm.BBC;
  }

  // An application begins: restart with tiny steps.
  if (pm.TIME >= pm.IRRBEG && pm.IHEAD == 0) {
    pm.IHEAD = 2;
    pm.IFLG3 = 1;
    pm.IFLG2 = 0;
    DELTE = 1e-10;
  }
  // Steps grow by 20 % per step after an application or seepage start.
  if (pm.IFLG3 == 1 && pm.DELT < pm.DELM) {
    DELTE = std::min(pm.DELM, 1e-10 * std::pow(1.2, pm.IFLG2));
    pm.IFLG2 += 1;
  }
  if (pm.IFLG2 == 900 || (pm.IFLOW == 3 && pm.IFLG2 == 2)) {
    DELTE = 1.0;
    pm.IFLG3 = 0;
  }
  double TIMIRR = (pm.IRRBEG - pm.TIME) * 1.0001;
  if (TIMIRR < 1e-10) TIMIRR = 1.0;

  double d = std::min({E, pm.CONQ * pm.DLZ / pm.FMAX, pm.DELM, ENDIRR, pm.DELM - pm.R20, DELTE, TIMIRR});
  d = std::max(d, 1e-10);
  d = std::nearbyint(d / 1e-10) * 1e-10;
  pm.DELT = d;

  if (pm.DELT == pm.DELM) pm.R30 = 1;
  pm.R20 += pm.DELT;
  pm.FMAX = 1e-10;
  pm.TIMDAY += pm.DELT;
}

}  // namespace kovalin
