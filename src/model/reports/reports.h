// The year's reports (main report, summary and breakthrough files), the
// laboratory pH and the hand-back of the end-of-year state.
#pragma once

#include "model/process_model.h"

namespace kovalin {

// Laboratory pH (1:5 suspension in water) of every compartment node from the
// field pH `ph` and the start water content AW.
void CALCPHLAB(ProcessModel& pm, const RLL& ph);
// The hydraulic tables of the year's main report (pm.io.F11, when open): water
// content, gravimetric water content and conductivity of every compartment
// at the six potentials of pm.hyd.TABTHETA / TABK, with the retention
// parameters in use. WATDAT fills the tables.
void write_hydraulic_tables(ProcessModel& pm);
// One print of the main report.
void OUTC(ProcessModel& pm);
// Interval accumulation for the summary file and the breakthrough lines.
void accumulate_summary_and_breakthrough(ProcessModel& pm);
// One line of the summary file; restarts its interval accumulators.
void write_summary_line(ProcessModel& pm);
// Hands the end-of-year state back into DATAYEAROUT.
void PASSDATAOUT(ProcessModel& pm);

}  // namespace kovalin
