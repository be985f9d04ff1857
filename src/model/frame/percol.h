// The process-model year: entry, files, year initialisation, cycles, days
// and time steps, and close-down.
#pragma once

#include "model/process_model.h"

namespace kovalin {

// Runs one process-model year. The driver has set pm.link (FILE0, FILEWE,
// records, flags) and written the year's input files.
void PERCOL(ProcessModel& pm);
// Opens the files, loads the year and runs MAINC2.
void MAINC(ProcessModel& pm);
// The year's simulation. IFGSUM is 1 when the summary file is open.
void MAINC2(ProcessModel& pm, int IFGSUM);
// Closes the log and every open report file.
void STOPC(ProcessModel& pm);

// Pieces of MAINC2, exposed for tests.
void init_year(ProcessModel& pm);  // year initialisation before the first cycle
void run_day(ProcessModel& pm);    // one day of the current cycle (phases: model/frame/phases.h)
void run_step(ProcessModel& pm);   // one time step (phases: model/frame/phases.h)
// Whether the main report is due in this step (print options 1 to 3).
void decide_print(ProcessModel& pm);
// End of a day: the unfrozen depth above the water table, searched on 15 July.
void frozen_depth_search(ProcessModel& pm);

}  // namespace kovalin
