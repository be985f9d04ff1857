#include "model/frame/budgets.h"

#include <algorithm>

namespace kovalin {

double profile_amount(const ProcessModel& pm, int s) {
  double sum = 0;
  for (int i = 2; i <= pm.KK - 1; ++i) {
    sum += pm.SE[s][i] * pm.W[i] * pm.VOLUME;
    if (s != 16 && s != 17 && pm.VAL[s] != 0) sum += pm.XSE[s][i] * pm.RHO[i] * pm.VOLUME / pm.VAL[s];
  }
  return sum;
}

void restart_budgets(ProcessModel& pm) {
  if (pm.IINITIALIZE != 1) return;
  const int KK = pm.KK;
  pm.RR.fill(0.0);
  pm.AWATER = pm.POROSITY = 0;
  pm.CRAIN = pm.CIRRIG = pm.CTRANP = pm.WTRANP = pm.CTRANA = pm.WTRANA = 0;
  pm.CEVAPP = pm.WEVAPP = pm.CEVAPA = pm.WEVAPA = pm.CLW = pm.FWBTCI = pm.EXCESS = 0;
  pm.FW.fill(0.0);
  pm.CFW.fill(0.0);
  pm.FW0 = pm.CFW0 = 0;
  for (int i = 1; i <= KK; ++i) {
    pm.A[i] = pm.WTRAN[i] = pm.CTRAN[i] = pm.WFW[i] = 0;
  }
  for (int i = 2; i <= KK - 1; ++i) {
    pm.AWATER += pm.W[i] * pm.DLZ;
    pm.POROSITY += pm.TS[i] * pm.DLZ;
  }
  for (int s = 1; s <= NCHEM1; ++s)
    pm.CRSE[s] = pm.CISE[s] = pm.CFER[s] = pm.LSE[s] = pm.CLSE[s] = pm.CRUNOFF_LOAD[s] = 0;
  for (int s = 1; s <= NCHEM; ++s) pm.APDSE[s] = profile_amount(pm, s);
  pm.PPTS1 = pm.PPTS6 = pm.PPTS8 = pm.PPTS12 = 0;
  pm.SOLS1 = pm.SOLS6 = pm.SOLS8 = pm.SOLS12 = 0;
  pm.CDCO2 = 0;
  pm.IINITIALIZE = 0;
}

void book_solute_budget(ProcessModel& pm, double WINFIL) {
  const int KK = pm.KK;
  pm.PDSE.fill(0.0);
  const bool fer_today = pm.FERNO <= pm.IFR && pm.DFER[pm.FERNO] == pm.DAY;
  if (fer_today)
    for (int s = 1; s <= NCHEM; ++s) pm.CFER[s] += pm.FER[pm.FERNO][s] * 1000.0;
  if (pm.IHEAD != 0 && WINFIL > 1e-6) {
    if (pm.IRRFLG[pm.IRRNO] == 1)
      for (int s = 1; s <= NCHEM; ++s) pm.CRSE[s] += pm.RSE[s] * WINFIL;
    else
      for (int s = 1; s <= NCHEM; ++s) pm.CISE[s] += pm.ISE[s] * WINFIL;
  }
  if (fer_today) pm.FERNO += 1;
  for (int i = 2; i <= KK - 1; ++i) {
    for (int s = 1; s <= NCHEM; ++s) {
      double amount = pm.SE[s][i] * pm.W[i] * pm.VOLUME;
      if (s != 16 && s != 17 && pm.VAL[s] != 0) amount += pm.XSE[s][i] * pm.RHO[i] * pm.VOLUME / pm.VAL[s];
      pm.PDSE[s] += amount;
    }
    const double dgyp = pm.DELGYP[i], dcal = pm.DECALCITE[i], dgib = pm.DELGIBB[i];
    const double v = pm.VOLUME;
    if (dgyp > 0) pm.PPTS6 += dgyp * v; else pm.SOLS6 -= dgyp * v;
    if (dcal > 0) pm.PPTS8 += dcal * v; else pm.SOLS8 -= dcal * v;
    if (dgyp + dcal > 0) pm.PPTS1 += (dgyp + dcal) * v; else pm.SOLS1 -= (dgyp + dcal) * v;
    if (dgib > 0) pm.PPTS12 += dgib * v; else pm.SOLS12 -= dgib * v;
    pm.CDCO2 += pm.DELCO2[i] * v;
    pm.DELGYP[i] = pm.DECALCITE[i] = pm.DELGIBB[i] = pm.DELCO2[i] = 0;
  }
  for (int i = 1; i <= KK; ++i) {
    for (int s = 1; s <= NCHEM; ++s) pm.SS[s][i] = pm.SE[s][i];
    pm.SALT[i] = 2 * pm.SE[1][i] + 2 * pm.SE[2][i] + pm.SE[3][i] + pm.SE[4][i] + pm.SE[5][i] +
                 2 * pm.SE[6][i] + pm.SE[7][i] + 2 * pm.SE[8][i] + pm.SE[9][i] + pm.SE[10][i] +
                 pm.SE[11][i];
  }
  for (int s = 1; s <= NCHEM; ++s) {
    pm.CLSE[s] += pm.LSE[s];
    pm.DELSE[s] = pm.PDSE[s] - pm.APDSE[s];
    // Uptake and mineralisation are held as concentration x water content;
    // times the compartment volume they are amounts per m2 like the rest.
    pm.BALSE[s] = pm.CFER[s] + pm.CMINER[s] * pm.VOLUME + pm.CRSE[s] + pm.CISE[s] - pm.CLSE[s] -
                  pm.CUSE[s] * pm.VOLUME - pm.DELSE[s];
  }
  // Solids: dissolution adds to the solution, precipitation removes from it.
  pm.BALSE[1] += pm.SOLS1 - pm.PPTS1;
  pm.BALSE[6] += pm.SOLS6 - pm.PPTS6;
  pm.BALSE[8] += pm.SOLS8 - pm.PPTS8 + pm.CDCO2;
  pm.BALSE[12] += pm.SOLS12 - pm.PPTS12;
}

void book_water_budget(ProcessModel& pm) {
  const int KK = pm.KK;
  pm.OSPOT[1] = 0;
  pm.PWATER = 0;
  if (pm.IHEAD == 0) {
    pm.CTRANP += pm.TRANP;
    pm.CEVAPP += pm.ER * pm.DELT;
  }
  pm.CTRANA += pm.TRANA;
  if (pm.IFLOW != 2) {
    if (pm.FLXDEN[1] < 0) pm.CEVAPA -= pm.FLUX[1];
  } else {
    pm.CEVAPA += pm.EFLUX;
  }
  pm.CLW += pm.FLUX[KK - 1];
  pm.FWBTCI += pm.FLUX[KK - 1];
  pm.FW0 += pm.FLUX[1];
  pm.CFW0 += pm.FLUX[1];
  for (int j = 1; j <= 4; ++j) {
    pm.FW[j] += pm.FLUX[pm.ND[j]];
    pm.CFW[j] += pm.FLUX[pm.ND[j]];
  }
  if (pm.CTRANP > 0.001) pm.YIELDW = 100 * pm.CTRANA / pm.CTRANP;
  for (int i = 2; i <= KK - 1; ++i) {
    pm.TG[i] = std::max(pm.TS[i] - pm.W[i], 0.01);
    pm.WFW[i] += pm.FLUX[i];
    pm.WATER[i] = pm.W[i] * pm.DLZ;
    pm.PWATER += pm.WATER[i];
    pm.TRAN[i] = pm.A[i] * pm.DLZ * pm.DELT;
    pm.WTRAN[i] += pm.TRAN[i];
    pm.WTRANA += pm.TRAN[i];
    pm.CTRAN[i] += pm.TRAN[i];
    pm.A[i] = 0;
  }
  pm.WFW[KK - 1] += pm.FLUX[KK - 1];
  pm.DELWAT = pm.PWATER - pm.AWATER;
}

void close_water_balance(ProcessModel& pm) {
  pm.WATBAL = pm.CRAIN + pm.CIRRIG - pm.CEVAPA - pm.CTRANA - pm.CLW - pm.DELWAT;
}

}  // namespace kovalin
