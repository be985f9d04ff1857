// Loading the year's start state from DATAYEARIN into the process model.
#pragma once

#include "model/process_model.h"

namespace kovalin {

// Fills the module state from *pm.link.DATAYEARIN. A failed dimension check
// logs its message, clears DIMOK and ends the loading.
void READCNEW(ProcessModel& pm);

// Copies the equilibrium constants of the year into the process model.
void load_year_constants(ProcessModel& pm);

}  // namespace kovalin
