#include "model/chemistry/exchange.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "core/dmath.h"
#include "model/chemistry/exchange_group.h"
#include "core/numerics.h"

namespace kovalin {

namespace {

// Gapon coefficient num/den, keeping the old value when it is undefined.
inline double coefficient(double num, double den, double old) {
  const double k = num / den;
  return (den != 0.0 && std::isfinite(k)) ? k : old;
}

void log_line(ProcessModel& pm, const std::string& text, bool& logged) {
  if (!logged) {
    WWRITELN(pm, text);
    logged = true;
  }
  WWWRITELN(pm, text);
}

// Bisection messages: 1 no root inside the interval, 2 no convergence.
void emit_message(ProcessModel& pm, unsigned char m) {
  static const std::string no_root =
      "root not inside bisectioning interval; Initial value was kept.";
  static const std::string no_convergence =
      "No convergence in bisectioning (more iterations needed); Last value was taken.";
  if (m == 1)
    log_line(pm, no_root, pm.chem.RTBISLOGGED1);
  else
    log_line(pm, no_convergence, pm.chem.RTBISLOGGED2);
}

inline void note_message(ProcessModel& pm, ExchangeMessages* log, unsigned char m) {
  if (log)
    log->record(m);
  else
    emit_message(pm, m);
}

// Exchanger charge in solution units (Ca, Mg per mol x2, Al x3).
inline double exchanger_charge(const Exchanger& x) {
  return 2.0 * (x.XCA + x.XMG) + 3.0 * x.XAL + x.XNA + x.XK + x.XH;
}
inline double solution_charge(const FreeCations& s) {
  return 2.0 * (s.CA + s.MG) + 3.0 * s.AL + s.NA + s.K + s.H;
}

// State of a bisection on FX: current low end, step and last midpoint.
struct Bisection {
  double rtb = 0, dx = 0, xmid = 0;
};

// Starts the bisection; false when FX has the same sign at both ends
// (compared by sign: the product of two tiny values can underflow to zero).
inline bool bisection_start(double X1, double X2, double A, double B, double C, double D,
                            Bisection& b) {
  const double f1 = FX(X1, A, B, C, D);
  const double f2 = FX(X2, A, B, C, D);
  if ((f1 >= 0.0 && f2 >= 0.0) || (f1 <= 0.0 && f2 <= 0.0)) return false;
  if (f1 < 0.0) {
    b.rtb = X1;
    b.dx = X2 - X1;
  } else {
    b.rtb = X2;
    b.dx = X1 - X2;
  }
  b.xmid = b.rtb;
  return true;
}

// One halving; true when the root is found (it is then b.rtb).
inline bool bisection_step(Bisection& b, double XACC, double A, double B, double C, double D) {
  b.dx *= 0.5;
  b.xmid = b.rtb + b.dx;
  const double fmid = FX(b.xmid, A, B, C, D);
  if (fmid <= 0.0) b.rtb = b.xmid;
  return std::fabs(b.dx) < XACC || fmid == 0.0;
}

// New solution amount S + delta within 0.01 % .. 99.99 % of the total T.
inline void xsolve_finish(double delta, double T, double& S, double& X) {
  if (!std::isfinite(delta)) delta = 0.0;  // an undefined coefficient moves nothing
  S = std::max(std::min(0.9999 * T, S + delta), 0.0001 * T);
  X = T - S;
}

// C (X - d) = S + d.
inline void xsolve1(double C, double& S, double& X) {
  const double T = S + X;
  xsolve_finish((C * X - S) / (C + 1.0), T, S, X);
}

// C^2 (X - d)^2 = S + d: the smaller root of C^2 d^2 - b d + (C^2 X^2 - S) = 0,
// written in the form that stays accurate when C is small.
inline void xsolve2(double C, double& S, double& X) {
  const double T = S + X;
  const double c2 = C * C;
  const double b = 2.0 * c2 * X + 1.0;
  const double cterm = c2 * X * X - S;
  xsolve_finish(2.0 * cterm / (b + std::sqrt(b * b - 4.0 * c2 * cterm)), T, S, X);
}

// Coefficients of C^3 (X - d)^3 = S + d as the cubic FX in d.
struct Cubic {
  double X1, X2, XACC, A, B, C, D;
};
inline Cubic xsolve3_cubic(double CCONST, double S, double X, double T) {
  const double c3 = CCONST * CCONST * CCONST;
  return {-S, X, T / 1000.0, c3 * X * X * X - S, -3.0 * c3 * X * X - 1.0, 3.0 * c3 * X, -c3};
}

inline void change2(FreeCations& sol, Exchanger& ex, const FreeCations& tot, double SOLN,
                    double CECADJ) {
  const double w = solution_charge(sol);
  // Solution and exchanger each keep between 0.01 % and 99.99 % of a total,
  // as in the binary exchange, so no amount can turn negative when the
  // exchange capacity and the cation totals do not match.
  auto bound = [](double s, double t) { return std::max(std::min(s, 0.9999 * t), 0.0001 * t); };
  if (w >= SOLN) {
    const double f = w > 0.0 ? 1.0 - (w - SOLN) / w : 1.0;
    sol.CA = bound(sol.CA * f, tot.CA);
    sol.MG = bound(sol.MG * f, tot.MG);
    sol.NA = bound(sol.NA * f, tot.NA);
    sol.K = bound(sol.K * f, tot.K);
    sol.AL = bound(sol.AL * f, tot.AL);
    sol.H = bound(sol.H * f, tot.H);
  } else {
    const double v = exchanger_charge(ex);
    const double f = v > 0.0 ? 1.0 - (v - CECADJ) / v : 1.0;
    sol.CA = bound(tot.CA - ex.XCA * f, tot.CA);
    sol.MG = bound(tot.MG - ex.XMG * f, tot.MG);
    sol.NA = bound(tot.NA - ex.XNA * f, tot.NA);
    sol.K = bound(tot.K - ex.XK * f, tot.K);
    sol.AL = bound(tot.AL - ex.XAL * f, tot.AL);
    sol.H = bound(tot.H - ex.XH * f, tot.H);
  }
  ex.XCA = tot.CA - sol.CA;
  ex.XMG = tot.MG - sol.MG;
  ex.XNA = tot.NA - sol.NA;
  ex.XK = tot.K - sol.K;
  ex.XAL = tot.AL - sol.AL;
  ex.XH = tot.H - sol.H;
}

}  // namespace

void replay_exchange_messages(ProcessModel& pm, const ExchangeMessages& m, long later) {
  // The ring keeps the last 30 lines and any 30 lines in a row fill all its
  // slots (its counter wraps at 900, a multiple of 30), so a line followed
  // by 30 more, of this replay or later ones, only advances the counter -
  // unless it goes to the log, which only the first of its kind can.
  const long keep = std::max(0L, ExchangeMessages::kRing - later);
  const long prefix = std::max(0L, m.count - keep);
  long done = 0;  // messages of the prefix accounted for
  const int a = (m.first[2] >= 0 && (m.first[1] < 0 || m.first[2] < m.first[1])) ? 2 : 1;
  for (int kind : {a, 3 - a}) {
    const long i = m.first[static_cast<size_t>(kind)];
    if (i < 0 || i >= prefix) continue;
    advance_ring(pm, i - done);
    if (!(kind == 1 ? pm.chem.RTBISLOGGED1 : pm.chem.RTBISLOGGED2))
      emit_message(pm, static_cast<unsigned char>(kind));
    else
      advance_ring(pm, 1);
    done = i + 1;
  }
  advance_ring(pm, prefix - done);
  for (long i = prefix; i < m.count; ++i)
    emit_message(pm, m.kind(i));
}

double RTBIS(ProcessModel& pm, double X1, double X2, double XACC, double A, double B, double C,
             double D) {
  Bisection b;
  if (!bisection_start(X1, X2, A, B, C, D, b)) {
    emit_message(pm, 1);
    return -999.0;
  }
  for (int j = 1; j <= 40; ++j)
    if (bisection_step(b, XACC, A, B, C, D)) return b.rtb;
  emit_message(pm, 2);
  return b.xmid;
}

void XSOLVE(ProcessModel& pm, double CCONST, double& S, double& X, int NVAL) {
  if (NVAL == 1) {
    xsolve1(CCONST, S, X);
  } else if (NVAL == 2) {
    xsolve2(CCONST, S, X);
  } else {
    const double T = S + X;
    double delta = 0.0;
    if (NVAL == 3) {
      const Cubic q = xsolve3_cubic(CCONST, S, X, T);
      const double r = RTBIS(pm, q.X1, q.X2, q.XACC, q.A, q.B, q.C, q.D);
      delta = (r == -999.0) ? 0.0 : r;
    }
    xsolve_finish(delta, T, S, X);
  }
}

void CHANGE2(FreeCations& sol, Exchanger& ex, const FreeCations& tot, double SOLN, double CECADJ) {
  change2(sol, ex, tot, SOLN, CECADJ);
}

ExchangeKernel exchange_kernel(SimdLevel level) {
  return kernel_for(level, simd_kernels::exchange_portable, simd_kernels::exchange_sse2,
                    simd_kernels::exchange_avx2, simd_kernels::exchange_avx512);
}

void XCHANG2_group(ProcessModel& pm, ExchangeGroup& g, ExchangeMessages* const* logs,
                   PendingNoRoot* pending) {
  exchange_kernel(pm.link.SIMD)(g);
  record_exchange_messages(pm, g, logs, pending);
}

void flush_pending_messages(PendingNoRoot& pending, ExchangeMessages* const* logs) {
  for (std::uint64_t b = pending.any(); b; b &= b - 1) {
    const int c = std::countr_zero(b);
    logs[c]->record_run(1, pending.take(c));
  }
}

void record_exchange_messages(ProcessModel& pm, const ExchangeGroup& g,
                              ExchangeMessages* const* logs, PendingNoRoot* pending) {
  unsigned long long raised[2] = {0, 0};
  for (int pass = 0; pass < ExchangeGroup::kPasses; ++pass) {
    raised[0] |= g.msg[pass][0];
    raised[1] |= g.msg[pass][1];
  }
  const unsigned long long any = raised[0] | raised[1];
  if (!any) return;
  bool direct = false;
  for (unsigned long long b = any; b; b &= b - 1) direct |= logs[std::countr_zero(b)] == nullptr;
  if (direct) {
    // Messages logged at once, in the order the passes raise them: in each
    // pass the compartments without a root, then those without convergence.
    for (int pass = 0; pass < ExchangeGroup::kPasses; ++pass)
      for (unsigned char m : {1, 2})
        for (unsigned long long b = g.msg[pass][m - 1]; b; b &= b - 1)
          note_message(pm, logs[std::countr_zero(b)], m);
    return;
  }
  // Each compartment has a log of its own, so only the order of its own
  // messages matters: compartment by compartment, the passes in turn. Most
  // raise only "no root" (kind 1): they wait as counts, in the caller's
  // pending or, without one, until the end of this step.
  PendingNoRoot own;
  PendingNoRoot& wait = pending ? *pending : own;
  const unsigned long long only1 = raised[0] & ~raised[1];
  for (int pass = 0; pass < ExchangeGroup::kPasses; ++pass) wait.add(g.msg[pass][0] & only1);
  for (unsigned long long b = raised[1]; b; b &= b - 1) {
    const int c = std::countr_zero(b);
    ExchangeMessages& log = *logs[c];
    log.record_run(1, wait.take(c));
    for (int pass = 0; pass < ExchangeGroup::kPasses; ++pass)
      for (unsigned char m : {1, 2})
        if (g.msg[pass][m - 1] >> c & 1) log.record(m);
  }
  if (!pending) flush_pending_messages(own, logs);
}

void XCHANG2_lanes(ProcessModel& pm, ExchangeLane* lanes, int n) {
  ExchangeGroup g;
  ExchangeMessages* logs[ExchangeGroup::kMax];
  for (int i0 = 0; i0 < n; i0 += ExchangeGroup::kMax) {
    ExchangeLane* ls = lanes + i0;
    g.n = std::min(ExchangeGroup::kMax, n - i0);
    for (int l = 0; l < g.n; ++l) {
      const ExchangeLane& L = ls[l];
      g.CA[l] = L.sol.CA;
      g.MG[l] = L.sol.MG;
      g.NA[l] = L.sol.NA;
      g.K[l] = L.sol.K;
      g.AL[l] = L.sol.AL;
      g.H[l] = L.sol.H;
      put_exchanger(g, l, *L.ex, L.BD / L.THETA);
      g.KC1[l] = (*L.KC)[1];
      g.KC2[l] = (*L.KC)[2];
      g.KC4[l] = (*L.KC)[4];
      g.KC6[l] = (*L.KC)[6];
      g.KC11[l] = (*L.KC)[11];
      logs[l] = L.log;
    }
    XCHANG2_group(pm, g, logs);
    for (int l = 0; l < g.n; ++l) {
      ExchangeLane& L = ls[l];
      L.sol = FreeCations{g.CA[l], g.MG[l], g.NA[l], g.K[l], g.AL[l], g.H[l]};
      get_exchanger(g, l, *L.ex);
    }
  }
}

void XCHANG2(ProcessModel& pm, FreeCations& sol, Exchanger& ex, double BD, double THETA,
             Selectivity& KC, int NN1) {
  if (NN1 == 1) {
    // Calibrate the coefficients from the given solution and exchanger.
    const double sca = std::sqrt(sol.CA), smg = std::sqrt(sol.MG), cal = dm::cbrt(sol.AL);
    KC[1] = coefficient(sca * ex.XMG, smg * ex.XCA, KC[1]);
    KC[2] = coefficient(sol.NA * ex.XCA, sca * ex.XNA, KC[2]);
    KC[3] = coefficient(sol.K * ex.XCA, sca * ex.XK, KC[3]);
    KC[4] = coefficient(sol.K * ex.XMG, smg * ex.XK, KC[4]);
    KC[5] = coefficient(sol.NA * ex.XMG, smg * ex.XNA, KC[5]);
    KC[6] = coefficient(sol.NA * ex.XK, sol.K * ex.XNA, KC[6]);
    KC[7] = coefficient(cal * ex.XCA, sca * ex.XAL, KC[7]);
    KC[8] = coefficient(sol.H * ex.XCA, sca * ex.XH, KC[8]);
    KC[9] = coefficient(cal * ex.XMG, smg * ex.XAL, KC[9]);
    KC[10] = coefficient(cal * ex.XK, sol.K * ex.XAL, KC[10]);
    KC[11] = coefficient(cal * ex.XNA, sol.NA * ex.XAL, KC[11]);
    KC[12] = coefficient(sol.H * ex.XMG, smg * ex.XH, KC[12]);
    KC[13] = coefficient(sol.H * ex.XK, sol.K * ex.XH, KC[13]);
    KC[14] = coefficient(sol.H * ex.XNA, sol.NA * ex.XH, KC[14]);
    KC[15] = coefficient(sol.H * ex.XAL, cal * ex.XH, KC[15]);
    return;
  }
  if (NN1 == 2) {
    // Exchanger composition that satisfies the Gapon relations with the
    // given solution and sums to CEC. Each weight is the cation's share
    // relative to Ca, multiplied by sqrt(Ca).
    const double vca = std::sqrt(sol.CA);
    const double vmg = KC[1] * std::sqrt(sol.MG);
    const double vna = sol.NA / KC[2];
    const double vk = sol.K / KC[3];
    const double vh = sol.H / KC[8];
    const double val = dm::cbrt(sol.AL) / KC[7];
    const double sum = vca + vmg + vna + vk + vh + val;
    if (!(sum > 0.0) || !std::isfinite(sum)) return;
    const double f = ex.CEC / sum;
    ex.XCA = f * vca;
    ex.XMG = f * vmg;
    ex.XNA = f * vna;
    ex.XK = f * vk;
    ex.XH = f * vh;
    ex.XAL = f * val;
    return;
  }

  // Exchange step.
  ExchangeLane lane;
  lane.sol = sol;
  lane.ex = &ex;
  lane.KC = &KC;
  lane.BD = BD;
  lane.THETA = THETA;
  XCHANG2_lanes(pm, &lane, 1);
  sol = lane.sol;
}

void SINK(double CAT, double AN, double SP, double& X2, double& X3) {
  const double sum = CAT + AN;
  const double root = std::sqrt(std::max(sum * sum - 4.0 * (CAT * AN - SP), 0.0));
  X3 = (sum + root) / 2.0;
  // The product of the roots is CAT*AN - SP; this form keeps the small root
  // accurate when SP is far below CAT*AN.
  X2 = X3 != 0.0 ? (CAT * AN - SP) / X3 : (sum - root) / 2.0;
}

void PRECIP(double SPS, double& PPTS, double& CATS, double& ANS, double& TCATS, double& TANS,
            int /*ITYPE*/) {
  double x2 = 0.0, x3 = 0.0;
  SINK(CATS, ANS, SPS, x2, x3);
  if (CATS * ANS > SPS) {
    const double x = single(std::min(std::max(x3, 0.0), std::max(x2, 0.0)));
    CATS -= x;
    ANS -= x;
    TCATS -= x;
    TANS -= x;
    PPTS += x;
  }
}

}  // namespace kovalin
