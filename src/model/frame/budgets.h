// Mass and water budgets of the process-model year: their restart at the
// start of a cycle (and after a print with INITFLG 1) and the booking of each
// time step.
#pragma once

#include "model/process_model.h"

namespace kovalin {

// Amount of species s in the profile (mmol/m2): solution plus exchange.
double profile_amount(const ProcessModel& pm, int s);

// Restarts the cumulative water and solute balances (when IINITIALIZE is 1)
// from the present profile, then clears IINITIALIZE.
void restart_budgets(ProcessModel& pm);

// Books the step's solute inputs, leaching, precipitation and dissolution
// and the profile amounts into BALSE; refreshes SS from SE. WINFIL is the
// water that entered through the surface in the step (mm).
void book_solute_budget(ProcessModel& pm, double WINFIL);

// Books the step's evaporation, transpiration, drainage and the fluxes
// through the segment boundaries; DELWAT is the change of stored water.
void book_water_budget(ProcessModel& pm);

// WATBAL: infiltration minus evaporation, transpiration, drainage and
// storage change since the restart (mm); zero when the water is conserved.
void close_water_balance(ProcessModel& pm);

}  // namespace kovalin
