// One day of the process model as a sequence of phases.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/carbon/carbon_turnover.h"
#include "model/carbon/co2_diffusion.h"
#include "model/frame/budgets.h"
#include "model/frame/percol.h"
#include "model/frame/phases.h"
#include "model/minerals/weathering.h"
#include "model/plants/evapotranspiration.h"
#include "model/plants/plant_growth.h"
#include "model/water/hydraulics.h"
#include "model/water/irrigation.h"
#include "model/water/water_flow.h"

namespace kovalin {

void run_day(ProcessModel& pm) {
  restart_budgets(pm);
  start_day_clock(pm);
  log_day(pm);
  grow_plants(pm);
  turn_over_carbon_and_minerals(pm);
  potential_rates(pm);
  apply_broadcast(pm);
  prepare_capacity_day(pm);
  pm.IEND_OF_DAY = 0;
  while (pm.IEND_OF_DAY != 1) run_step(pm);
  end_day(pm);
}

void start_day_clock(ProcessModel& pm) {
  pm.TIMDAY = 0;
  pm.R20 = 0;
  pm.TIME = pm.DAY - 1;
  pm.WEEK = static_cast<int>(round_even((pm.DAY - 1) / 7.0)) + 1;
  pm.WEEK = std::clamp(pm.WEEK, 1, MAXNOWEEKS);
  if (pm.WEEK > pm.WEEKO && pm.BBC == 5) {
    pm.FMAX = 1e10;
    pm.WBBPOT = pm.BBPOT;
    pm.WEEKO = pm.WEEK;
    pm.BBINC = pm.PDEPTH - pm.WTDEP[pm.WEEK] + 0.5 * pm.DLZ - pm.WBBPOT;
  }
}

void log_day(ProcessModel& pm) {
  if (std::fabs(pm.NSUM - 999.0) < 0.01) return;
  char line[160];
  std::snprintf(line, sizeof line, " DAY%d  Infiltration:%lld mm   ET:%lld mm  Drainage:%lld mm", pm.DAY,
                round_even(pm.CRAIN + pm.CIRRIG), round_even(pm.CEVAPA + pm.CTRANA), round_even(pm.CLW));
  WWRITELN(pm, line);
}

void grow_plants(ProcessModel& pm) {
  pm.KILPLT = pm.KLPLT;
  if (pm.DAY < pm.PDAY[1]) {
    if (pm.ICUT[1] == 2) pm.KILPLT = 0;
  } else if (pm.KLPLT == 1) {
    const int n = std::min(pm.CROPNO + 1, pm.NCROP);
    if (pm.PDAY[n] == pm.DAY && pm.CROPNO < pm.NCROP) pm.CROPNO = n;
    if (pm.CROPNO > 0 && pm.DAYHAR[pm.CROPNO] < pm.DAY && pm.ICUT[pm.CROPNO] == 2) {
      pm.KILPLT = 0;
      pm.CRPCOV[pm.CROPNO] = 0;
      pm.RDZ = 0;
    }
  }
  if (pm.JK < MAXNOWEEKS && pm.ETIME_[pm.JK] < pm.DAY) pm.JK += 1;
  if (pm.KILPLT == 1) GROWTH(pm, std::max(pm.CROPNO, 1));
  if (pm.CH_IRR_FLAG == 1) AUTOIRRG(pm, NCHEM);
}

void turn_over_carbon_and_minerals(ProcessModel& pm) {
  ROTHC_DAILY(pm, pm.MONTH);
  CO2_DIFFUSION(pm);
  for (int i = 1; i <= pm.KK; ++i) pm.PCO2[i] = pm.ROTHC.PCO2[i];
  WE_DAILY(pm);
  for (int i = 2; i <= pm.KK - 1; ++i)
    for (int s = 1; s <= NCHEM; ++s) pm.DUSE[s][i] = 0;
}

void potential_rates(ProcessModel& pm) {
  if (pm.IFOURTH_LAYER == 1)
    pm.ND[4] = std::min(static_cast<int>(round_even(pm.RDZ / pm.DLZ + 1)), pm.KK - 1);
  pm.DLYEP = 0;
  pm.DLYTP = 0;
  if (pm.IFLOW != 3) {
    const int crop = std::max(pm.CROPNO, 1);
    double DLYPAN = 0;
    POTET(pm, pm.PAN[pm.WEEK], DLYPAN, pm.DLYEP, pm.DLYTP, pm.CRPCOV[crop], pm.ERMAX, pm.PANFAC[crop]);
  }
}

void apply_broadcast(ProcessModel& pm) {
  if (pm.FERNO > pm.IFR || pm.DFER[pm.FERNO] != pm.DAY) return;
  const int f = pm.FERNO;
  if (pm.INCOR[f] > 0) {
    const int last = std::min(pm.INCOR[f] + 1, pm.KK - 1);
    for (int s = 1; s <= NCHEM; ++s) {
      const double add = pm.FER[f][s] * 1000.0 / (pm.INCOR[f] * pm.VOLUME * pm.W[2]);
      for (int i = 2; i <= last; ++i) {
        pm.SE[s][i] += add;
        pm.SS[s][i] = pm.SE[s][i];
      }
    }
  }
  pm.FLAGC = pm.ITERCH - 1;
}

void prepare_capacity_day(ProcessModel& pm) {
  if (pm.IFLOW != 2) return;
  const int KK = pm.KK;
  pm.RNOFF = 0;
  if (pm.TIME + 1 >= pm.IRRBEG) {
    if (pm.ROSLOPE > 0.01) {
      double S = 0, S1 = 0;
      RUNOFF((pm.TS[2] + pm.TS[3]) / 2, (pm.WP[2] + pm.WP[3]) / 2, (pm.FC[2] + pm.FC[3]) / 2,
             (pm.W[2] + pm.W[3]) / 2, pm.ROSLOPE, pm.ROCN2, pm.IRRIG, pm.RNOFF, S, S1, pm.TEM[3]);
    }
    pm.HEAD = pm.IRRIG - pm.RNOFF;
    pm.IHEAD = 1;
  }
  for (int i = 1; i <= KK; ++i) pm.B[i] = HC(pm, i, pm.H[i]);
  for (int i = 2; i <= KK - 1; ++i) pm.B[i - 1] = (pm.B[i] + pm.B[i - 1]) / 2;
  pm.WFDD = 0.5 * pm.B[1] * (pm.H[2] + 300000.0) / pm.DLZ;
  double er_sum = 0, tranp_sum = 0;
  for (double t : {0.4, 0.5, 0.6, 0.7, 0.8}) {
    pm.TIMDAY = t;
    pm.DELT = 0.1;
    if (pm.IHEAD == 0 || pm.HEAD <= 0) {
      pm.TRANP = 0;
      ETRANS(pm);
      er_sum += pm.ER * 0.1;
      tranp_sum += pm.TRANP;
    }
  }
  pm.TRANP = tranp_sum;
  pm.ER = 2 * er_sum;
  pm.TIMDAY = 0;
}

void end_day(ProcessModel& pm) {
  pm.IM = pm.MONTH;
  pm.IY = pm.YEAR;
  if (pm.link.host) {
    pm.link.host->year_progress(pm.DAY);
    if (pm.DAY % 30 == 0) pm.link.host->GENERALREFRESH();
  }
}

}  // namespace kovalin
