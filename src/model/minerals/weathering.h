// Chemical weathering of the 16 primary minerals: kinetic dissolution with
// an acid and an alkaline branch, release of Ca, Mg, Na, K and Al into the
// soil solution, Fe and Si into pedogenic pools, Al above gibbsite
// saturation into the gibbsite pool.
#pragma once

#include <array>

#include "model/minerals/mineral_tables.h"
#include "model/process_model.h"

namespace kovalin {

// Molar mass of mineral m (1..16) in the process model; Amorphite and
// Otherite take pm.link.RFMAMORPHITE / pm.link.RFMOTHERITE (absent when not positive).
double mineral_molar_mass(const ProcessModel& pm, int m);

// Reads the year's weathering file pm.link.FILEWE (in pm.link.dir) into the
// node arrays of pm.weathering.WE; takes the rate parameters in use from the links.
void WE_INIT(ProcessModel& pm);

// One day of dissolution in every soil node 2..KK-1.
void WE_DAILY(ProcessModel& pm);

// Writes pm.link.FILEWE + ".out".
void WE_EXIT(ProcessModel& pm);

}  // namespace kovalin
