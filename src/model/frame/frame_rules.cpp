// Decisions of the daily loop that do not depend on the processes.
#include <cmath>

#include "core/numerics.h"
#include "model/frame/percol.h"

namespace kovalin {

void decide_print(ProcessModel& pm) {
  if (pm.frame.PRNTOP == 1) {
    pm.frame.ITIME_TO_PRINT = 1;
  } else if (pm.frame.PRNTOP == 2 && pm.frame.PRINT != 999) {
    if (pm.clock.TIME + 1e-4 - pm.frame.R24 >= pm.frame.PRINT) {
      pm.frame.ITIME_TO_PRINT = 1;
      pm.frame.R24 = static_cast<double>(round_even(pm.clock.TIME));
    }
  } else if (pm.frame.PRNTOP == 3) {
    // After the last listed time no further print of this kind happens.
    if (pm.frame.NPRIN <= pm.frame.NPRINT && pm.clock.TIME + 1e-4 >= pm.frame.PRTIME[pm.frame.NPRIN]) {
      pm.frame.ITIME_TO_PRINT = 1;
      pm.frame.NPRIN += 1;
    }
  }
}

void frozen_depth_search(ProcessModel& pm) {
  DATAREC* out = pm.link.DATAYEAROUT;
  if (!out) return;
  out->UNFROZEN = pm.frame.PDEPTH;
  if (pm.clock.DAYM == 15 && pm.clock.MONTH == 7) {
    // Walk up from the bottom compartment through soil that is not above 0 °C.
    for (int i = pm.KK - 1; i > 1 && !(pm.heat.TEM[i] > 0); --i)
      if (pm.heat.TEM[i] < 0) out->UNFROZEN = (i - 1) * pm.frame.DLZ;
    if (pm.link.DATAYEARIN) pm.link.DATAYEARIN->UNFROZEN = out->UNFROZEN;
  }
}

}  // namespace kovalin
