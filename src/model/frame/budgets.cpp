#include "model/frame/budgets.h"

#include <algorithm>
#include <array>

#include "model/solutes/transport_nodes.h"

namespace kovalin {

double profile_amount(const ProcessModel& pm, int s) {
  double sum = pm.sol.SFER[s];  // left on the surface by an application
  for (int i = 2; i <= pm.KK - 1; ++i) {
    sum += pm.sol.SE[s][i] * pm.water.W[i] * pm.chem.VOLUME;
    if (s != 16 && s != 17 && pm.chem.VAL[s] != 0) sum += pm.sol.XSE[s][i] * pm.soil.RHO[i] * pm.chem.VOLUME / pm.chem.VAL[s];
  }
  return sum;
}

void restart_budgets(ProcessModel& pm) {
  if (pm.frame.IINITIALIZE != 1) return;
  const int KK = pm.KK;
  pm.frame.RR.fill(0.0);
  pm.water.AWATER = pm.water.POROSITY = 0;
  pm.water.CRAIN = pm.water.CIRRIG = pm.water.CTRANP = pm.water.CTRANA = pm.water.WTRANA = 0;
  pm.water.CEVAPP = pm.water.CEVAPA = pm.water.CLW = pm.water.FWBTCI = pm.water.EXCESS = 0;
  pm.water.FW.fill(0.0);
  pm.water.CFW.fill(0.0);
  pm.water.FW0 = pm.water.CFW0 = 0;
  for (int i = 1; i <= KK; ++i) {
    pm.water.A[i] = pm.water.WTRAN[i] = pm.water.CTRAN[i] = pm.water.WFW[i] = 0;
  }
  for (int i = 2; i <= KK - 1; ++i) {
    pm.water.AWATER += pm.water.W[i] * pm.frame.DLZ;
    pm.water.POROSITY += pm.water.TS[i] * pm.frame.DLZ;
  }
  for (int s = 1; s <= NCHEM1; ++s)
    pm.sol.CRSE[s] = pm.sol.CISE[s] = pm.sol.CFER[s] = pm.sol.LSE[s] = pm.sol.CLSE[s] = pm.sol.CRUNOFF_LOAD[s] = pm.sol.CWEATH[s] = 0;
  // Uptake and mineralisation restart with the rest (after a print with
  // INITFLG 1 they would otherwise run since the start of the cycle).
  for (int s = 1; s <= MAXCHEM; ++s) pm.sol.CUSE[s] = pm.sol.CMINER[s] = 0;
  for (int s = 1; s <= NCHEM; ++s) pm.sol.APDSE[s] = profile_amount(pm, s);
  pm.sol.PPTS1 = pm.sol.PPTS6 = pm.sol.PPTS8 = pm.sol.PPTS12 = 0;
  pm.sol.SOLS1 = pm.sol.SOLS6 = pm.sol.SOLS8 = pm.sol.SOLS12 = 0;
  pm.sol.CDCO2 = 0;
  pm.frame.IINITIALIZE = 0;
}

void book_solute_budget(ProcessModel& pm, double WINFIL) {
  const int KK = pm.KK;
  pm.sol.PDSE.fill(0.0);
  for (int s = 1; s <= NCHEM; ++s) pm.sol.PDSE[s] = pm.sol.SFER[s];
  const bool fer_today = pm.sol.FERNO <= pm.sol.IFR && pm.sol.DFER[pm.sol.FERNO] == pm.clock.DAY;
  if (fer_today)
    for (int s = 1; s <= NCHEM; ++s) pm.sol.CFER[s] += pm.sol.FER[pm.sol.FERNO][s] * 1000.0;
  if (pm.water.IHEAD != 0 && WINFIL > 1e-6) {
    if (pm.water.IRRFLG[pm.water.IRRNO] == 1)
      for (int s = 1; s <= NCHEM; ++s) pm.sol.CRSE[s] += pm.water.RSE[s] * WINFIL;
    else
      for (int s = 1; s <= NCHEM; ++s) pm.sol.CISE[s] += pm.water.ISE[s] * WINFIL;
  }
  if (fer_today) pm.sol.FERNO += 1;
  // The amounts in solution and on the exchanger of every node at once,
  // then their sums in node order.
  const AmountsKernel amounts = amounts_kernel(pm.link.SIMD);
  std::array<double, MAXLAYERS + 2> amount;
  for (int s = 1; s <= NCHEM; ++s) {
    const double val = (s != 16 && s != 17) ? pm.chem.VAL[s] : 0.0;
    amounts(pm.sol.SE[s].data(), pm.water.W.data(), pm.sol.XSE[s].data(), pm.soil.RHO.data(),
            pm.chem.VOLUME, val, amount.data(), 2, KK - 1);
    for (int i = 2; i <= KK - 1; ++i) pm.sol.PDSE[s] += amount[i];
  }
  for (int i = 2; i <= KK - 1; ++i) {
    const double dgyp = pm.chem.DELGYP[i], dcal = pm.chem.DECALCITE[i], dgib = pm.chem.DELGIBB[i];
    const double v = pm.chem.VOLUME;
    if (dgyp > 0) pm.sol.PPTS6 += dgyp * v; else pm.sol.SOLS6 -= dgyp * v;
    if (dcal > 0) pm.sol.PPTS8 += dcal * v; else pm.sol.SOLS8 -= dcal * v;
    if (dgyp + dcal > 0) pm.sol.PPTS1 += (dgyp + dcal) * v; else pm.sol.SOLS1 -= (dgyp + dcal) * v;
    if (dgib > 0) pm.sol.PPTS12 += dgib * v; else pm.sol.SOLS12 -= dgib * v;
    pm.sol.CDCO2 += pm.chem.DELCO2[i] * v;
    pm.chem.DELGYP[i] = pm.chem.DECALCITE[i] = pm.chem.DELGIBB[i] = pm.chem.DELCO2[i] = 0;
  }
  for (int i = 1; i <= KK; ++i) {
    for (int s = 1; s <= NCHEM; ++s) pm.sol.SS[s][i] = pm.sol.SE[s][i];
    pm.chem.SALT[i] = 2 * pm.sol.SE[1][i] + 2 * pm.sol.SE[2][i] + pm.sol.SE[3][i] + pm.sol.SE[4][i] + pm.sol.SE[5][i] +
                 2 * pm.sol.SE[6][i] + pm.sol.SE[7][i] + 2 * pm.sol.SE[8][i] + pm.sol.SE[9][i] + pm.sol.SE[10][i] +
                 pm.sol.SE[11][i];
  }
  for (int s = 1; s <= NCHEM; ++s) {
    pm.sol.CLSE[s] += pm.sol.LSE[s];
    pm.sol.DELSE[s] = pm.sol.PDSE[s] - pm.sol.APDSE[s];
    // Uptake and mineralisation are held as concentration x water content;
    // times the compartment volume they are amounts per m2 like the rest.
    pm.sol.BALSE[s] = pm.sol.CFER[s] + pm.sol.CMINER[s] * pm.chem.VOLUME + pm.sol.CWEATH[s] + pm.sol.CRSE[s] + pm.sol.CISE[s] -
                  pm.sol.CLSE[s] - pm.sol.CUSE[s] * pm.chem.VOLUME - pm.sol.CRUNOFF_LOAD[s] - pm.sol.DELSE[s];
  }
  // Solids: dissolution adds to the solution, precipitation removes from it.
  pm.sol.BALSE[1] += pm.sol.SOLS1 - pm.sol.PPTS1;
  pm.sol.BALSE[6] += pm.sol.SOLS6 - pm.sol.PPTS6;
  pm.sol.BALSE[8] += pm.sol.SOLS8 - pm.sol.PPTS8 + pm.sol.CDCO2;
  pm.sol.BALSE[12] += pm.sol.SOLS12 - pm.sol.PPTS12;
}

void book_water_budget(ProcessModel& pm) {
  const int KK = pm.KK;
  pm.chem.OSPOT[1] = 0;
  pm.water.PWATER = 0;
  if (pm.water.IHEAD == 0) {
    pm.water.CTRANP += pm.plant.TRANP;
    pm.water.CEVAPP += pm.plant.ER * pm.clock.DELT;
  }
  pm.water.CTRANA += pm.plant.TRANA;
  if (pm.frame.IFLOW != 2) {
    if (pm.water.FLXDEN[1] < 0) pm.water.CEVAPA -= pm.water.FLUX[1];
  } else {
    pm.water.CEVAPA += pm.plant.EFLUX;
  }
  pm.water.CLW += pm.water.FLUX[KK - 1];
  pm.water.FWBTCI += pm.water.FLUX[KK - 1];
  pm.water.FW0 += pm.water.FLUX[1];
  pm.water.CFW0 += pm.water.FLUX[1];
  for (int j = 1; j <= 4; ++j) {
    pm.water.FW[j] += pm.water.FLUX[pm.frame.ND[j]];
    pm.water.CFW[j] += pm.water.FLUX[pm.frame.ND[j]];
  }
  // The capacity model removes the uptake rate A for half of its daily step.
  const double uptake_time = pm.frame.IFLOW == 2 ? 0.5 * pm.clock.DELT : pm.clock.DELT;
  for (int i = 2; i <= KK - 1; ++i) {
    pm.water.TG[i] = std::max(pm.water.TS[i] - pm.water.W[i], 0.01);
    pm.water.WFW[i] += pm.water.FLUX[i];
    pm.water.WATER[i] = pm.water.W[i] * pm.frame.DLZ;
    pm.water.PWATER += pm.water.WATER[i];
    pm.water.TRAN[i] = pm.water.A[i] * pm.frame.DLZ * uptake_time;
    pm.water.WTRAN[i] += pm.water.TRAN[i];
    pm.water.WTRANA += pm.water.TRAN[i];
    pm.water.CTRAN[i] += pm.water.TRAN[i];
    pm.water.A[i] = 0;
  }
  pm.water.DELWAT = pm.water.PWATER - pm.water.AWATER;
}

void close_water_balance(ProcessModel& pm) {
  pm.water.WATBAL = pm.water.CRAIN + pm.water.CIRRIG - pm.water.CEVAPA - pm.water.CTRANA - pm.water.CLW - pm.water.DELWAT;
}

}  // namespace kovalin
