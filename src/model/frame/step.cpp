// One time step of the process model as a sequence of phases.
#include <algorithm>
#include <cmath>

#include "model/chemistry/chemistry.h"
#include "model/clay/clay_migration.h"
#include "model/frame/budgets.h"
#include "model/frame/percol.h"
#include "model/frame/phase_times.h"
#include "model/frame/phases.h"
#include "model/frame/time_step.h"
#include "model/heat/heat_flow.h"
#include "model/minerals/physical_weathering.h"
#include "model/plants/evapotranspiration.h"
#include "model/reports/reports.h"
#include "model/solutes/solute_transport.h"
#include "model/water/water_flow.h"
#include "model/frame/calendar.h"

namespace kovalin {

namespace {

// Equilibrates every compartment node on the current arrays.
void equilibrate_profile(ProcessModel& pm) {
  if (pm.frame.TYPECHEM != 2) return;
  equilibrate_nodes(pm, 2, pm.KK - 1);
}

// Everything an equilibration of the profile writes. The main report shows
// the profile in equilibrium, but the simulated soil must not depend on how
// often it is printed: the report's equilibration works on the state and the
// state is put back afterwards.
struct ChemistryState {
  SPECIES_PROFILE SE, XSE;
  std::array<RLL, 15> SC;
  RLL EC, SAR, ESP, OSPOT, GIBBSITEPOOL, ISS, CALCITE, GYP, PH, CEC;
  RLL DELGIBB, DELGYP, DECALCITE, DELCO2, PHLAB;
  std::array<double, MAXK + 1> KVALUE;  // constants as adapted to the last temperature
  int TCURRENT;
  double KSP;
};

constexpr RLL ChemState::* kSelectivity[15] = {
    &ChemState::SC1,  &ChemState::SC2,  &ChemState::SC3,  &ChemState::SC4,  &ChemState::SC5,
    &ChemState::SC6,  &ChemState::SC7,  &ChemState::SC8,  &ChemState::SC9,  &ChemState::SC10,
    &ChemState::SC11, &ChemState::SC12, &ChemState::SC13, &ChemState::SC14, &ChemState::SC15};

void save_chemistry(const ProcessModel& pm, ChemistryState& c) {
  c.SE = pm.sol.SE;
  c.XSE = pm.sol.XSE;
  for (int n = 0; n < 15; ++n) c.SC[n] = pm.chem.*kSelectivity[n];
  c.EC = pm.chem.EC, c.SAR = pm.chem.SAR, c.ESP = pm.chem.ESP, c.OSPOT = pm.chem.OSPOT;
  c.GIBBSITEPOOL = pm.weathering.WE.GIBBSITEPOOL, c.ISS = pm.chem.ISS;
  c.CALCITE = pm.chem.CALCITE, c.GYP = pm.chem.GYP, c.PH = pm.chem.PH, c.CEC = pm.chem.CEC;
  c.DELGIBB = pm.chem.DELGIBB, c.DELGYP = pm.chem.DELGYP, c.DECALCITE = pm.chem.DECALCITE, c.DELCO2 = pm.chem.DELCO2;
  c.PHLAB = pm.chem.PHLAB;
  c.KVALUE = pm.eqc.KVALUE;
  c.TCURRENT = pm.eqc.TCURRENT;
  c.KSP = pm.chem.KSP;
}

void restore_chemistry(ProcessModel& pm, const ChemistryState& c) {
  pm.sol.SE = c.SE;
  pm.sol.XSE = c.XSE;
  for (int n = 0; n < 15; ++n) pm.chem.*kSelectivity[n] = c.SC[n];
  pm.chem.EC = c.EC, pm.chem.SAR = c.SAR, pm.chem.ESP = c.ESP, pm.chem.OSPOT = c.OSPOT;
  pm.weathering.WE.GIBBSITEPOOL = c.GIBBSITEPOOL, pm.chem.ISS = c.ISS;
  pm.chem.CALCITE = c.CALCITE, pm.chem.GYP = c.GYP, pm.chem.PH = c.PH, pm.chem.CEC = c.CEC;
  pm.chem.DELGIBB = c.DELGIBB, pm.chem.DELGYP = c.DELGYP, pm.chem.DECALCITE = c.DECALCITE, pm.chem.DELCO2 = c.DELCO2;
  pm.chem.PHLAB = c.PHLAB;
  pm.eqc.KVALUE = c.KVALUE;
  pm.eqc.TCURRENT = c.TCURRENT;
  pm.chem.KSP = c.KSP;
}

}  // namespace

void run_step(ProcessModel& pm) {
  PhaseTimer t(pm.link.times);
  choose_step_length(pm);
  move_bottom_boundary(pm);
  take_up_water(pm);
  t.lap(PhaseTimes::kUptake);
  flow_water(pm);
  t.lap(PhaseTimes::kWaterFlow);
  conduct_heat(pm);
  t.lap(PhaseTimes::kHeat);
  const double WINFIL = transport_solutes(pm);
  t.lap(PhaseTimes::kSolutes);
  equilibrate_chemistry(pm);
  t.lap(PhaseTimes::kChemistry);
  book_solute_budget(pm, WINFIL);
  book_water_budget(pm);
  pond_and_run_off(pm);
  close_water_balance(pm);
  advance_step_clock(pm);
  print_main_report(pm);
  carry_over_step(pm);
  end_day_if_complete(pm);
  write_summary_files(pm);
  pm.frame.N1PRT = 1;
  t.lap(PhaseTimes::kBudgets);
}

void load_application(ProcessModel& pm) {
  const int n = pm.water.IRRNO;
  pm.water.IRRBEG = pm.water.AIRRBG[n];
  // Rate 0 means all at once: the water ponds on the surface and enters as
  // fast as the soil takes it.
  pm.water.IRATE = pm.water.IRATEA[n] > 0 ? pm.water.IRATEA[n] : PONDED_RATE;
  pm.water.IRRIG = pm.water.IRRIGA[n];
  if (pm.water.IRRFLG[n] == 1)
    pm.water.RSE = pm.water.ARSE[n];
  else
    pm.water.ISE = pm.water.ARSE[n];
}

void choose_step_length(ProcessModel& pm) {
  pm.clock.TIMDAYOLD = pm.clock.TIMDAY;
  if (pm.frame.IFLOW == 2) {
    pm.clock.TIMDAY = 1;
    pm.clock.DELT = 1;
    pm.frame.R20 = 1;
  } else {
    TSTEP(pm);
  }
  pm.frame.RSUME += pm.clock.DELT;
}

void move_bottom_boundary(ProcessModel& pm) {
  if (pm.frame.BBC != 5) return;
  const int KK = pm.KK;
  // Fraction 0..1 of the water table's week that has passed.
  const double FRACW = (pm.clock.DAY - 7.0 * water_table_week(pm) + 7.0 + pm.clock.TIMDAY - 1.0) / 7.0;
  pm.water.BBPOT = pm.water.BBINC * FRACW + pm.water.WBBPOT;
  pm.water.H[KK] = pm.water.BBPOT;
  const double fall = pm.water.G[KK] - pm.water.BBPOT;
  for (int i = KK - 1; i >= 2; --i) {
    if (pm.water.G[i] < 0) break;
    pm.water.G[i] = std::max(static_cast<float>(pm.water.G[i] - fall), 0.0f);
    if (pm.water.G[i] < 0) break;
  }
}

void take_up_water(ProcessModel& pm) {
  if (pm.frame.IFLOW == 1) {
    pm.plant.TRANP = 0;
    ETRANS(pm);
    if (pm.water.IHEAD == 0 && pm.plant.TRANP > 0) WUPTAK(pm);
  } else if (pm.frame.IFLOW == 2) {
    pm.clock.DELT = 0.5;
    WUPTAK(pm);
    pm.clock.DELT = 1;
  }
}

void flow_water(ProcessModel& pm) {
  if (pm.frame.IFLOW == 1) WATFLO(pm);
  if (pm.frame.IFLOW != 3) return;
  // Steady-state flow. The step length has already marked a starting
  // application (IHEAD 2); it starts here unless one is in progress.
  const int KK = pm.KK;
  if (pm.water.IHEAD != 1 && pm.clock.TIME >= pm.water.IRRBEG) {
    pm.water.HEAD = pm.water.IRRIG;
    pm.water.IHEAD = 1;
    pm.water.IRREND = pm.water.IRATE > 0 ? pm.water.IRRIG / pm.water.IRATE : 99999.0;
  }
  for (int i = 1; i <= KK; ++i) {
    if (pm.water.IHEAD == 1) {
      pm.water.FLXDEN[i] = pm.water.IRATE;
      pm.clock.FMAX = std::max(std::fabs(pm.clock.CONQ * pm.frame.DLZ / pm.clock.DELM), std::fabs(pm.water.FLXDEN[i]));
    } else {
      pm.water.FLXDEN[i] = 0;
      pm.clock.FMAX = std::fabs(pm.clock.CONQ * pm.frame.DLZ / pm.clock.DELM);
    }
    pm.water.FLUX[i] = pm.water.FLXDEN[i] * pm.clock.DELT;
  }
}

void conduct_heat(ProcessModel& pm) {
  if (pm.frame.IFGTEM != 1 || std::trunc(pm.clock.TIMDAYOLD * 10) == std::trunc(pm.clock.TIMDAY * 10)) return;
  const double DELTHEAT = pm.frame.IFLOW == 2 ? 1.0 : 0.1;
  HEAT(pm, DELTHEAT);
  if (pm.link.PHYSWEATHALLOWED) PHYSICAL_WEATHERING(pm, DELTHEAT);
  for (int i = 1; i <= pm.KK; ++i) {
    pm.heat.TEMPGEM[i] += pm.heat.TEM[i];
    pm.carbon.ROTHC.TEMPERATURES[pm.clock.OLDMONTH][i] += pm.heat.TEM[i];
  }
  pm.heat.TEMPCOUNT += 1;
  pm.heat.TEMPCOUNTMONTH += 1;
}

double transport_solutes(ProcessModel& pm) {
  // Transport starts from the present solution: what changed it since the
  // last step's booking (the day's weathering release, an application, the
  // chemistry) is carried, not overwritten.
  for (int s = 1; s <= NCHEM; ++s)
    for (int i = 2; i <= pm.KK - 1; ++i) pm.sol.SS[s][i] = pm.sol.SE[s][i];
  SINKC(pm);
  CLAY_MIGRATION1_PRECDE(pm);
  // Concentration of the infiltrating water.
  double WINFIL = 0;
  for (int s = 1; s <= NCHEM1; ++s) pm.sol.SS[s][1] = 0;
  bool surface_washed_in = false;
  if (pm.water.IHEAD != 0) {
    WINFIL = pm.frame.IFLOW == 2 ? pm.water.HEAD : pm.water.FLUX[1];
    if (WINFIL > 1e-6) {
      // Rain carries its own solutes, irrigation those of its water; both
      // wash in what was left on the surface.
      const int flag = pm.water.IRRFLG[pm.water.IRRNO];
      for (int s = 1; s <= NCHEM; ++s)
        pm.sol.SS[s][1] = (flag == 1 ? pm.water.RSE[s] : pm.water.ISE[s]) + pm.sol.SFER[s] / WINFIL;
      // Clay detached by splash enters with the water, rain or irrigation.
      for (int s = SP_DISPCLAY; s <= NCHEM1; ++s)
        pm.sol.SS[s][1] = surface_clay_inflow(pm, s, WINFIL);
      surface_washed_in = true;
    }
  }
  if (pm.frame.IFLOW != 2) SOLC(pm);
  CLAY_MIGRATION2_POSTCDE(pm);
  if (surface_washed_in) pm.sol.SFER.fill(0.0);
  if (pm.frame.CELLW > 1e-4 && (pm.frame.BBC == 1 || pm.frame.BBC == 5)) CELLC(pm);
  return WINFIL;
}

void equilibrate_chemistry(ProcessModel& pm) {
  pm.clock.FLAGC += 1;
  if (pm.clock.FLAGC == pm.clock.ITERCH || pm.clock.TIME == 0) {
    equilibrate_profile(pm);
    CALCPHLAB(pm, pm.chem.PH);
    pm.clock.FLAGC = 0;
    pm.chem.NN1 = 0;
  }
  if (pm.frame.IFLOW == 2) {
    CALFC(pm, pm.plant.EFLUX);
    pm.clock.FLAGC = pm.clock.ITERCH - 1;
  }
}

void pond_and_run_off(ProcessModel& pm) {
  if (pm.water.IHEAD != 1) return;
  const int KK = pm.KK;
  // Water leaving a saturated profile through the surface during an
  // application is already booked as evaporation: it is no negative
  // infiltration and does not join the ponded water.
  const double infil = pm.frame.IFLOW == 2 ? pm.water.HEAD : std::max(pm.water.FLUX[1], 0.0);
  if (pm.water.IRRFLG[pm.water.IRRNO] == 1)
    pm.water.CRAIN += infil;
  else
    pm.water.CIRRIG += infil;
  // What was booked as infiltrated leaves the pond. With the capacity
  // option the whole day's application is taken in at once (FLUX[1] there
  // is the net surface flux after evaporation, so subtracting it would
  // leave the day's evaporation behind as ponded water).
  if (pm.frame.IFLOW == 2)
    pm.water.HEAD = 0;
  else
    pm.water.HEAD = static_cast<float>(std::max(pm.water.HEAD - infil, 0.0));
  // An application ends when the next one starts, or when its water has
  // entered (or run off) and, at a finite rate, its duration has passed. A
  // ponded application ends as soon as its water has entered: otherwise the
  // surface would stay at potential 0 and take in water that never fell.
  const bool ponded = std::fabs(pm.water.IRATE - PONDED_RATE) < 0.001;
  const bool next_starts = pm.clock.TIME + pm.clock.DELT >= pm.water.AIRRBG[pm.water.IRRNO + 1] - 1e-5;
  const bool duration_passed = (ponded || pm.clock.TIME + pm.clock.DELT - pm.water.IRRBEG >= pm.water.IRREND) && pm.water.HEAD <= 0;
  if (!next_starts && !duration_passed) return;

  double RINDEX;
  if (pm.water.IRRIG <= 0) {
    RINDEX = 0.25;
  } else {
    RINDEX = ((pm.water.HEAD + pm.water.RNOFF) / pm.water.IRRIG) *
             (static_cast<float>(std::min(pm.water.HEAD + pm.water.RNOFF, 5.0)) / 5.0) *
             std::sqrt(static_cast<float>(std::min(pm.frame.ROSLOPE, 20.0)) / 20.0) *
             (static_cast<float>(std::min(pm.water.IRATE, 100.0)) / 100.0) * 0.1;
  }
  for (int s = 1; s <= NCHEM; ++s) {
    pm.sol.RUNOFF_LOAD[s] = std::min(RINDEX, 0.25) * pm.sol.SFER[s];
    pm.sol.WRUNOFF_LOAD[s] += pm.sol.RUNOFF_LOAD[s];
    pm.sol.CRUNOFF_LOAD[s] += pm.sol.RUNOFF_LOAD[s];
    pm.sol.SFER[s] = std::max(pm.sol.SFER[s] - pm.sol.RUNOFF_LOAD[s], 0.0);
  }
  if (pm.water.RNOFF + pm.water.HEAD > 0) {
    pm.water.EXCESS += pm.water.HEAD + pm.water.RNOFF;
    pm.clock.FMAX = 1e10;
    pm.water.HEAD = 0;
  }
  if (pm.frame.BBC == 1) {
    for (int i = 1; i <= pm.water.NODEWT && i <= KK; ++i) {
      if (pm.water.H[i] > 0) pm.water.H[i] = 0.0f;
      pm.water.G[i] = pm.water.H[i];
    }
  }
  pm.water.RNOFF = 0;
  pm.water.IHEAD = 0;
  pm.water.IRRNO += 1;
  if (pm.water.IRRNO > pm.water.NIRRIG + 1) pm.water.IRRNO = pm.water.NIRRIG + 1;
  load_application(pm);
}

void advance_step_clock(ProcessModel& pm) { pm.clock.TIME = pm.clock.DAY - 1 + pm.clock.TIMDAY; }

void print_main_report(ProcessModel& pm) {
  decide_print(pm);
  if (pm.frame.N1PRT == 0) {
    pm.frame.ITIME_TO_PRINT = 1;
    pm.io.F11.writeln("");
    const std::string cyc = fmt_i(pm.clock.CYCNO);
    if (pm.frame.IFLOW == 1) {
      pm.io.F11.writeln(cyc + " SEEPMOD used the Richards equation and CDE option.");
      WWRITELN(pm, cyc + " SEEPMOD using the Richards equation and CDE option.");
    } else if (pm.frame.IFLOW == 2) {
      pm.io.F11.writeln(cyc + "  SEEPMOD used the capacity model.");
      WWRITELN(pm, cyc + " SEEPMOD using the capacity option.");
    } else {
      pm.io.F11.writeln(cyc + "B SEEPMOD using steady-state or interrupted steady-state water flow.");
      WWRITELN(pm, cyc + " SEEPMOD using steady-state or interrupted steady-state water flow.");
    }
  }
  print_if_due(pm);
}

void print_if_due(ProcessModel& pm) {
  if (pm.frame.ITIME_TO_PRINT != 1) return;
  ChemistryState kept;
  save_chemistry(pm, kept);
  equilibrate_profile(pm);
  CALCPHLAB(pm, pm.chem.PH);
  OUTC(pm);
  restore_chemistry(pm, kept);
  pm.frame.ITIME_TO_PRINT = 0;
  // The sums since the last print restart, except after the period's last
  // print: the hand-back passes them on.
  if (pm.frame.IEND_OF_DAY == 1 && pm.clock.DAY >= pm.clock.CUMT) return;
  pm.frame.IINITIALIZE = pm.frame.INITFLG;
  for (int i = 1; i <= pm.KK; ++i) pm.water.WTRAN[i] = pm.water.WFW[i] = 0;
  pm.water.WTRANA = 0;
}

void carry_over_step(ProcessModel& pm) {
  for (int i = 1; i <= pm.KK; ++i) {
    pm.water.Y[i] = pm.water.W[i];
    pm.water.G[i] = pm.water.H[i];
  }
}

void end_day_if_complete(ProcessModel& pm) {
  if (std::fabs(pm.clock.TIMDAY - 1.0) >= 0.0001) return;
  pm.frame.IEND_OF_DAY = 1;
  CADATE(pm);
  frozen_depth_search(pm);
  if (pm.frame.PRNTOP == 2 && pm.frame.PRINT == 999 && (pm.clock.MONTH > pm.clock.IM || pm.clock.YEAR != pm.clock.IY))
    pm.frame.ITIME_TO_PRINT = 1;
  // A print due at the end of the period is made now: there is no next step.
  if (pm.clock.DAY >= pm.clock.CUMT) print_if_due(pm);
}

void write_summary_files(ProcessModel& pm) {
  accumulate_summary_and_breakthrough(pm);
  if (pm.frame.IFILE < 2 || pm.frame.IFGSUM != 1) return;
  bool due;
  if (std::fabs(pm.frame.NSUM - 999.0) >= 0.01)
    due = pm.frame.RSUME - pm.frame.NSUM > -0.0001 || pm.frame.N1PRT == 0;
  else
    due = pm.frame.IEND_OF_DAY == 1 && (pm.clock.MONTH > pm.clock.IM || pm.clock.YEAR != pm.clock.IY);
  if (due) write_summary_line(pm);
}

}  // namespace kovalin
