// Choice of the time step of the Richards and steady-state water flow.
#pragma once

#include "model/process_model.h"

namespace kovalin {

// Sets DELT and advances R20 and TIMDAY.
void TSTEP(ProcessModel& pm);

}  // namespace kovalin
