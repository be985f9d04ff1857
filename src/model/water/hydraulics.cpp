#include "model/water/hydraulics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/dmath.h"
#include "core/errors.h"
#include "core/numerics.h"
#include "model/powers.h"

namespace kovalin {

namespace {

// Restriction of the conductivity of node COMPNR: a compartment whose top lies
// at the water table conducts at 1 %, the compartments reaching the profile
// bottom at 0.1 % while the water table lies within the profile; frozen soil
// at a further 0.01 %.
double conductivity_factor(const ProcessModel& pm, int COMPNR, double T) {
  double c = 1.0;
  if ((COMPNR - 2) * pm.frame.DLZ == pm.frame.WATERTABLEDEPTH)
    c = 0.01;
  else if ((COMPNR - 1) * pm.frame.DLZ >= pm.frame.PDEPTH && pm.frame.WATERTABLEDEPTH <= pm.frame.PDEPTH)
    c = 0.001;
  return T < 0 ? 0.0001 * c : c;
}

bool has_van_genuchten(const HydraulicState& h, int i) {
  return h.VGNAL[i] > 0 && h.VGNEN[i] > 1 && h.VGNEM[i] > 0 && h.VGNTS[i] > h.VGNTR[i];
}

[[noreturn]] void potl_range_error() { throw InOutError("S<0 or >1 in POTL()"); }

// Inverse of the node's own retention curve (power law below the inflection
// water content L, parabola above it), for nodes without van Genuchten
// parameters.
double inverse_retention(const ProcessModel& pm, int i, double w) {
  const double TS = pm.water.TS[i], A = pm.water.AEV[i], B = pm.water.BCAM[i], RL = pm.water.L[i];
  if (!(TS > 0) || !(w >= 0 && w <= TS)) potl_range_error();
  if (w <= 0) return POTL_DRY;
  double p;
  if (RL <= 0 || RL >= TS || w <= RL) {
    p = A * dm::pow(w / TS, -B);
  } else {
    const double r = RL / TS;
    p = -std::sqrt((TS - w) * dm::pow(r, -2 * B) * A * A / ((1 - r) * TS));
  }
  return std::max(p, POTL_DRY);
}

}  // namespace

double pow_memo(PowMemo& memo, double x, double y) {
  std::uint64_t bx, by;
  std::memcpy(&bx, &x, sizeof x);
  std::memcpy(&by, &y, sizeof y);
  if (!memo.set || memo.x != bx || memo.y != by) {
    memo.p = dm::pow(x, y);
    memo.x = bx;
    memo.y = by;
    memo.set = true;
  }
  return memo.p;
}

namespace {

// The retention curve; the power of the power-law branch from memo when given.
double theta_curve(const ProcessModel& pm, int COMPNR, double P, double G, double TS, double A,
                   double B, double RL, double HM, PowMemo* memo) {
  const double PS = std::min(P, HM);
  double th;
  if (PS <= G)
    th = TS * (memo ? pow_memo(*memo, PS / A, -1.0 / B) : dm::pow(PS / A, -1.0 / B));
  else
    th = TS - PS * PS * (1 - RL / TS) * TS / (dm::pow(RL / TS, -2 * B) * A * A);
  th = std::max(th, 1.5 * pm.hyd.VGNTR[COMPNR]);
  return std::min(th, TS);
}

double dwc_curve(const ProcessModel& pm, int i, double h, PowMemo* memo) {
  const double PS = std::min(h, pm.water.HM[i]);
  const double TS = pm.water.TS[i], A = pm.water.AEV[i], B = pm.water.BCAM[i], RL = pm.water.L[i];
  if (PS <= pm.water.RG[i])
    return (memo ? pow_memo(*memo, PS / A, -1.0 / B) : dm::pow(PS / A, -1.0 / B)) * (-TS / (PS * B));
  return -2 * TS * (1 - RL / TS) * PS / (dm::pow(RL / TS, -2 * B) * A * A);
}

}  // namespace

double THETA(const ProcessModel& pm, int COMPNR, double P, double G, double TS, double A, double B,
             double RL, double /*TM*/, double HM) {
  return theta_curve(pm, COMPNR, P, G, TS, A, B, RL, HM, nullptr);
}

double THETA(const ProcessModel& pm, int i, double h) {
  return theta_curve(pm, i, h, pm.water.RG[i], pm.water.TS[i], pm.water.AEV[i], pm.water.BCAM[i], pm.water.L[i], pm.water.HM[i], nullptr);
}

double THETA(const ProcessModel& pm, int i, double h, PowMemo& memo) {
  return theta_curve(pm, i, h, pm.water.RG[i], pm.water.TS[i], pm.water.AEV[i], pm.water.BCAM[i], pm.water.L[i], pm.water.HM[i], &memo);
}

double HC(const ProcessModel& pm, int COMPNR, double P, double G, double RKS, double A, double B,
          double TS, double RL, double RP, double TM, double HM, double T) {
  const double omega = conductivity_factor(pm, COMPNR, T);
  const double e = 2 + (2 + RP) / B;
  // Potentials above HM conduct as at HM (also when the inflection point lies above HM).
  const double PS = std::min(P, HM);
  if (PS <= G) return RKS * omega * dm::pow(A / PS, e);
  const double th = THETA(pm, COMPNR, P, G, TS, A, B, RL, TM, HM);
  return RKS * omega * dm::pow(dm::pow(th / TS, B), e);
}

double HC(const ProcessModel& pm, int i, double h) {
  return HC(pm, i, h, pm.water.RG[i], pm.water.KS[i], pm.water.AEV[i], pm.water.BCAM[i], pm.water.TS[i], pm.water.L[i], pm.water.RP[i],
            pm.water.TM[i], pm.water.HM[i], pm.heat.TEM[i]);
}

double DWC(const ProcessModel& pm, int i, double h) { return dwc_curve(pm, i, h, nullptr); }

double DWC(const ProcessModel& pm, int i, double h, PowMemo& memo) { return dwc_curve(pm, i, h, &memo); }

namespace {

// Powers of several nodes gathered, computed together, then handed out.
struct PowBatch {
  std::array<double, MAXLAYERS + 1> x, y, p;
  std::array<int, MAXLAYERS + 1> node;
  int n = 0;
  void add(int i, double xi, double yi) {
    x[n] = xi;
    y[n] = yi;
    node[n] = i;
    ++n;
  }
  void compute(SimdLevel level) { pow_lanes(level, x.data(), y.data(), p.data(), n); }
};

// The power term pow(PS/A, -1/B) of nodes lo..hi in the power-law range,
// from memo where the bits repeat; pw[i] is set for those nodes (the others
// are left alone). power_law[i] tells which ones.
void curve_powers(const ProcessModel& pm, int lo, int hi, const RLL& h, POWMEMO_PROFILE& memo,
                  RLL& pw, BPROFILE& power_law) {
  PowBatch b;
  for (int i = lo; i <= hi; ++i) {
    const double PS = std::min(h[i], pm.water.HM[i]);
    power_law[i] = PS <= pm.water.RG[i];
    if (!power_law[i]) continue;
    const double x = PS / pm.water.AEV[i], y = -1.0 / pm.water.BCAM[i];
    std::uint64_t bx, by;
    std::memcpy(&bx, &x, sizeof x);
    std::memcpy(&by, &y, sizeof y);
    if (memo[i].set && memo[i].x == bx && memo[i].y == by)
      pw[i] = memo[i].p;
    else
      b.add(i, x, y);
  }
  b.compute(pm.link.SIMD);
  for (int k = 0; k < b.n; ++k) {
    const int i = b.node[k];
    pw[i] = b.p[k];
    std::memcpy(&memo[i].x, &b.x[k], sizeof(double));
    std::memcpy(&memo[i].y, &b.y[k], sizeof(double));
    memo[i].p = b.p[k];
    memo[i].set = true;
  }
}

}  // namespace

void THETA_nodes(const ProcessModel& pm, int lo, int hi, const RLL& h, RLL& out, POWMEMO_PROFILE& memo) {
  RLL pw;
  BPROFILE power_law;
  curve_powers(pm, lo, hi, h, memo, pw, power_law);
  for (int i = lo; i <= hi; ++i) {
    const double TS = pm.water.TS[i];
    double th;
    if (power_law[i]) {
      th = TS * pw[i];
      th = std::max(th, 1.5 * pm.hyd.VGNTR[i]);
      out[i] = std::min(th, TS);
    } else {
      out[i] = THETA(pm, i, h[i]);
    }
  }
}

void DWC_nodes(const ProcessModel& pm, int lo, int hi, const RLL& h, RLL& out, POWMEMO_PROFILE& memo) {
  RLL pw;
  BPROFILE power_law;
  curve_powers(pm, lo, hi, h, memo, pw, power_law);
  for (int i = lo; i <= hi; ++i) {
    if (power_law[i]) {
      const double PS = std::min(h[i], pm.water.HM[i]);
      out[i] = pw[i] * (-pm.water.TS[i] / (PS * pm.water.BCAM[i]));
    } else {
      out[i] = DWC(pm, i, h[i]);
    }
  }
}

void HC_nodes(const ProcessModel& pm, int lo, int hi, const RLL& h, RLL& out) {
  PowBatch b;
  for (int i = lo; i <= hi; ++i) {
    const double PS = std::min(h[i], pm.water.HM[i]);
    if (PS <= pm.water.RG[i])
      b.add(i, pm.water.AEV[i] / PS, 2 + (2 + pm.water.RP[i]) / pm.water.BCAM[i]);
    else
      out[i] = HC(pm, i, h[i]);
  }
  b.compute(pm.link.SIMD);
  for (int k = 0; k < b.n; ++k) {
    const int i = b.node[k];
    out[i] = pm.water.KS[i] * conductivity_factor(pm, i, pm.heat.TEM[i]) * b.p[k];
  }
}

double POTL(double THETAACT, double THETARES, double THETASAT, double ALFA, double N, double M) {
  const double S = (THETAACT - THETARES) / (THETASAT - THETARES);
  if (!(S >= 0 && S <= 1)) potl_range_error();  // also catches NaN
  if (S == 0) return POTL_DRY;                   // theta_r: unbounded suction, taken as oven dry
  double h = dm::pow(dm::pow(S, -1.0 / M) - 1, 1.0 / N) / ALFA;
  if (h < 0) h = 0;
  return std::max(-10 * h, POTL_DRY);
}

double POTL(const ProcessModel& pm, int i, double w) {
  const HydraulicState& h = pm.hyd;
  if (!has_van_genuchten(h, i)) return inverse_retention(pm, i, w);
  return POTL(w, h.VGNTR[i], h.VGNTS[i], h.VGNAL[i], h.VGNEN[i], h.VGNEM[i]);
}

void PREDICTVGN(ProcessModel& pm, int COMPNR, double CL, double SI, double CARBON, double RHO,
                double PARDEN) {
  HydraulicState& v = pm.hyd;
  const int i = COMPNR;
  const DATAREC* yin = pm.link.DATAYEARIN;
  const VanGenuchtenParams* meas = pm.link.MEASUREDVGN;
  if (yin && meas && i - 1 >= 1 && yin->VGNMEASURED[i - 1]) {
    v.VGNTS[i] = meas->VGNTS[i - 1];
    v.VGNTR[i] = meas->VGNTR[i - 1];
    v.VGNAL[i] = meas->VGNAL[i - 1];
    v.VGNEN[i] = meas->VGNEN[i - 1];
    v.VGNEL[i] = meas->VGNEL[i - 1];
    v.VGNKS[i] = meas->VGNKS[i - 1];
    v.VGNEM[i] = meas->VGNEM[i - 1];
    pm.water.TS[i] = std::min(std::max(1 - RHO / PARDEN, 0.05), v.VGNTS[i]);
  } else {
    pm.water.TS[i] = std::max(1 - RHO / PARDEN, 0.05) * (100 - pm.soil.STONEPERC[i]) / 100;
    // Texture of the mineral fraction; organic matter = 1.7 x organic carbon.
    double OM = 1.7 * CARBON;
    const double C = single(std::max(1.0, 100 * CL / (100 - OM)));
    const double S = single(std::max(1.0, 100 * SI / (100 - OM)));
    OM = std::max(0.1, OM);
    const double D = std::min(1.9, std::max(0.8, RHO));
    if (CARBON > 18) {
      // Organic soil: one fixed parameter set.
      v.VGNTS[i] = pm.water.TS[i];
      v.VGNTR[i] = 0.01;
      v.VGNAL[i] = 0.013;
      v.VGNEN[i] = 1.2039;
      v.VGNEL[i] = 0.4;
      v.VGNKS[i] = 80;
      v.VGNEM[i] = 1 - 1 / 1.2039;
    } else {
      // Continuous pedotransfer functions of Wösten et al. (1999), Geoderma 90.
      const double T = (i - 1) * pm.frame.DLZ < pm.link.DBOT ? 1.0 : 0.0;  // topsoil indicator
      const double lnS = dm::log(S), lnOM = dm::log(OM), lnD = dm::log(D);
      const double alpha_s = -14.96 + 0.03135 * C + 0.0351 * S + 0.646 * OM + 15.29 * D -
                             0.192 * T - 4.671 * D * D - 0.000781 * C * C - 0.00687 * OM * OM +
                             0.0449 / OM + 0.0663 * lnS + 0.1482 * lnOM - 0.04546 * D * S -
                             0.4852 * D * OM + 0.00673 * T * C;
      const double n_s = -25.23 - 0.02195 * C + 0.0074 * S - 0.194 * OM + 45.5 * D -
                         7.24 * D * D + 0.0003658 * C * C + 0.002885 * OM * OM - 12.81 / D -
                         0.1524 / S - 0.01958 / OM - 0.2876 * lnS - 0.0709 * lnOM - 44.6 * lnD -
                         0.02264 * D * C + 0.0896 * D * OM + 0.00718 * T * C;
      const double l_s = 0.0202 + 0.0006193 * C * C - 0.001136 * OM * OM - 0.2316 * lnOM -
                         0.03544 * D * C + 0.00283 * D * S + 0.0488 * D * OM;
      const double ks_s = 7.755 + 0.0352 * S + 0.93 * T - 0.967 * D * D - 0.000484 * C * C -
                          0.000322 * S * S + 0.001 / S - 0.0748 / OM - 0.643 * lnS -
                          0.01398 * D * C - 0.1673 * D * OM + 0.02986 * T * C -
                          0.03305 * T * S;
      v.VGNTS[i] = pm.water.TS[i];
      v.VGNTR[i] = 0.01;
      v.VGNAL[i] = dm::exp(alpha_s);
      v.VGNEN[i] = dm::exp(n_s) + 1;
      v.VGNEL[i] = 10 * (dm::exp(l_s) - 1) / (1 + dm::exp(l_s));
      v.VGNKS[i] = single(std::max(5.0, 10 * dm::exp(ks_s)));  // cm/d -> mm/d
      v.VGNEM[i] = 1 - 1 / v.VGNEN[i];
    }
  }
  if (pm.water.TS[i] < v.VGNTR[i]) {
    pm.water.TS[i] = v.VGNTR[i] + 0.05;
    v.VGNTS[i] = pm.water.TS[i];
  }
  // Campbell exponent b and air-entry value a equivalent to the van Genuchten curve.
  const double m = v.VGNEM[i], tr = v.VGNTR[i], ts = v.VGNTS[i];
  double b = 1.008 * (1 - m) / (m * (1 - dm::pow(0.5, 1 / m)) / (1 - tr / ((tr + ts) / 2))) +
             0.4183;
  b = single(std::min(b, 16.0));
  b = std::max(b, 1.1);
  pm.soil.ABCAM[i] = b;
  pm.water.BCAM[i] = b;
  double a = dm::pow(tr / (2 * ts) + 0.5, b) * 0.7617 / v.VGNAL[i] *
                 dm::pow(dm::pow(0.5, -1 / m) - 1, 1 - m) -
             0.1576;  // cm
  a = std::min(std::max(a, 5.0), 100.0);
  pm.soil.AAEV[i] = -a / 10.22;  // kPa
  pm.water.AEV[i] = pm.soil.AAEV[i];
}

void RETPRED(ProcessModel& pm, int i) {
  if (pm.soil.MODRET[i] == 0) return;
  PREDICTVGN(pm, i, pm.soil.CLAY[i], pm.soil.SILT[i], pm.soil.OC[i], pm.soil.RHO[i], pm.soil.PARDEN[i]);
  pm.soil.AKS[i] = pm.hyd.VGNKS[i];
}

void ESTIMATE_KATH(ProcessModel& pm, int COMPNR, double CLAY, double SILT, double RHO, double OC,
                   double& KSAT, double& KATH, double& ATH) {
  SINGLETRACEWRITELN(pm, " Entering estimate_KatH");
  pm.soil.PARDEN[COMPNR] =
      100 / (1.7 * OC / pm.frame.RHOS3 + (100 - CLAY - 1.7 * OC) / pm.frame.RHOS1 + CLAY / pm.frame.RHOS2);
  PREDICTVGN(pm, COMPNR, CLAY, SILT, OC, RHO, pm.soil.PARDEN[COMPNR]);
  KSAT = std::max(pm.hyd.VGNKS[COMPNR], 10.0);
  KATH = KSAT;
  ATH = 0;
  SINGLETRACEWRITELN(pm, " Leaving estimate_KatH");
}

void ESTIMATE_KATH(ProcessModel& pm, int i) {
  double ksat = 0, kath = 0, ath = 0;
  ESTIMATE_KATH(pm, i, pm.soil.CLAY[i], pm.soil.SILT[i], pm.soil.RHO[i], pm.soil.OC[i], ksat, kath, ath);
  pm.soil.CMATCH[i] = kath;
  pm.soil.HMATCH[i] = ath;
}

void copy_hydraulic_boundary_nodes(ProcessModel& pm) {
  const int KK = pm.KK;
  if (KK < 3) return;
  HydraulicState& v = pm.hyd;
  for (RLL* a : {&v.VGNAL, &v.VGNTR, &v.VGNTS, &v.VGNKS, &v.VGNEN, &v.VGNEM, &v.VGNEL}) {
    (*a)[1] = (*a)[2];
    (*a)[KK] = (*a)[KK - 1];
  }
}

void WATDAT(ProcessModel& pm) {
  const int KK = pm.KK;
  HydraulicState& v = pm.hyd;
  for (int i = 1; i <= KK; ++i) {
    pm.water.TS[i] = std::max(pm.water.TS[i], 0.05);
    const double b = pm.water.BCAM[i], ts = pm.water.TS[i], a = pm.water.AEV[i];
    pm.water.L[i] = 2 * b * ts / (2 * b + 1);
    const double r = pm.water.L[i] / ts;
    pm.water.RG[i] = a * dm::pow(r, -b);
    pm.water.HM[i] = -2.0;
    const double hm = pm.water.HM[i];
    if (hm > pm.water.RG[i])
      pm.water.TM[i] = ts - (1 - r) * ts * hm * hm / (dm::pow(r, -2 * b) * a * a);
    else
      pm.water.TM[i] = ts * dm::pow(hm / a, -1 / b);
  }
  for (int k = 1; k <= 6; ++k) {
    const double P = WATDAT_POTENTIALS[k];
    for (int i = 1; i <= KK; ++i) {
      v.TABTHETA[k][i] = THETA(pm, i, P);
      v.TABK[k][i] = HC(pm, i, P);
    }
  }
}

}  // namespace kovalin
