#include "model/chemistry/exchange.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/double8.h"

namespace kovalin {

namespace {

inline double single(double x) { return static_cast<double>(static_cast<float>(x)); }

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

void replay_exchange_messages(ProcessModel& pm, const ExchangeMessages& m) {
  // The ring keeps the last 30 lines and any 30 lines in a row fill all its
  // slots (its counter wraps at 900, a multiple of 30), so a line followed
  // by 30 more only advances the counter - unless it goes to the log, which
  // only the first of its kind can.
  auto advance = [&pm](long k) {
    if (k > 0) pm.io.COUNT10 = static_cast<int>((pm.io.COUNT10 - 1 + k) % 900) + 1;
  };
  const long prefix = std::max(0L, m.count - ExchangeMessages::kRing);
  long done = 0;  // messages of the prefix accounted for
  const int a = (m.first[2] >= 0 && (m.first[1] < 0 || m.first[2] < m.first[1])) ? 2 : 1;
  for (int kind : {a, 3 - a}) {
    const long i = m.first[static_cast<size_t>(kind)];
    if (i < 0 || i >= prefix) continue;
    advance(i - done);
    if (!(kind == 1 ? pm.chem.RTBISLOGGED1 : pm.chem.RTBISLOGGED2))
      emit_message(pm, static_cast<unsigned char>(kind));
    else
      advance(1);
    done = i + 1;
  }
  advance(prefix - done);
  for (long i = prefix; i < m.count; ++i)
    emit_message(pm, m.last[static_cast<size_t>(i % ExchangeMessages::kRing)]);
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

namespace {

using simd::d8;
using simd::Double8;

constexpr int kBlock = 8;  // compartments exchanged side by side

// The exchange steps of up to eight compartments (one per element), in
// solution units; formulas as in XSOLVE and CHANGE2, term for term.
struct ExchangeBlock {
  Double8 CA, MG, NA, K, AL, H;              // free cations
  Double8 XCA, XMG, XNA, XK, XAL, XH;        // exchanger
  Double8 tCA, tMG, tNA, tK, tAL, tH;        // totals
  Double8 hCA, hMG, hNA, hK, hAL, hH;        // 99.99 % of the totals
  Double8 lCA, lMG, lNA, lK, lAL, lH;        // 0.01 % of the totals
  Double8 sXCA, sXMG, sXNA, sXK, sXAL, sXH;  // exchanger at the start of the pass
  Double8 soln, cecadj;
  Double8 KC1, KC2, KC4, KC6, KC11;
  Double8 active;  // mask of the compartments still exchanging
  // Al against Na: the cubic and its bisection.
  Double8 T, xacc, A, B, C, D, rtb, dx, xmid, r;
};

KOVALIN_SIMD_INLINE Double8 fx8(Double8 x, const ExchangeBlock& p) {
  return ((p.D * x + p.C) * x + p.B) * x + p.A;
}

KOVALIN_SIMD_INLINE void xsolve_finish8(Double8 delta, Double8 T, Double8& S, Double8& X, Double8 active) {
  delta = select(isfinite(delta), delta, d8(0.0));
  const Double8 s = max(min(d8(0.9999) * T, S + delta), d8(0.0001) * T);
  if (simd::bits(active) == 0xFF) {
    S = s;
    X = T - s;
  } else {
    S = select(active, s, S);
    X = select(active, T - s, X);
  }
}

__attribute__((noinline)) void xsolve1_8(Double8 C, Double8& S, Double8& X, Double8 active) {
  const Double8 T = S + X;
  xsolve_finish8((C * X - S) / (C + d8(1.0)), T, S, X, active);
}

__attribute__((noinline)) void xsolve2_8(Double8 C, Double8& S, Double8& X, Double8 active) {
  const Double8 T = S + X;
  const Double8 c2 = C * C;
  const Double8 b = d8(2.0) * c2 * X + d8(1.0);
  const Double8 cterm = c2 * X * X - S;
  xsolve_finish8(d8(2.0) * cterm / (b + sqrt(b * b - d8(4.0) * c2 * cterm)), T, S, X, active);
}

__attribute__((noinline)) void change2_8(ExchangeBlock& p) {
  const Double8 one = d8(1.0), zero = d8(0.0), two = d8(2.0), three = d8(3.0);
  const Double8 a = p.active;
  const int on = simd::bits(a);
  const Double8 w = two * (p.CA + p.MG) + three * p.AL + p.NA + p.K + p.H;
  const int up = simd::bits(w >= p.soln) & on;
  // New solution amount within 0.01 % .. 99.99 % of the total (bounds
  // hi and lo); the exchanger holds the rest. Only the compartments still
  // exchanging change. Each new amount depends only on its own old amounts
  // and on w or v, computed before any change.
  auto store = [&](Double8 n, Double8& s, Double8& x, Double8 t, Double8 hi, Double8 lo)
      __attribute__((always_inline)) {
    n = max(min(n, hi), lo);
    if (on == 0xFF) {
      s = n;
      x = t - n;
    } else {
      s = select(a, n, s);
      x = select(a, t - n, x);
    }
  };
  if (up == on) {
    // Every solution above its charge: scale the solution.
    const Double8 fw = select(w > zero, one - (w - p.soln) / w, one);
    store(p.CA * fw, p.CA, p.XCA, p.tCA, p.hCA, p.lCA);
    store(p.MG * fw, p.MG, p.XMG, p.tMG, p.hMG, p.lMG);
    store(p.NA * fw, p.NA, p.XNA, p.tNA, p.hNA, p.lNA);
    store(p.K * fw, p.K, p.XK, p.tK, p.hK, p.lK);
    store(p.AL * fw, p.AL, p.XAL, p.tAL, p.hAL, p.lAL);
    store(p.H * fw, p.H, p.XH, p.tH, p.hH, p.lH);
    return;
  }
  const Double8 v = two * (p.XCA + p.XMG) + three * p.XAL + p.XNA + p.XK + p.XH;
  const Double8 fv = select(v > zero, one - (v - p.cecadj) / v, one);
  if (up == 0) {
    // Every exchanger off its capacity: scale the exchanger.
    store(p.tCA - p.XCA * fv, p.CA, p.XCA, p.tCA, p.hCA, p.lCA);
    store(p.tMG - p.XMG * fv, p.MG, p.XMG, p.tMG, p.hMG, p.lMG);
    store(p.tNA - p.XNA * fv, p.NA, p.XNA, p.tNA, p.hNA, p.lNA);
    store(p.tK - p.XK * fv, p.K, p.XK, p.tK, p.hK, p.lK);
    store(p.tAL - p.XAL * fv, p.AL, p.XAL, p.tAL, p.hAL, p.lAL);
    store(p.tH - p.XH * fv, p.H, p.XH, p.tH, p.hH, p.lH);
    return;
  }
  const Double8 u = simd::mask_of(up);
  const Double8 fw = select(w > zero, one - (w - p.soln) / w, one);
  store(select(u, p.CA * fw, p.tCA - p.XCA * fv), p.CA, p.XCA, p.tCA, p.hCA, p.lCA);
  store(select(u, p.MG * fw, p.tMG - p.XMG * fv), p.MG, p.XMG, p.tMG, p.hMG, p.lMG);
  store(select(u, p.NA * fw, p.tNA - p.XNA * fv), p.NA, p.XNA, p.tNA, p.hNA, p.lNA);
  store(select(u, p.K * fw, p.tK - p.XK * fv), p.K, p.XK, p.tK, p.hK, p.lK);
  store(select(u, p.AL * fw, p.tAL - p.XAL * fv), p.AL, p.XAL, p.tAL, p.hAL, p.lAL);
  store(select(u, p.H * fw, p.tH - p.XH * fv), p.H, p.XH, p.tH, p.hH, p.lH);
}

// Message m for every compartment set in mask, in the compartment's log.
void note_block(ProcessModel& pm, ExchangeLane* lanes, int n, int mask, unsigned char m) {
  for (int l = 0; l < n; ++l)
    if (mask >> l & 1) note_message(pm, lanes[l].log, m);
}

// The exchange passes of n <= kBlock compartments.
void exchange_block(ProcessModel& pm, ExchangeLane* lanes, int n) {
  // Elements beyond n repeat compartment 0 and never exchange.
  auto gather = [&](auto field) {
    double a[kBlock];
    for (int l = 0; l < kBlock; ++l) a[l] = field(lanes[l < n ? l : 0]);
    return simd::load(a);
  };
  ExchangeBlock p;
  p.CA = gather([](const ExchangeLane& L) { return L.sol.CA; });
  p.MG = gather([](const ExchangeLane& L) { return L.sol.MG; });
  p.NA = gather([](const ExchangeLane& L) { return L.sol.NA; });
  p.K = gather([](const ExchangeLane& L) { return L.sol.K; });
  p.AL = gather([](const ExchangeLane& L) { return L.sol.AL; });
  p.H = gather([](const ExchangeLane& L) { return L.sol.H; });
  p.XCA = gather([](const ExchangeLane& L) { return L.x.XCA; });
  p.XMG = gather([](const ExchangeLane& L) { return L.x.XMG; });
  p.XNA = gather([](const ExchangeLane& L) { return L.x.XNA; });
  p.XK = gather([](const ExchangeLane& L) { return L.x.XK; });
  p.XAL = gather([](const ExchangeLane& L) { return L.x.XAL; });
  p.XH = gather([](const ExchangeLane& L) { return L.x.XH; });
  p.tCA = gather([](const ExchangeLane& L) { return L.tot.CA; });
  p.tMG = gather([](const ExchangeLane& L) { return L.tot.MG; });
  p.tNA = gather([](const ExchangeLane& L) { return L.tot.NA; });
  p.tK = gather([](const ExchangeLane& L) { return L.tot.K; });
  p.tAL = gather([](const ExchangeLane& L) { return L.tot.AL; });
  p.tH = gather([](const ExchangeLane& L) { return L.tot.H; });
  const Double8 hi = d8(0.9999), lo = d8(0.0001);
  p.hCA = hi * p.tCA;
  p.hMG = hi * p.tMG;
  p.hNA = hi * p.tNA;
  p.hK = hi * p.tK;
  p.hAL = hi * p.tAL;
  p.hH = hi * p.tH;
  p.lCA = lo * p.tCA;
  p.lMG = lo * p.tMG;
  p.lNA = lo * p.tNA;
  p.lK = lo * p.tK;
  p.lAL = lo * p.tAL;
  p.lH = lo * p.tH;
  p.soln = gather([](const ExchangeLane& L) { return L.soln; });
  p.cecadj = gather([](const ExchangeLane& L) { return L.cecadj; });
  p.KC1 = gather([](const ExchangeLane& L) { return (*L.KC)[1]; });
  p.KC2 = gather([](const ExchangeLane& L) { return (*L.KC)[2]; });
  p.KC4 = gather([](const ExchangeLane& L) { return (*L.KC)[4]; });
  p.KC6 = gather([](const ExchangeLane& L) { return (*L.KC)[6]; });
  p.KC11 = gather([](const ExchangeLane& L) { return (*L.KC)[11]; });
  p.active = simd::mask_of((1 << n) - 1);
  p.r = d8(0.0);

  const Double8 zero = d8(0.0), two = d8(2.0), three = d8(3.0);
  for (int pass = 1; pass <= 5 && simd::bits(p.active); ++pass) {
    const Double8 on = p.active;
    p.sXCA = p.XCA;
    p.sXMG = p.XMG;
    p.sXNA = p.XNA;
    p.sXK = p.XK;
    p.sXAL = p.XAL;
    p.sXH = p.XH;
    // Ca against Mg.
    xsolve2_8(sqrt(p.MG) * p.KC1 / p.XMG, p.CA, p.XCA, on);
    change2_8(p);
    // Na against Ca.
    xsolve1_8(sqrt(p.CA) * p.KC2 / (two * p.XCA), p.NA, p.XNA, on);
    change2_8(p);
    // K against Na.
    xsolve1_8(p.NA / (p.XNA * p.KC6), p.K, p.XK, on);
    change2_8(p);
    // Mg against K.
    xsolve2_8(two * p.K / (p.XK * p.KC4), p.MG, p.XMG, on);
    change2_8(p);
    // K against Na again.
    xsolve1_8(p.NA / (p.XNA * p.KC6), p.K, p.XK, on);
    change2_8(p);
    // Al against Na; the exchanged Al counts three equivalents per mol. The
    // cubic C^3 (X - d)^3 = S + d is solved by bisection (at most 40
    // halvings), all compartments halving together.
    {
      const Double8 C = three * p.NA * p.KC11 / p.XNA;
      const Double8 S = p.AL, X = p.XAL;
      p.T = S + X;
      const Double8 c3 = C * C * C;
      p.xacc = p.T / d8(1000.0);
      p.A = c3 * X * X * X - S;
      p.B = d8(-3.0) * c3 * X * X - d8(1.0);
      p.C = three * c3 * X;
      p.D = -c3;
      const Double8 X1 = -S, X2 = X;
      const Double8 f1 = fx8(X1, p), f2 = fx8(X2, p);
      const Double8 same = ((f1 >= zero) & (f2 >= zero)) | ((f1 <= zero) & (f2 <= zero));
      const Double8 low = f1 < zero;
      p.rtb = select(low, X1, X2);
      p.dx = select(low, X2 - X1, X1 - X2);
      p.xmid = p.rtb;
      const Double8 fail = same & on;
      if (const int b = simd::bits(fail)) note_block(pm, lanes, n, b, 1);
      p.r = select(fail, d8(-999.0), p.r);
      Double8 bisecting = andnot(same, on);
      for (int j = 1; j <= 40 && simd::bits(bisecting); ++j) {
        const Double8 dx = p.dx * d8(0.5);
        const Double8 xmid = p.rtb + dx;
        const Double8 fmid = fx8(xmid, p);
        const Double8 rtb = select(fmid <= zero, xmid, p.rtb);
        const Double8 done = (fabs(dx) < p.xacc) | (fmid == zero);
        p.dx = select(bisecting, dx, p.dx);
        p.xmid = select(bisecting, xmid, p.xmid);
        p.rtb = select(bisecting, rtb, p.rtb);
        p.r = select(bisecting & done, rtb, p.r);
        bisecting = andnot(done, bisecting);
      }
      if (const int b = simd::bits(bisecting)) {
        note_block(pm, lanes, n, b, 2);
        p.r = select(bisecting, p.xmid, p.r);
      }
      const Double8 delta = select(p.r == d8(-999.0), zero, p.r);
      xsolve_finish8(delta, p.T, p.AL, p.XAL, on);
      change2_8(p);
    }
    const Double8 moved = fabs(p.XCA - p.sXCA) + fabs(p.XMG - p.sXMG) + fabs(p.XNA - p.sXNA) +
                          fabs(p.XK - p.sXK) + fabs(p.XAL - p.sXAL) + fabs(p.XH - p.sXH);
    if (pass > 1) p.active = andnot(moved < d8(0.01) * p.cecadj, p.active);
  }

  for (int l = 0; l < n; ++l) {
    ExchangeLane& L = lanes[l];
    L.sol = FreeCations{get(p.CA, l), get(p.MG, l), get(p.NA, l),
                        get(p.K, l),  get(p.AL, l), get(p.H, l)};
    L.x.XCA = get(p.XCA, l);
    L.x.XMG = get(p.XMG, l);
    L.x.XNA = get(p.XNA, l);
    L.x.XK = get(p.XK, l);
    L.x.XAL = get(p.XAL, l);
    L.x.XH = get(p.XH, l);
  }
}

}  // namespace

void XCHANG2_lanes(ProcessModel& pm, ExchangeLane* lanes, int n) {
  // Into mol per litre of solution.
  for (int l = 0; l < n; ++l) {
    ExchangeLane& L = lanes[l];
    const Exchanger& ex = *L.ex;
    const double fac = L.BD / L.THETA;
    L.fac = fac;
    L.x.XCA = ex.XCA * fac / 2.0;
    L.x.XMG = ex.XMG * fac / 2.0;
    L.x.XNA = ex.XNA * fac;
    L.x.XK = ex.XK * fac;
    L.x.XAL = ex.XAL * fac / 3.0;
    L.x.XH = ex.XH * fac;
    L.x.CEC = 0.0;
    L.cecadj = ex.CEC * fac;
    L.tot = FreeCations{L.sol.CA + L.x.XCA, L.sol.MG + L.x.XMG, L.sol.NA + L.x.XNA,
                        L.sol.K + L.x.XK,   L.sol.AL + L.x.XAL, L.sol.H + L.x.XH};
    L.soln = solution_charge(L.sol);
  }

  for (int i = 0; i < n; i += kBlock) exchange_block(pm, lanes + i, std::min(kBlock, n - i));

  // Back to eq/kg.
  for (int l = 0; l < n; ++l) {
    ExchangeLane& L = lanes[l];
    Exchanger& ex = *L.ex;
    ex.XCA = L.x.XCA * 2.0 / L.fac;
    ex.XMG = L.x.XMG * 2.0 / L.fac;
    ex.XNA = L.x.XNA / L.fac;
    ex.XK = L.x.XK / L.fac;
    ex.XAL = L.x.XAL * 3.0 / L.fac;
    ex.XH = L.x.XH / L.fac;
  }
}

void XCHANG2(ProcessModel& pm, FreeCations& sol, Exchanger& ex, double BD, double THETA,
             Selectivity& KC, int NN1) {
  if (NN1 == 1) {
    // Calibrate the coefficients from the given solution and exchanger.
    const double sca = std::sqrt(sol.CA), smg = std::sqrt(sol.MG), cal = std::cbrt(sol.AL);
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
    const double val = std::cbrt(sol.AL) / KC[7];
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
