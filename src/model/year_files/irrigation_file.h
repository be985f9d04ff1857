// The year's irrigation file (the soil and water file's name + ".SCH"):
// the automatic-irrigation criteria, then the scheduled irrigations and the
// rain events. The loader reads the criteria; READIRRC reads the events
// after them from the same open reader.
#pragma once

#include <array>
#include <vector>

#include "core/textio.h"

namespace kovalin {

struct ProcessModel;

// Opens the file (pm.io.SCHNAME, or FILE0 + ".SCH" when no name is set, in
// pm.link.dir) into pm.plant.F40 at its first line and sets pm.io.BF40.
TextReader& open_irrigation_file(ProcessModel& pm);

// Automatic-irrigation criteria as written in the file.
struct IrrigationCriteria {
  double check_depth = 0;         // depth whose potential decides (mm)
  double critical_potential = 0;  // irrigate below this potential (kPa, sign as written)
  double refill_depth = 0;        // depth refilled to field capacity (mm; 999 = root zone)
  std::array<double, 8> conc{};   // irrigation water, species 1..7 (mmol/L)
  double conc_species12 = 0;      // irrigation water, species 12 (mmol/L)
};

// Reads the criteria block from the reader's position (the top of the file):
// 3 header lines, check depth, critical potential, 5 lines, refill depth, 5
// lines and one line of concentrations. The reader is left after the block.
IrrigationCriteria read_irrigation_criteria(TextReader& r);

// Lines of the criteria block; READIRRC skips them when the loader did not
// read them.
inline constexpr int IRRIGATION_CRITERIA_LINES = 17;

// Numbers of one event line: day (day number, or a date when above 10099),
// start within the day (days), amount (mm), rate (mm/day; 0 = all at once)
// and the concentrations of species 1..7 (mmol/L).
inline constexpr int WATER_EVENT_FIELDS = 11;
struct WaterEventLine {
  std::array<double, WATER_EVENT_FIELDS> f{};
  int kind = 0;  // 0 scheduled irrigation, 1 rain
};

// Reads the event list after the criteria block: 3 header lines, the number
// of scheduled irrigations, 4 lines, one line per scheduled irrigation, then
// every following line that starts with a number is a rain event (other
// lines are headings). Raises InOutError for a bad count or an incomplete
// event line. Events are appended to `events` in file order.
void read_water_events(TextReader& r, int max_scheduled, std::vector<WaterEventLine>& events);

}  // namespace kovalin
