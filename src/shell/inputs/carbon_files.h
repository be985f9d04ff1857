// Carbon-turnover files on the driver's side: the user's initial carbon
// file (into DATAINIT), the year's "RC" file written from DATAYEARIN, and the
// process model's ".out" result read back into DATAYEAROUT. Every name is
// relative to the working folder ShellState::dir.
#pragma once

#include <string>

#include "shell/run/shell_state.h"

namespace kovalin {

// Reads the user's initial carbon-turnover file into DATAINIT (ROTHCGEN and
// the initial soil pools) and sets READCARBONOK. Raises InOutError
// ("File incomplete" when a section is missing). Rooting depths deeper than
// the profile are cut to the profile depth and reported in "Messages.txt".
void READDATAC(ShellState& s, const std::string& filename);

// Writes the year's carbon-turnover file from DATAYEARIN (taking the monthly
// input distributions and rooting depth of the year's vegetation from
// ROTHCGEN), then recomputes the root distribution RDF of DATAYEARIN.
void WRITEDATAC(ShellState& s, const std::string& filename);

// Reads the process model's carbon result file (".out") into DATAYEAROUT:
// litter and compartment pools, moisture deficits, soil pCO2 (APCO2) and the
// chemical pools.
void READOUTC(ShellState& s, const std::string& filename);

}  // namespace kovalin
