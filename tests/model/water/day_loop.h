// The day loop of the water phases for tests on a hand-built profile (see
// water_fixture.h): the real step phases of water flow, the water budget and
// the ponding, and the start of the next day.
#pragma once

#include "model/frame/budgets.h"
#include "model/frame/phases.h"
#include "model/process_model.h"

namespace kovalin::test {

// Water balance of a run of steps (mm), read from the year's budgets.
struct Balance {
  double infiltrated = 0;  // through the surface, downward
  double evaporated = 0;   // through the surface, upward
  double drained = 0;      // out of the bottom compartment (negative: inflow from below)
  double error = 0;        // WATBAL
};

inline Balance balance(const ProcessModel& pm) {
  return {pm.water.CRAIN + pm.water.CIRRIG, pm.water.CEVAPA, pm.water.CLW, pm.water.WATBAL};
}

// One step through the step's water phases (step length, flow, water budget,
// ponding, clock, carry-over, end of day); a completed day starts the next.
inline void day_loop_step(ProcessModel& pm) {
  choose_step_length(pm);
  flow_water(pm);
  book_water_budget(pm);
  pond_and_run_off(pm);
  close_water_balance(pm);
  advance_step_clock(pm);
  carry_over_step(pm);
  end_day_if_complete(pm);
  if (pm.frame.IEND_OF_DAY == 1) {
    pm.frame.IEND_OF_DAY = 0;
    pm.clock.DAY += 1;
    start_day_clock(pm);
  }
}

// Loads application 1 of `amount` mm at `rate` mm/d starting at `start`;
// no further one.
inline void schedule_application(ProcessModel& pm, double start, double amount, double rate) {
  pm.water.NIRRIG = 1;
  pm.water.IRRNO = 1;
  pm.water.IRRFLG[1] = 1;
  pm.water.AIRRBG[1] = start;
  pm.water.IRRIGA[1] = amount;
  pm.water.IRATEA[1] = rate;
  pm.water.AIRRBG[2] = 1e6;  // sentinel
  load_application(pm);
}

// Day-loop state for a run without evaporation demand, starting on day 1
// with the budgets restarted; no application before day 1e6 unless one is
// started.
inline void prepare_day_loop(ProcessModel& pm, int bbc) {
  pm.frame.BBC = bbc;
  pm.frame.R9 = bbc;
  pm.frame.IFLOW = 1;
  pm.clock.DELM = 0.05;
  pm.clock.FMAX = 1e10;
  pm.water.FLXDEN[1] = 1e10;
  pm.frame.N1PRT = 1;
  pm.frame.ND = {0, 2, 3, 4, pm.KK - 1};
  pm.clock.DAY = 1;
  pm.clock.DAYM = pm.clock.MONTH = pm.clock.YEAR = 1;
  schedule_application(pm, 1e6, 0.0, 0.0);
  pm.frame.IINITIALIZE = 1;
  restart_budgets(pm);
  start_day_clock(pm);
}

// Starts an application of `amount` mm at `rate` mm/d now.
inline void start_application(ProcessModel& pm, double amount, double rate) {
  schedule_application(pm, pm.clock.TIME, amount, rate);
}

}  // namespace kovalin::test
