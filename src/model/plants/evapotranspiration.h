// Potential evaporation and transpiration from the weekly pan evaporation,
// their course within the day, and root water uptake.
#pragma once

namespace kovalin {

struct ProcessModel;

// Daily potentials (mm/day) from the weekly pan evaporation PPAN (mm/week):
// PDLYPAN pan evaporation of the day, PDLYEP soil evaporation, PDLYTP
// transpiration, PERMAX the peak evaporation rate. PCRPCOV is the crop cover
// (fraction), PPANFAC the crop's pan factor.
void POTET(ProcessModel& pm, double PPAN, double& PDLYPAN, double& PDLYEP, double& PDLYTP,
           double PCRPCOV, double& PERMAX, double PPANFAC);

// Potentials of the current step (TIMDAY, DELT): PEVAP and TRANP (mm) as the
// part of a half sine between 0.3 and 0.8 of the day, the evaporation rate ER
// (mm/day) bounded by the soil's supply WFDD, and the shift of unmet
// evaporation to transpiration (at most AK2 times the potential).
void ETRANS(ProcessModel& pm);

// Root water uptake A (1/day per node) for the step's demand TRANP, by
// bisection on the root potential HROOT between HLOW and HHIGH (mm).
void WUPTAK(ProcessModel& pm);

}  // namespace kovalin
