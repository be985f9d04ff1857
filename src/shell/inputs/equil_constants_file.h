// The equilibrium-constants file: per constant its value at 25 °C, its
// reaction enthalpy (kJ/mol) and its label, expanded into a table for every
// whole degree from -10 to 40 °C.
#pragma once

#include <array>
#include <string>

#include "core/constants.h"
#include "model/datarec.h"
#include "shell/run/shell_state.h"

namespace kovalin {

// The fixed labels of the 33 constants, 1..33 (index 0 empty).
extern const std::array<const char*, MAXK + 1> EQUILIBRIUM_LABELS;

// Sets d.KNAMES[1..33] to the fixed labels.
void set_equilibrium_labels(DATAREC& d);

// Reads the constants file `filename` (relative to s.dir) into *s.DATAINIT:
// KVALUES[b] = (value at 25 °C, enthalpy) and KVALUETABLE[b][T + 10] for
// T = -10..40. A KNAMES entry that is empty takes its fixed label first.
// Sets s.READEQOK on success (cleared at the start). Raises InOutError
// "File incomplete" when a label is not found (constants found before it
// stay), and the reader's InOutError naming file and line for a malformed
// number on a line that is searched.
void READDATAEQ(ShellState& s, const std::string& filename);

// Value of a constant at T °C from its 25 °C value k25 and its reaction
// enthalpy dH (kJ/mol) by the van 't Hoff equation (R = 8.314 J/(mol K)).
double equilibrium_constant_at(double k25, double dH, double T);

}  // namespace kovalin
