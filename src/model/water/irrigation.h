// Automatic irrigation: the daily irrigation decision with its ".IRR"
// report, and the event list of the irrigation criteria file.
#pragma once

namespace kovalin {

struct ProcessModel;
class TextReader;

// Opens the irrigation criteria file (pm.io.SCHNAME in pm.link.dir) into
// pm.plant.F40 at its first line and sets pm.io.BF40. The loader reads the
// criteria settings from this reader; READIRRC continues where it stopped.
TextReader& open_irrigation_criteria(ProcessModel& pm);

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
