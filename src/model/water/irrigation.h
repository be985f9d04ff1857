// Automatic irrigation: the daily irrigation decision with its ".IRR"
// report, and the merged list of scheduled irrigations and rain events.
#pragma once

namespace kovalin {

struct ProcessModel;

// Reads the scheduled irrigations and rain events that follow the criteria
// settings in pm.plant.F40 and merges them in time order into AIRRBG, IRRIGA,
// IRATEA, ARSE, IRRFLG and NIRRIG, with the sentinel event after the last.
// When the criteria file is not open yet it is opened here and its
// settings block (17 lines) is skipped.
void READIRRC(ProcessModel& pm);

// Once a day: when the potential at the check depth is below CRITIRRIG,
// inserts an irrigation that refills the profile to field capacity down to
// the refill depth as the current water application, and writes a line to
// the ".IRR" report (pm.io.F45). nchem species of SEIRR go into ISE.
void AUTOIRRG(ProcessModel& pm, int nchem);

}  // namespace kovalin
