#include "model/year_files/irrigation_file.h"

#include <sstream>
#include <string>

#include "core/errors.h"
#include "model/process_model.h"

namespace kovalin {

TextReader& open_irrigation_file(ProcessModel& pm) {
  const std::string name = pm.io.SCHNAME.empty() ? pm.link.FILE0 + ".SCH" : pm.io.SCHNAME;
  pm.plant.F40.emplace(TextReader::open(pm.link.dir / name));
  pm.io.BF40 = true;
  return *pm.plant.F40;
}

IrrigationCriteria read_irrigation_criteria(TextReader& r) {
  IrrigationCriteria c;
  for (int n = 0; n < 3; ++n) r.readln();
  c.check_depth = r.read_real();
  r.readln();
  c.critical_potential = r.read_real();
  r.readln();
  for (int n = 0; n < 5; ++n) r.readln();
  c.refill_depth = r.read_real();
  r.readln();
  for (int n = 0; n < 5; ++n) r.readln();
  for (int s = 1; s <= 7; ++s) c.conc[s] = r.read_real();
  c.conc_species12 = r.read_real();
  r.readln();
  return c;
}

void read_water_events(TextReader& r, int max_scheduled, std::vector<WaterEventLine>& events) {
  for (int k = 0; k < 3; ++k) r.readln();
  const double count = r.read_real();
  r.readln();
  if (count < 0 || count > max_scheduled) r.fail("invalid number of scheduled irrigations");
  const int nirr = static_cast<int>(count);
  for (int k = 0; k < 4; ++k) r.readln();

  WaterEventLine e;
  for (int k = 0; k < nirr; ++k) {
    for (double& x : e.f) x = r.read_real();
    r.readln();
    e.kind = 0;
    events.push_back(e);
  }
  // Rain events: every following line that starts with a number; other
  // lines (headings of the rain list) are skipped.
  while (!r.eof()) {
    const int lineno = r.line();
    const std::string line = r.read_line();
    std::istringstream in(line);
    std::string tok;
    int n = 0;
    bool numeric = true;
    while (n < WATER_EVENT_FIELDS && in >> tok) {
      if (!parse_real(tok, e.f[n])) {
        numeric = false;
        break;
      }
      ++n;
    }
    if (n == 0) continue;  // blank line or heading
    if (!numeric || n < WATER_EVENT_FIELDS) {
      throw InOutError("incomplete rain event, " + std::to_string(WATER_EVENT_FIELDS) +
                           " numbers expected",
                       r.name(), lineno);
    }
    e.kind = 1;
    events.push_back(e);
  }
}

}  // namespace kovalin
