/*
 * Turns rain and irrigation lines into the time-ordered application list in pm.water, and adds
 * automatic irrigations to that list as the run proceeds. READIRRC builds events in a local
 * vector, separates same-day pairs of different kind, and copies them to parallel arrays indexed
 * from 1, closed by a sentinel at NIRRIG + 1. AUTOIRRG relies on that layout: it opens a slot at
 * IRRNO by moving the later entries and the sentinel up, so the list must have been read first.
 */
#include "model/water/irrigation.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "core/numerics.h"
#include "model/frame/calendar.h"
#include "core/errors.h"
#include "model/process_model.h"
#include "core/textio.h"
#include "model/year_files/irrigation_file.h"

namespace kovalin {

namespace {

// Solute concentrations on every event line (species 1..7).
constexpr int EVENT_SOLUTES = 7;

struct WaterEvent {
  int day = 0;         // day number of the period
  double start = 0;    // start (days since the start of the period)
  double amount = 0;   // mm
  double rate = 0;     // mm/day; 0 = all at once
  double conc[EVENT_SOLUTES + 1] = {};
  int kind = 0;        // 0 irrigation, 1 rain
  // With rate 0 the event ends as it starts; 20 mm at 40 mm/day from 3.25 ends at 3.75.
  double end() const { return start + (rate > 0 ? amount / rate : 0.0); }
};

int day_number(const ProcessModel& pm, double value) {
  const int v = static_cast<int>(std::trunc(value));
  // Values up to 10099 are day numbers already; larger ones are converted by DAYCALC.
  return v > 10099 ? DAYCALC(pm, v) : v;
}

WaterEvent make_event(const ProcessModel& pm, const double* f, int kind) {
  WaterEvent e;
  e.day = day_number(pm, f[0]);
  // Day 1 begins at time 0, so day 3 with fraction 0.25 starts at 2.25.
  e.start = (e.day - 1) + f[1];
  e.amount = f[2];
  e.rate = f[3];
  for (int s = 1; s <= EVENT_SOLUTES; ++s) e.conc[s] = f[3 + s];
  e.kind = kind;
  return e;
}

}  // namespace

void READIRRC(ProcessModel& pm) {
  WWRITELN(pm, " Reading rainfall and irrigation data.........");
  if (!pm.plant.F40) {
    TextReader& r = open_irrigation_file(pm);
    for (int k = 0; k < IRRIGATION_CRITERIA_LINES; ++k) r.readln();
  }
  std::vector<WaterEventLine> lines;
  lines.reserve(MAXNOIRRIG + 1);
  read_water_events(*pm.plant.F40, MAXNOIRRIG, lines);
  std::vector<WaterEvent> events;
  events.reserve(lines.size());
  for (const WaterEventLine& l : lines) events.push_back(make_event(pm, l.f.data(), l.kind));

  // On overflow the arrays and NIRRIG keep their former contents; DIMOK carries the failure to the
  // caller.
  if (static_cast<int>(events.size()) > MAXNOIRRIG) {
    WWRITELN(pm, "Increase parameter IPPT for more water applications.");
    pm.frame.DIMOK = false;
    return;
  }

  // Merge in time order. A rain and an irrigation on the same day: the later
  // one starts 0.1 day after the end of the earlier one.
  std::stable_sort(events.begin(), events.end(),
                   [](const WaterEvent& a, const WaterEvent& b) { return a.start < b.start; });
  for (size_t i = 0; i + 1 < events.size(); ++i) {
    WaterEvent& first = events[i];
    WaterEvent& second = events[i + 1];
    if (first.kind == second.kind || first.day != second.day) continue;
    // For example, 10 mm at 20 mm/day from 4.2 ends at 4.7, so the other event starts at 4.8.
    second.start = first.end() + 0.1;
    // Keep the list ordered after the move.
    for (size_t j = i + 1; j + 1 < events.size() && events[j].start > events[j + 1].start; ++j) {
      std::swap(events[j], events[j + 1]);
    }
  }

  pm.water.NIRRIG = static_cast<int>(events.size());
  for (int i = 1; i <= pm.water.NIRRIG; ++i) {
    const WaterEvent& e = events[i - 1];
    pm.water.AIRRBG[i] = e.start;
    pm.water.FRAC1[i] = e.start - (e.day - 1);
    pm.water.IRRIGA[i] = e.amount;
    pm.water.IRATEA[i] = e.rate;
    pm.water.IRRFLG[i] = e.kind;
    // Clears the species above EVENT_SOLUTES, which the event lines do not supply.
    pm.water.ARSE[i].fill(0);
    for (int s = 1; s <= EVENT_SOLUTES; ++s) pm.water.ARSE[i][s] = e.conc[s];
  }
  const int last = pm.water.NIRRIG + 1;  // sentinel after the last event
  // Starting 10 days past CUMT, the sentinel sorts behind the period's events and keeps entry
  // NIRRIG + 1 readable.
  pm.water.AIRRBG[last] = pm.clock.CUMT + 10;
  pm.water.FRAC1[last] = 0;
  pm.water.IRRIGA[last] = 10;
  pm.water.IRATEA[last] = 10;
  pm.water.IRRFLG[last] = 1;
  pm.water.ARSE[last].fill(0);
  WWRITELN(pm, " Rain/irrig and dissolved chemicals read.");
}

void AUTOIRRG(ProcessModel& pm, int nchem) {
  const bool in_years = std::abs(pm.frame.NSUM - 999) <= 0.01;
  // IAUTOIRRG serves as a once-only flag for the report heading.
  if (pm.frame.IAUTOIRRG == 0) {
    pm.frame.IAUTOIRRG = 1;
    if (pm.io.BF45) {
      pm.io.F45.writeln(in_years ? "  Years   Year  Month   Daym Irrigation"
                              : "   Days   Year  Month   Daym Irrigation");
    }
  }
  // No new application while one is still ponding on the surface: it would
  // replace the current application before that one has ended.
  if (pm.water.IHEAD != 0) return;

  const int kk = pm.KK;
  // With DLZ 50, a check depth of 300 gives node 7; the clamp keeps the index inside the profile.
  const int n = std::clamp(static_cast<int>(std::trunc(pm.water.CHECKDEP / pm.frame.DLZ + 1)), 1, kk);
  if (!(pm.water.H[n] < pm.water.CRITIRRIG)) return;

  int m;
  if (std::abs(pm.water.REPLENISH_DEP - 999) <= 1) {
    m = std::min(kk, static_cast<int>(std::trunc(pm.plant.RDZ / pm.frame.DLZ + 1)));
  } else {
    m = std::min(kk, static_cast<int>(std::trunc(pm.water.REPLENISH_DEP / pm.frame.DLZ + 1)));
  }
  double deficit = 0;
  // Nodes wetter than field capacity count negatively: with DLZ 50, deficits of 0.10 and -0.02
  // give 5 - 1 = 4 mm.
  for (int i = 2; i <= m; ++i) deficit += (pm.water.FC[i] - pm.water.W[i]) * pm.frame.DLZ;
  const double amount = std::max(0.0, single(deficit));

  // The list holds NIRRIG events and the sentinel; both move one place.
  if (pm.water.NIRRIG + 1 > MAXNOIRRIG) {
    WWRITELN(pm, " Automatic irrigation skipped: too many water applications.");
    return;
  }
  pm.water.NIRRIG += 1;
  const double today = pm.clock.DAY - 1;
  pm.water.IRRBEG = today + 0.05;
  pm.water.IRRIG = amount;
  // Five times the amount per day spreads the water over 0.2 day, from today + 0.05 to today +
  // 0.25, before the earliest start of 0.3 given to the shifted events below.
  pm.water.IRATE = 5.0 * amount;
  for (int s = 1; s <= nchem; ++s) pm.water.ISE[s] = pm.water.SEIRR[s];
  // Runs downward so that each entry is copied before it is overwritten, the sentinel first.
  for (int i = pm.water.NIRRIG + 1; i >= pm.water.IRRNO + 1; --i) {
    pm.water.AIRRBG[i] = std::max(pm.water.AIRRBG[i - 1], today + 0.3);
    pm.water.IRRIGA[i] = pm.water.IRRIGA[i - 1];
    pm.water.IRATEA[i] = pm.water.IRATEA[i - 1];
    pm.water.FRAC1[i] = pm.water.FRAC1[i - 1];
    pm.water.IRRFLG[i] = pm.water.IRRFLG[i - 1];
    pm.water.ARSE[i] = pm.water.ARSE[i - 1];
  }
  // IRRNO stays unchanged, so the new irrigation is current at once and the displaced application
  // comes next.
  const int k = pm.water.IRRNO;
  pm.water.AIRRBG[k] = pm.water.IRRBEG;
  pm.water.IRRIGA[k] = pm.water.IRRIG;
  pm.water.IRATEA[k] = pm.water.IRATE;
  pm.water.FRAC1[k] = 0.05;
  pm.water.IRRFLG[k] = 3;
  pm.water.ARSE[k].fill(0);
  for (int s = 1; s <= nchem; ++s) pm.water.ARSE[k][s] = pm.water.SEIRR[s];

  if (pm.io.BF45) {
    // Time runs on across cycles: cycle 2 with CUMT 365 and TIME 10.5 gives 375.5 days, or 1.028
    // years.
    const double days = (pm.clock.CYCNO - 1) * static_cast<double>(pm.clock.CUMT) + pm.clock.TIME;
    std::string line = in_years ? fmt_f(days / 365.25, 8, 3) : fmt_f(days, 8, 1);
    line += fmt_i(pm.clock.YEAR, 7);
    line += fmt_i(pm.clock.MONTH, 7);
    line += fmt_i(pm.clock.DAYM, 7);
    line += fmt_f(amount, 8, 1);
    line += " Irrigation of ";
    line += fmt_f(amount, 5, 1);
    line += " mm on day";
    line += fmt_i(pm.clock.DAY, 5);
    pm.io.F45.writeln(line);
  }
}

}  // namespace kovalin
