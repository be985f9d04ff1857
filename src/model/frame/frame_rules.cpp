// Decisions of the daily loop that do not depend on the processes.
#include <cmath>

#include "model/frame/percol.h"

namespace kovalin {

void decide_print(ProcessModel& pm) {
  if (pm.PRNTOP == 1) {
    pm.ITIME_TO_PRINT = 1;
  } else if (pm.PRNTOP == 2 && pm.PRINT != 999) {
    if (pm.TIME + 1e-4 - pm.R24 >= pm.PRINT) {
      pm.ITIME_TO_PRINT = 1;
      pm.R24 = static_cast<double>(round_even(pm.TIME));
    }
  } else if (pm.PRNTOP == 3) {
    // After the last listed time no further print of this kind happens.
    if (pm.NPRIN <= pm.NPRINT && pm.TIME + 1e-4 >= pm.PRTIME[pm.NPRIN]) {
      pm.ITIME_TO_PRINT = 1;
      pm.NPRIN += 1;
    }
  }
}

void frozen_depth_search(ProcessModel& pm) {
  DATAREC* out = pm.link.DATAYEAROUT;
  if (!out) return;
  out->UNFROZEN = pm.PDEPTH;
  if (pm.DAYM == 15 && pm.MONTH == 7) {
    // Walk up from the bottom compartment through soil that is not above 0 °C.
    for (int i = pm.KK - 1; i > 1 && !(pm.TEM[i] > 0); --i)
      if (pm.TEM[i] < 0) out->UNFROZEN = (i - 1) * pm.DLZ;
    if (pm.link.DATAYEARIN) pm.link.DATAYEARIN->UNFROZEN = out->UNFROZEN;
  }
}

}  // namespace kovalin
