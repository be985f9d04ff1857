// One time step of the process model as a sequence of phases.
#include <algorithm>
#include <cmath>

#include "model/chemistry/chemistry.h"
#include "model/frame/budgets.h"
#include "model/frame/percol.h"
#include "model/frame/phases.h"
#include "model/frame/time_step.h"
#include "model/heat/heat_flow.h"
#include "model/plants/evapotranspiration.h"
#include "model/reports/reports.h"
#include "model/solutes/solute_transport.h"
#include "model/water/water_flow.h"
#include "model/frame/calendar.h"

namespace kovalin {

namespace {

// Equilibrates every compartment node on the current arrays.
void equilibrate_profile(ProcessModel& pm) {
  if (pm.TYPECHEM != 2) return;
  equilibrate_nodes(pm, 2, pm.KK - 1);
}

}  // namespace

void run_step(ProcessModel& pm) {
  choose_step_length(pm);
  move_bottom_boundary(pm);
  take_up_water(pm);
  flow_water(pm);
  conduct_heat(pm);
  const double WINFIL = transport_solutes(pm);
  equilibrate_chemistry(pm);
  book_solute_budget(pm, WINFIL);
  book_water_budget(pm);
  pond_and_run_off(pm);
  close_water_balance(pm);
  advance_step_clock(pm);
  print_main_report(pm);
  carry_over_step(pm);
  end_day_if_complete(pm);
  write_summary_files(pm);
  pm.N1PRT = 1;
}

void load_application(ProcessModel& pm) {
  const int n = pm.IRRNO;
  pm.IRRBEG = pm.AIRRBG[n];
  pm.IRATE = pm.IRATEA[n];
  pm.IRRIG = pm.IRRIGA[n];
  if (pm.IRRFLG[n] == 1)
    pm.RSE = pm.ARSE[n];
  else
    pm.ISE = pm.ARSE[n];
}

void choose_step_length(ProcessModel& pm) {
  pm.TIMDAYOLD = pm.TIMDAY;
  if (pm.IFLOW == 2) {
    pm.TIMDAY = 1;
    pm.DELT = 1;
    pm.R20 = 1;
  } else {
    TSTEP(pm);
  }
  pm.RSUME += pm.DELT;
}

void move_bottom_boundary(ProcessModel& pm) {
  if (pm.BBC != 5) return;
  const int KK = pm.KK;
  const double FRACW = (pm.DAY - 7.0 * pm.WEEK + 7.0 + pm.TIMDAY - 1.0) / 7.0;
  pm.BBPOT = pm.BBINC * FRACW + pm.WBBPOT;
  pm.H[KK] = pm.BBPOT;
  const double fall = pm.G[KK] - pm.BBPOT;
  for (int i = KK - 1; i >= 2; --i) {
    if (pm.G[i] < 0) break;
    pm.G[i] = std::max(static_cast<float>(pm.G[i] - fall), 0.0f);
    if (pm.G[i] < 0) break;
  }
}

void take_up_water(ProcessModel& pm) {
  if (pm.IFLOW == 1) {
    pm.TRANP = 0;
    ETRANS(pm);
    if (pm.IHEAD == 0 && pm.TRANP > 0) WUPTAK(pm);
  } else if (pm.IFLOW == 2) {
    pm.DELT = 0.5;
    WUPTAK(pm);
    pm.DELT = 1;
  }
}

void flow_water(ProcessModel& pm) {
  if (pm.IFLOW == 1) WATFLO(pm);
  if (pm.IFLOW != 3) return;
  // Steady-state flow.
  const int KK = pm.KK;
  if (pm.IHEAD == 0 && pm.TIME >= pm.IRRBEG) {
    pm.HEAD = pm.IRRIG;
    pm.IHEAD = 1;
    pm.IRREND = pm.IRATE > 0 ? pm.IRRIG / pm.IRATE : 99999.0;
  }
  for (int i = 1; i <= KK; ++i) {
    if (pm.IHEAD == 1) {
      pm.FLXDEN[i] = pm.IRATE;
      pm.FMAX = std::max(std::fabs(pm.CONQ * pm.DLZ / pm.DELM), std::fabs(pm.FLXDEN[i]));
    } else {
      pm.FLXDEN[i] = 0;
      pm.FMAX = std::fabs(pm.CONQ * pm.DLZ / pm.DELM);
    }
    pm.FLUX[i] = pm.FLXDEN[i] * pm.DELT;
  }
}

void conduct_heat(ProcessModel& pm) {
  if (pm.IFGTEM != 1 || std::trunc(pm.TIMDAYOLD * 10) == std::trunc(pm.TIMDAY * 10)) return;
  HEAT(pm, pm.IFLOW == 2 ? 1.0 : 0.1);
  for (int i = 1; i <= pm.KK; ++i) {
    pm.TEMPGEM[i] += pm.TEM[i];
    pm.ROTHC.TEMPERATURES[pm.OLDMONTH][i] += pm.TEM[i];
  }
  pm.TEMPCOUNT += 1;
  pm.TEMPCOUNTMONTH += 1;
}

double transport_solutes(ProcessModel& pm) {
  SINKC(pm);
  // Concentration of the infiltrating water.
  double WINFIL = 0;
  for (int s = 1; s <= NCHEM1; ++s) pm.SS[s][1] = 0;
  if (pm.IHEAD != 0) {
    WINFIL = pm.IFLOW == 2 ? pm.HEAD : pm.FLUX[1];
    if (WINFIL > 1e-6) {
      const int flag = pm.IRRFLG[pm.IRRNO];
      for (int s = 1; s <= NCHEM1; ++s)
        pm.SS[s][1] = flag == 1 ? pm.RSE[s] : pm.ISE[s] + pm.SFER[s] / WINFIL;
    }
  }
  if (pm.IFLOW != 2) SOLC(pm);
  if (pm.CELLW > 1e-4 && (pm.BBC == 1 || pm.BBC == 5)) CELLC(pm);
  return WINFIL;
}

void equilibrate_chemistry(ProcessModel& pm) {
  pm.FLAGC += 1;
  if (pm.FLAGC == pm.ITERCH || pm.TIME == 0) {
    equilibrate_profile(pm);
    CALCPHLAB(pm, pm.PH);
    pm.FLAGC = 0;
    pm.NN1 = 0;
  }
  if (pm.IFLOW == 2) {
    CALFC(pm, pm.EFLUX);
    pm.FLAGC = pm.ITERCH - 1;
  }
}

void pond_and_run_off(ProcessModel& pm) {
  if (pm.IHEAD != 1) return;
  const int KK = pm.KK;
  // Water leaving a saturated profile through the surface during an
  // application is already booked as evaporation: it is no negative
  // infiltration and does not join the ponded water.
  const double infil = pm.IFLOW == 2 ? pm.HEAD : std::max(pm.FLUX[1], 0.0);
  if (pm.IRRFLG[pm.IRRNO] == 1)
    pm.CRAIN += infil;
  else
    pm.CIRRIG += infil;
  // What was booked as infiltrated leaves the pond. With the capacity
  // option the whole day's application is taken in at once (FLUX[1] there
  // is the net surface flux after evaporation, so subtracting it would
  // leave the day's evaporation behind as ponded water).
  if (pm.IFLOW == 2)
    pm.HEAD = 0;
  else
    pm.HEAD = static_cast<float>(std::max(pm.HEAD - infil, 0.0));
  const bool next_starts = pm.TIME + pm.DELT >= pm.AIRRBG[pm.IRRNO + 1] - 1e-5;
  const bool duration_passed = pm.TIME + pm.DELT - pm.IRRBEG >= pm.IRREND && pm.HEAD <= 0;
  if (!next_starts && !duration_passed) return;

  double RINDEX;
  if (pm.IRRIG <= 0) {
    RINDEX = 0.25;
  } else {
    RINDEX = ((pm.HEAD + pm.RNOFF) / pm.IRRIG) *
             (static_cast<float>(std::min(pm.HEAD + pm.RNOFF, 5.0)) / 5.0) *
             std::sqrt(static_cast<float>(std::min(pm.ROSLOPE, 20.0)) / 20.0) *
             (static_cast<float>(std::min(pm.IRATE, 100.0)) / 100.0) * 0.1;
  }
  for (int s = 1; s <= NCHEM; ++s) {
    pm.RUNOFF_LOAD[s] = std::min(RINDEX, 0.25) * pm.SFER[s];
    pm.WRUNOFF_LOAD[s] += pm.RUNOFF_LOAD[s];
    pm.CRUNOFF_LOAD[s] += pm.RUNOFF_LOAD[s];
    pm.SFER[s] = std::max(pm.SFER[s] - pm.RUNOFF_LOAD[s], 0.0);
  }
  if (pm.RNOFF + pm.HEAD > 0) {
    pm.IFLGRUNOFF = 1;
    pm.RUNOFF_MM = pm.RNOFF + pm.HEAD;
    pm.EXCESS += pm.HEAD + pm.RNOFF;
    pm.FMAX = 1e10;
    pm.HEAD = 0;
  }
  if (pm.BBC == 1) {
    for (int i = 1; i <= pm.NODEWT && i <= KK; ++i) {
      if (pm.H[i] > 0) pm.H[i] = 0.0f;
      pm.G[i] = pm.H[i];
    }
  }
  pm.RNOFF = 0;
  pm.IHEAD = 0;
  pm.IRRNO += 1;
  if (pm.IRRNO > pm.NIRRIG + 1) pm.IRRNO = pm.NIRRIG + 1;
  load_application(pm);
}

void advance_step_clock(ProcessModel& pm) { pm.TIME = pm.DAY - 1 + pm.TIMDAY; }

void print_main_report(ProcessModel& pm) {
  decide_print(pm);
  if (pm.N1PRT == 0) {
    pm.ITIME_TO_PRINT = 1;
    pm.F11.writeln("");
    const std::string cyc = fmt_i(pm.CYCNO);
    if (pm.IFLOW == 1) {
      pm.F11.writeln(cyc + " SEEPMOD used the Richards equation and CDE option.");
      WWRITELN(pm, cyc + " SEEPMOD using the Richards equation and CDE option.");
    } else if (pm.IFLOW == 2) {
      pm.F11.writeln(cyc + "  SEEPMOD used the capacity model.");
      WWRITELN(pm, cyc + " SEEPMOD using the capacity option.");
    } else {
      pm.F11.writeln(cyc + "B SEEPMOD using steady-state or interrupted steady-state water flow.");
      WWRITELN(pm, cyc + " SEEPMOD using steady-state or interrupted steady-state water flow.");
    }
  }
  if (pm.ITIME_TO_PRINT != 1) return;
  equilibrate_profile(pm);
  CALCPHLAB(pm, pm.PH);
  pm.FLAGC = 0;
  OUTC(pm);
  pm.IINITIALIZE = pm.INITFLG;
  for (int i = 1; i <= pm.KK; ++i) pm.WTRAN[i] = pm.WFW[i] = 0;
  pm.WTRANA = 0;
  pm.ITIME_TO_PRINT = 0;
}

void carry_over_step(ProcessModel& pm) {
  pm.IFLAG = 0;
  for (int i = 1; i <= pm.KK; ++i) {
    pm.Y[i] = pm.W[i];
    pm.G[i] = pm.H[i];
  }
}

void end_day_if_complete(ProcessModel& pm) {
  if (std::fabs(pm.TIMDAY - 1.0) >= 0.0001) return;
  pm.IEND_OF_DAY = 1;
  CADATE(pm);
  frozen_depth_search(pm);
  if (pm.PRNTOP == 2 && pm.PRINT == 999 && (pm.MONTH > pm.IM || pm.YEAR != pm.IY))
    pm.ITIME_TO_PRINT = 1;
}

void write_summary_files(ProcessModel& pm) {
  accumulate_summary_and_breakthrough(pm);
  if (pm.IFILE < 2 || pm.IFGSUM != 1) return;
  bool due;
  if (std::fabs(pm.NSUM - 999.0) >= 0.01)
    due = pm.RSUME - pm.NSUM > -0.0001 || pm.N1PRT == 0;
  else
    due = pm.IEND_OF_DAY == 1 && (pm.MONTH > pm.IM || pm.YEAR != pm.IY);
  if (due) write_summary_line(pm);
}

}  // namespace kovalin
