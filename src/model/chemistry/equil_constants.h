// Temperature lookup of the equilibrium constants in the process model.
#pragma once

#include "model/datarec.h"
#include "model/process_model.h"

namespace kovalin {

// Copies the table of the 33 constants from a record (the year's
// DATAYEARIN, filled by the equilibrium-constants reader) into pm.eqc.
// Called at the start of a process-model year, after the module state has
// been reset and before the first ADAPTCONST.
void load_equilibrium_constants(ProcessModel& pm, const DATAREC& d);

// Sets the 33 constants in use (pm.eqc.KVALUE) and the gibbsite solubility
// product pm.chem.KSP from the table entry of temperature T (°C) rounded to the
// nearest whole degree (halves to even) and limited to -10..40 °C; a T
// that is not a number takes the -10 °C entry. When the table has not been
// loaded this year it is first taken from pm.link.DATAYEARIN (if set).
// No allocation: safe in the day loop.
void ADAPTCONST(ProcessModel& pm, double T);

// Table index (T + 10, 0..50) of temperature T as ADAPTCONST picks it.
int equil_table_index(double T);

}  // namespace kovalin
