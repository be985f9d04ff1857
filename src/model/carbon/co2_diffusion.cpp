#include "model/carbon/co2_diffusion.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/dmath.h"
#include "model/water/hydraulics.h"

namespace kovalin {

namespace {

// Trace texts (kept as strings so that tracing a day allocates nothing).
const std::string TRACE_ENTER_EQ = " Entering CO2_Diff_Eq";
const std::string TRACE_LEAVE_EQ = " Leaving CO2_Diff_Eq";
const std::string TRACE_ENTER_DIFFUSION = " Entering CO2_Diffusion";
const std::string TRACE_LEAVE_DIFFUSION = " Leaving CO2_Diffusion";

constexpr double D0_REF = 500.4;        // free-air diffusion coefficient at 273.16 K
constexpr double D0_EXPONENT = 1.75;    // temperature exponent of the free-air coefficient
constexpr double BIOTURB_FACTOR = 8.9;  // enhancement of diffusion in the bioturbated zone
constexpr double MIN_AIR = 0.001;       // smallest air-filled porosity and E100
constexpr double DAY_HOURS = 24.0;
constexpr double DT_SMALLEST = 1e-8;    // h

// The explicit scheme is monotone (all weights non-negative) when
// DT D / (a DLZ^2) stays at or below 1/2. Well inside that bound a smaller
// step only refines the same trajectory, so a value that still leaves
// 0..1 bar there does so because of the production, not the step.
constexpr double MONOTONE_MARGIN = 0.25;

// M sweeps of nodes 2 .. last as a wave: sweep q is two nodes behind
// sweep q-1. Sets low[q] and high[q] where sweep q left 0..1.
template <int M>
void sweep_wave(double* c, const double* wd, const double* ws, int last, bool* low, bool* high) {
  double prev[M], cur[M];
  bool lo[M], hi[M];
  for (int q = 0; q < M; ++q) prev[q] = c[1], cur[q] = 0, lo[q] = hi[q] = false;
  auto node = [&](int q, int k) __attribute__((always_inline)) {
    if (k == 2) cur[q] = c[2];
    const double next = c[k + 1];
    const double own = cur[q] + (next - 2 * cur[q]) * wd[k] + ws[k];
    const double v = own + prev[q] * wd[k];
    c[k] = v;
    lo[q] |= !(v >= 0);  // NaN counts as out of range as well
    hi[q] |= !(v <= 1);
    prev[q] = v;
    cur[q] = next;
  };
  // Sweep q reaches node k at step k + 2q; in each step the sweeps go in
  // order, so node k+1 of sweep q-1 is written a step before sweep q reads it.
  const int full_from = 2 + 2 * (M - 1), full_to = last;
  for (int j = 2; j < full_from && j <= last + 2 * (M - 1); ++j)
#pragma GCC unroll 8
    for (int q = 0; q < M; ++q)
      if (const int k = j - 2 * q; k >= 2 && k <= last) node(q, k);
  for (int j = full_from; j <= full_to; ++j)
#pragma GCC unroll 8
    for (int q = 0; q < M; ++q) node(q, j - 2 * q);
  for (int j = std::max(full_from, full_to + 1); j <= last + 2 * (M - 1); ++j)
#pragma GCC unroll 8
    for (int q = 0; q < M; ++q)
      if (const int k = j - 2 * q; k >= 2 && k <= last) node(q, k);
  for (int q = 0; q < M; ++q) low[q] = lo[q], high[q] = hi[q];
}

}  // namespace

void CO2_DIFF_EQ(ProcessModel& pm, const RLL& DS, const RLL& P, RLL& CALCPCO2, double DT,
                 bool& STABLE) {
  const bool trace = pm.link.TRACE == 1;
  if (trace) WWWRITELN(pm, TRACE_ENTER_EQ);
  const int KK = pm.KK;
  const double DLZ = pm.frame.DLZ;

  // Working copy; the per-node weights of the update are fixed for the day,
  // so they are formed once instead of in every sweep.
  RLL C{};
  RLL wdiff{}, wsrc{};
  for (int k = 1; k <= KK - 1; ++k) C[k] = CALCPCO2[k];
  if (pm.frame.BBC == 2)
    C[KK] = pm.link.PCO2ATM;
  else if (pm.frame.BBC == 3)
    C[KK] = C[KK - 1];  // the start value, held for the whole day
  else
    C[KK] = 0;
  double lambda = 0;
  for (int k = 2; k <= KK - 1; ++k) {
    const double a = std::max(pm.water.TG[k], MIN_AIR);
    wdiff[k] = (DT / a) * DS[k] / (DLZ * DLZ);
    wsrc[k] = P[k] * DT / (a * DLZ);
    lambda = std::max(lambda, wdiff[k]);
  }
  pm.co2.LAMBDA = lambda;

  // Sweep in increasing node order, updating in place: node k sees the new value
  // of node k-1 and the old value of node k+1. The part of the update that does
  // not depend on node k-1 is formed first, so that the chain from one node to
  // the next is a single multiply-add. Up to kWave sweeps run as a wave, each
  // two nodes behind the one before (it needs that sweep's nodes k and k+1), so
  // that their chains overlap; each node takes the values it takes when the
  // sweeps run one after the other. The day ends after its last sweep or after
  // the first that leaves 0..1 bar; the sweeps of the wave after that one are
  // discarded (the values are not kept after such a sweep).
  constexpr int kWave = 4;
  int sweeps = 0;
  for (double T = 0; sweeps == 0 || T < DAY_HOURS;) {
    T += DT;
    ++sweeps;
  }
  bool ok = true;
  bool over = false;
  double* c = C.data();
  const double* wd = wdiff.data();
  const double* ws = wsrc.data();
  const int last = KK - 1;
  while (sweeps > 0 && ok) {
    const int m = std::min(sweeps, kWave);
    bool low[kWave] = {}, high[kWave] = {};
    switch (m) {
      case 1: sweep_wave<1>(c, wd, ws, last, low, high); break;
      case 2: sweep_wave<2>(c, wd, ws, last, low, high); break;
      case 3: sweep_wave<3>(c, wd, ws, last, low, high); break;
      default: sweep_wave<kWave>(c, wd, ws, last, low, high); break;
    }
    for (int q = 0; q < m && ok; ++q) {
      if (low[q] || high[q]) {
        ok = false;
        over = high[q];
      }
    }
    sweeps -= m;
  }

  STABLE = ok;
  pm.co2.OVERSHOOT = over;
  if (ok)
    for (int k = 2; k <= KK - 1; ++k) CALCPCO2[k] = C[k];
  if (trace) WWWRITELN(pm, TRACE_LEAVE_EQ);
}

void CO2_DIFFUSION(ProcessModel& pm) {
  const bool trace = pm.link.TRACE == 1;
  if (trace) WWWRITELN(pm, TRACE_ENTER_DIFFUSION);
  const int KK = pm.KK;
  const double PCO2ATM = pm.link.PCO2ATM;
  RLL& PCO2R = pm.carbon.ROTHC.PCO2;
  RLL& DS = pm.co2.DS;
  RLL& P = pm.co2.P;

  // The surface node is held at the atmospheric value.
  PCO2R[1] = PCO2ATM;
  P[1] = 0;
  P[KK] = 0;

  // Soil diffusivity and source of every compartment.
  for (int k = 2; k <= KK - 1; ++k) {
    const double D0 = dm::pow((pm.heat.TEM[k] + 273.15) / 273.16, D0_EXPONENT) * D0_REF * 1.0;
    double E100 = pm.water.TS[k] - THETA(pm, k, -1000.0);
    if (E100 < MIN_AIR) E100 = MIN_AIR;
    double eps = pm.water.TG[k];
    if (!(eps > MIN_AIR)) eps = MIN_AIR;
    DS[k] = dm::pow(eps / E100, 2 + 3 / pm.water.BCAM[k]) * (2 * E100 * E100 * E100 + 0.04 * E100) * D0;
    if (pm.link.BIOTURBFILE && (k - 1) < pm.link.DBOT / pm.frame.DLZ) DS[k] = BIOTURB_FACTOR * DS[k];
    P[k] = pm.carbon.DAILYCO2POOLINCREASE[k] * 10 * 44 / 533.76;
    PCO2R[k] = pm.chem.PCO2[k];
  }

  // Halve the step until the day integrates within 0..1 bar. When the
  // step is already well inside the monotone range and the pressure still
  // rises beyond 1 bar twice in a row, the production itself drives it there
  // and smaller steps cannot help (they would only cost ever longer sweeps):
  // the day then ends as an unstable day does.
  double DT = 0.02;
  bool STABLE = false;
  int physical_overshoots = 0;
  do {
    DT = DT / 2;
    CO2_DIFF_EQ(pm, DS, P, PCO2R, DT, STABLE);
    if (!STABLE && pm.co2.OVERSHOOT && pm.co2.LAMBDA <= MONOTONE_MARGIN)
      ++physical_overshoots;
    else
      physical_overshoots = 0;
    if (DT < DT_SMALLEST || physical_overshoots >= 2) {
      STABLE = true;
      for (int k = 2; k <= KK - 1; ++k) {
        if (PCO2R[k] > MAXPCO2) PCO2R[k] = MAXPCO2;
        if (PCO2R[k] < PCO2ATM) PCO2R[k] = PCO2ATM;
      }
    }
  } while (!STABLE);
  pm.co2.DT = DT;

  // Upper limit of the soil-air pCO2.
  for (int k = 2; k <= KK - 1; ++k)
    if (PCO2R[k] > MAXPCO2) PCO2R[k] = MAXPCO2;

  if (trace) WWWRITELN(pm, TRACE_LEAVE_DIFFUSION);
}

double PCO2_TO_TONHA(double P, double KH, double PORES, MessageLog* log) {
  if (log) {
    log->SINGLETRACEWRITELN(" Entering pco2_to_tonha");
    log->SINGLETRACEWRITELN(" Leaving pco2_to_tonha");
  }
  return 10000 * PORES * (P / KH * 12 / 1000) / 1000;
}

}  // namespace kovalin
