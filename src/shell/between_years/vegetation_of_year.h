// Vegetation of the year without a climate series, and the crop settings
// that follow from the vegetation of the year.
#pragma once

#include "model/datarec.h"
#include "shell/run/shell_state.h"

namespace kovalin {

// Year 1 without a climate series: deciduous wood with 18 ton C/ha plant
// input, and its message. The weather stays that of the soil and water file.
void set_default_vegetation(ShellState& st);

// Crop 1 of `in` (the year's record) from its vegetation; dates of
// agriculture come from `init` (the initial record).
void set_crop_of_vegetation(DATAREC& in, const DATAREC& init);

}  // namespace kovalin
