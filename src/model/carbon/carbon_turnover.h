// Organic-carbon turnover of the litter layer and the rooted compartments:
// five pools (DPM, RPM, BIO, HUM, IOM) plus the respired CO2, their
// radiocarbon twins and the chemical species bound in each pool.
// Node 1 is the litter layer, node k+1 compartment k.
#pragma once

#include <string>

#include "model/process_model.h"

namespace kovalin {

// Start of a process-model year: rebuilds the carbon state from the year's
// carbon-turnover file `filename` ("RC" + six-digit year, in pm.link.dir)
// and from the radiocarbon pools of DATAYEARIN; sets the monthly moisture
// deficits from the year's rain and pan evaporation.
void ROTHC_INIT(ProcessModel& pm, const std::string& filename);

// Calendar month (1..12) of day number REALDAY of the year pm.clock.YEAR; a day
// beyond the last month end gives 1.
int CLASSIFYMONTH(ProcessModel& pm, double REALDAY);

// One day of turnover in month `month` (1..12).
void ROTHC_DAILY(ProcessModel& pm, int month);

// End of the year: writes the carbon result file (the year's file name
// given to ROTHC_INIT + ".out").
void ROTHC_EXIT(ProcessModel& pm);

}  // namespace kovalin
