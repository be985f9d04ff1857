// One day of the process model as a sequence of phases.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/errors.h"
#include "core/numerics.h"
#include "model/carbon/carbon_turnover.h"
#include "model/carbon/co2_diffusion.h"
#include "model/frame/budgets.h"
#include "model/frame/percol.h"
#include "model/frame/phase_times.h"
#include "model/frame/phases.h"
#include "model/minerals/weathering.h"
#include "model/plants/evapotranspiration.h"
#include "model/plants/plant_growth.h"
#include "model/water/hydraulics.h"
#include "model/water/irrigation.h"
#include "model/water/water_flow.h"

namespace kovalin {

void run_day(ProcessModel& pm) {
  PhaseTimer t(pm.link.times);
  restart_budgets(pm);
  start_day_clock(pm);
  log_day(pm);
  grow_plants(pm);
  t.lap(PhaseTimes::kPlants);
  turn_over_carbon_and_minerals(pm);
  t.lap(PhaseTimes::kCarbon);
  potential_rates(pm);
  apply_broadcast(pm);
  prepare_capacity_day(pm);
  t.lap(PhaseTimes::kPlants);
  pm.frame.IEND_OF_DAY = 0;
  while (pm.frame.IEND_OF_DAY != 1) run_step(pm);
  PhaseTimer e(pm.link.times);
  end_day(pm);
  e.lap(PhaseTimes::kBudgets);
}

int water_table_week(const ProcessModel& pm) {
  return std::clamp((pm.clock.DAY - 1) / 7 + 1, 1, MAXNOWEEKS);
}

void start_day_clock(ProcessModel& pm) {
  pm.clock.TIMDAY = 0;
  pm.frame.R20 = 0;
  pm.clock.TIME = pm.clock.DAY - 1;
  pm.clock.WEEK = static_cast<int>(round_even((pm.clock.DAY - 1) / 7.0)) + 1;
  pm.clock.WEEK = std::clamp(pm.clock.WEEK, 1, MAXNOWEEKS);
  // A varying water table moves from where it stands at the start of a
  // week (days 1-7, 8-14, ...) to the week's depth at its end.
  const int table_week = water_table_week(pm);
  if (table_week > pm.clock.WEEKO && pm.frame.BBC == 5) {
    pm.clock.FMAX = 1e10;
    pm.water.WBBPOT = pm.water.BBPOT;
    pm.clock.WEEKO = table_week;
    pm.water.BBINC = pm.frame.PDEPTH - pm.plant.WTDEP[table_week] + 0.5 * pm.frame.DLZ - pm.water.WBBPOT;
  }
}

void log_day(ProcessModel& pm) {
  if (std::fabs(pm.frame.NSUM - 999.0) < 0.01) return;
  char line[160];
  std::snprintf(line, sizeof line, " DAY%d  Infiltration:%lld mm   ET:%lld mm  Drainage:%lld mm", pm.clock.DAY,
                round_even(pm.water.CRAIN + pm.water.CIRRIG), round_even(pm.water.CEVAPA + pm.water.CTRANA), round_even(pm.water.CLW));
  WWRITELN(pm, line);
}

void grow_plants(ProcessModel& pm) {
  pm.plant.KILPLT = pm.plant.KLPLT;
  if (pm.clock.DAY < pm.plant.PDAY[1]) {
    if (pm.plant.ICUT[1] == 2) pm.plant.KILPLT = 0;
  } else if (pm.plant.KLPLT == 1) {
    const int n = std::min(pm.plant.CROPNO + 1, pm.plant.NCROP);
    if (pm.plant.PDAY[n] == pm.clock.DAY && pm.plant.CROPNO < pm.plant.NCROP) pm.plant.CROPNO = n;
    if (pm.plant.CROPNO > 0 && pm.plant.DAYHAR[pm.plant.CROPNO] < pm.clock.DAY && pm.plant.ICUT[pm.plant.CROPNO] == 2) {
      pm.plant.KILPLT = 0;
      pm.plant.CRPCOV[pm.plant.CROPNO] = 0;
      pm.plant.RDZ = 0;
    }
  }
  if (pm.plant.JK < MAXNOWEEKS && pm.plant.ETIME_[pm.plant.JK] < pm.clock.DAY) pm.plant.JK += 1;
  if (pm.plant.KILPLT == 1) GROWTH(pm, std::max(pm.plant.CROPNO, 1));
  if (pm.water.CH_IRR_FLAG == 1) AUTOIRRG(pm, NCHEM);
}

void turn_over_carbon_and_minerals(ProcessModel& pm) {
  ROTHC_DAILY(pm, pm.clock.MONTH);
  CO2_DIFFUSION(pm);
  for (int i = 1; i <= pm.KK; ++i) pm.chem.PCO2[i] = pm.carbon.ROTHC.PCO2[i];
  WE_DAILY(pm);
  for (int i = 2; i <= pm.KK - 1; ++i)
    for (int s = 1; s <= NCHEM; ++s) pm.sol.DUSE[s][i] = 0;
}

void potential_rates(ProcessModel& pm) {
  if (pm.frame.IFOURTH_LAYER == 1)
    pm.frame.ND[4] = std::min(static_cast<int>(round_even(pm.plant.RDZ / pm.frame.DLZ + 1)), pm.KK - 1);
  pm.plant.DLYEP = 0;
  pm.plant.DLYTP = 0;
  if (pm.frame.IFLOW != 3) {
    const int crop = std::max(pm.plant.CROPNO, 1);
    double DLYPAN = 0;
    POTET(pm, pm.plant.PAN[pm.clock.WEEK], DLYPAN, pm.plant.DLYEP, pm.plant.DLYTP, pm.plant.CRPCOV[crop], pm.plant.ERMAX, pm.plant.PANFAC[crop]);
  }
}

void apply_broadcast(ProcessModel& pm) {
  if (pm.sol.FERNO > pm.sol.IFR || pm.sol.DFER[pm.sol.FERNO] != pm.clock.DAY) return;
  const int f = pm.sol.FERNO;
  if (pm.sol.INCOR[f] <= 0) {
    // Left on the surface (mmol/m2), to be carried in by the next water.
    for (int s = 1; s <= NCHEM; ++s) pm.sol.SFER[s] += pm.sol.FER[f][s] * 1000.0;
  } else {
    const int last = std::min(pm.sol.INCOR[f] + 1, pm.KK - 1);
    for (int s = 1; s <= NCHEM; ++s) {
      const double add = pm.sol.FER[f][s] * 1000.0 / (pm.sol.INCOR[f] * pm.chem.VOLUME * pm.water.W[2]);
      for (int i = 2; i <= last; ++i) {
        pm.sol.SE[s][i] += add;
        pm.sol.SS[s][i] = pm.sol.SE[s][i];
      }
    }
  }
  pm.clock.FLAGC = pm.clock.ITERCH - 1;
}

void prepare_capacity_day(ProcessModel& pm) {
  if (pm.frame.IFLOW != 2) return;
  const int KK = pm.KK;
  pm.water.RNOFF = 0;
  if (pm.clock.TIME + 1 >= pm.water.IRRBEG) {
    if (pm.frame.ROSLOPE > 0.01) {
      double S = 0, S1 = 0;
      RUNOFF((pm.water.TS[2] + pm.water.TS[3]) / 2, (pm.water.WP[2] + pm.water.WP[3]) / 2, (pm.water.FC[2] + pm.water.FC[3]) / 2,
             (pm.water.W[2] + pm.water.W[3]) / 2, pm.frame.ROSLOPE, pm.frame.ROCN2, pm.water.IRRIG, pm.water.RNOFF, S, S1, pm.heat.TEM[3]);
    }
    pm.water.HEAD = pm.water.IRRIG - pm.water.RNOFF;
    pm.water.IHEAD = 1;
  }
  for (int i = 1; i <= KK; ++i) pm.water.B[i] = HC(pm, i, pm.water.H[i]);
  for (int i = 2; i <= KK - 1; ++i) pm.water.B[i - 1] = (pm.water.B[i] + pm.water.B[i - 1]) / 2;
  pm.plant.WFDD = 0.5 * pm.water.B[1] * (pm.water.H[2] + 300000.0) / pm.frame.DLZ;
  double er_sum = 0, tranp_sum = 0;
  for (double t : {0.4, 0.5, 0.6, 0.7, 0.8}) {
    pm.clock.TIMDAY = t;
    pm.clock.DELT = 0.1;
    if (pm.water.IHEAD == 0 || pm.water.HEAD <= 0) {
      pm.plant.TRANP = 0;
      ETRANS(pm);
      er_sum += pm.plant.ER * 0.1;
      tranp_sum += pm.plant.TRANP;
    }
  }
  pm.plant.TRANP = tranp_sum;
  pm.plant.ER = 2 * er_sum;
  pm.clock.TIMDAY = 0;
}

void check_state_finite(const ProcessModel& pm) {
  auto fail = [&](const std::string& what, int i) {
    throw NumericError(FaultKind::FloatDivZero, "non-finite " + what + " in compartment " +
                                                    std::to_string(i - 1) + " at the end of day " +
                                                    std::to_string(pm.clock.DAY));
  };
  struct Quantity {
    const char* name;
    const RLL* values;
  };
  const Quantity quantities[] = {{"water content W", &pm.water.W},   {"matric potential H", &pm.water.H},
                                 {"temperature TEM", &pm.heat.TEM}, {"calcite CALCITE", &pm.chem.CALCITE},
                                 {"gypsum GYP", &pm.chem.GYP},      {"pH PH", &pm.chem.PH}};
  for (int i = 2; i <= pm.KK - 1; ++i) {
    for (const auto& q : quantities)
      if (!std::isfinite((*q.values)[i])) fail(q.name, i);
    for (int s = 1; s <= NCHEM; ++s) {
      if (!std::isfinite(pm.sol.SE[s][i])) fail("solution SE of species " + std::to_string(s), i);
      if (!std::isfinite(pm.sol.XSE[s][i])) fail("exchangeable XSE of species " + std::to_string(s), i);
    }
  }
}

void end_day(ProcessModel& pm) {
  check_state_finite(pm);
  pm.clock.IM = pm.clock.MONTH;
  pm.clock.IY = pm.clock.YEAR;
  if (pm.link.host) {
    pm.link.host->year_progress(pm.clock.DAY);
    if (pm.clock.DAY % 30 == 0) pm.link.host->GENERALREFRESH();
  }
  if (pm.link.WRITEDAILY && pm.link.DAILY) pm.link.DAILY->end_of_day(pm);
}

}  // namespace kovalin
