// Split of the cation exchange capacity into its organic-matter and clay
// parts, done once on the initial record after the soil and water file is
// read.
#pragma once

#include "model/datarec.h"
#include "shell/run/shell_state.h"

namespace kovalin {

// Splits the capacity of every compartment 1..NOLAYERS of *s.DATAINIT
// (trace "Entering SplitCEC" / "Leaving SplitCEC").
void SPLITCEC(ShellState& s);

// The split on any record: CEC_EMPIRICAL = 36.7 OC + 32 + 1.96 CLAY,
// FACCEC = ACEC/CEC_EMPIRICAL, FACCEC_OC = 36.7 FACCEC, ACEC_OC =
// FACCEC_OC OC, ACEC_CLAY = the rest; the exchangeable cations are shared
// in the same proportion. A compartment without capacity (ACEC = 0) gets
// no organic capacity: all on clay.
void split_cec(DATAREC& d);

}  // namespace kovalin
