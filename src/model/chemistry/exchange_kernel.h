// The exchange passes of a group, written once over the lane type and
// compiled once per instruction set (exchange_kernel_*.cpp, each in its own
// namespace so that no inline code is shared between sets). Formulas as in
// XSOLVE and CHANGE2, term for term; compartments run in the elements of the
// lane type, so that the long chains of divisions and roots of independent
// compartments overlap.
#pragma once

// Included once by each kernel's translation unit; it uses nothing from the
// standard library, so that no code compiled for one set is shared.

#include "core/detmath.h"
#include "core/lanes.h"
#include "model/chemistry/exchange_group.h"

namespace KOVALIN_KERNEL_NAMESPACE {
namespace {

using kovalin::ExchangeGroup;
using namespace kovalin::simd;

template <class V>
struct Block {
  V CA, MG, NA, K, AL, H;              // free cations
  V XCA, XMG, XNA, XK, XAL, XH;        // exchanger
  V tCA, tMG, tNA, tK, tAL, tH;        // totals
  V hCA, hMG, hNA, hK, hAL, hH;        // 99.99 % of the totals
  V lCA, lMG, lNA, lK, lAL, lH;        // 0.01 % of the totals
  V sXCA, sXMG, sXNA, sXK, sXAL, sXH;  // exchanger at the start of the pass
  V soln, cecadj;
  V KC1, KC2, KC4, KC6, KC11;
  V active;  // mask of the compartments still exchanging
  unsigned all = 0;  // bits of every element
  // Al against Na: the cubic and its bisection.
  V T, xacc, A, B, C, D, rtb, dx, xmid, r;
};

template <class V>
KOVALIN_LANE_INLINE V fx(V x, const Block<V>& p) {
  return ((p.D * x + p.C) * x + p.B) * x + p.A;
}

template <class V>
KOVALIN_LANE_INLINE void xsolve_finish(const Block<V>& p, V delta, V T, V& S, V& X, V active) {
  delta = select(isfinite(delta), delta, splat<V>(0.0));
  const V s = max(min(splat<V>(0.9999) * T, S + delta), splat<V>(0.0001) * T);
  if (bits(active) == p.all) {
    S = s;
    X = T - s;
  } else {
    S = select(active, s, S);
    X = select(active, T - s, X);
  }
}

template <class V>
__attribute__((noinline)) void xsolve1(const Block<V>& p, V C, V& S, V& X, V active) {
  const V T = S + X;
  xsolve_finish(p, (C * X - S) / (C + splat<V>(1.0)), T, S, X, active);
}

template <class V>
__attribute__((noinline)) void xsolve2(const Block<V>& p, V C, V& S, V& X, V active) {
  const V T = S + X;
  const V c2 = C * C;
  const V b = splat<V>(2.0) * c2 * X + splat<V>(1.0);
  const V cterm = c2 * X * X - S;
  xsolve_finish(p, splat<V>(2.0) * cterm / (b + sqrt(b * b - splat<V>(4.0) * c2 * cterm)), T, S,
                X, active);
}

// New solution amount n within 0.01 % .. 99.99 % of the total (bounds hi
// and lo); the exchanger holds the rest. Only the compartments still
// exchanging change.
template <class V>
KOVALIN_LANE_INLINE void store_amount(const Block<V>& p, unsigned on, V n, V& s, V& x, V t, V hi,
                                      V lo) {
  n = max(min(n, hi), lo);
  if (on == p.all) {
    s = n;
    x = t - n;
  } else {
    s = select(p.active, n, s);
    x = select(p.active, t - n, x);
  }
}

template <class V>
__attribute__((noinline)) void change2(Block<V>& p) {
  const V one = splat<V>(1.0), zero = splat<V>(0.0), two = splat<V>(2.0), three = splat<V>(3.0);
  const unsigned on = bits(p.active);
  const V w = two * (p.CA + p.MG) + three * p.AL + p.NA + p.K + p.H;
  const unsigned up = bits(w >= p.soln) & on;
  // Each new amount depends only on its own old amounts and on w or v,
  // computed before any change.
  if (up == on) {
    // Every solution above its charge: scale the solution.
    const V fw = select(w > zero, one - (w - p.soln) / w, one);
    store_amount(p, on, p.CA * fw, p.CA, p.XCA, p.tCA, p.hCA, p.lCA);
    store_amount(p, on, p.MG * fw, p.MG, p.XMG, p.tMG, p.hMG, p.lMG);
    store_amount(p, on, p.NA * fw, p.NA, p.XNA, p.tNA, p.hNA, p.lNA);
    store_amount(p, on, p.K * fw, p.K, p.XK, p.tK, p.hK, p.lK);
    store_amount(p, on, p.AL * fw, p.AL, p.XAL, p.tAL, p.hAL, p.lAL);
    store_amount(p, on, p.H * fw, p.H, p.XH, p.tH, p.hH, p.lH);
    return;
  }
  const V v = two * (p.XCA + p.XMG) + three * p.XAL + p.XNA + p.XK + p.XH;
  const V fv = select(v > zero, one - (v - p.cecadj) / v, one);
  if (up == 0) {
    // Every exchanger off its capacity: scale the exchanger.
    store_amount(p, on, p.tCA - p.XCA * fv, p.CA, p.XCA, p.tCA, p.hCA, p.lCA);
    store_amount(p, on, p.tMG - p.XMG * fv, p.MG, p.XMG, p.tMG, p.hMG, p.lMG);
    store_amount(p, on, p.tNA - p.XNA * fv, p.NA, p.XNA, p.tNA, p.hNA, p.lNA);
    store_amount(p, on, p.tK - p.XK * fv, p.K, p.XK, p.tK, p.hK, p.lK);
    store_amount(p, on, p.tAL - p.XAL * fv, p.AL, p.XAL, p.tAL, p.hAL, p.lAL);
    store_amount(p, on, p.tH - p.XH * fv, p.H, p.XH, p.tH, p.hH, p.lH);
    return;
  }
  const V u = mask_of<V>(up);
  const V fw = select(w > zero, one - (w - p.soln) / w, one);
  store_amount(p, on, select(u, p.CA * fw, p.tCA - p.XCA * fv), p.CA, p.XCA, p.tCA, p.hCA, p.lCA);
  store_amount(p, on, select(u, p.MG * fw, p.tMG - p.XMG * fv), p.MG, p.XMG, p.tMG, p.hMG, p.lMG);
  store_amount(p, on, select(u, p.NA * fw, p.tNA - p.XNA * fv), p.NA, p.XNA, p.tNA, p.hNA, p.lNA);
  store_amount(p, on, select(u, p.K * fw, p.tK - p.XK * fv), p.K, p.XK, p.tK, p.hK, p.lK);
  store_amount(p, on, select(u, p.AL * fw, p.tAL - p.XAL * fv), p.AL, p.XAL, p.tAL, p.hAL, p.lAL);
  store_amount(p, on, select(u, p.H * fw, p.tH - p.XH * fv), p.H, p.XH, p.tH, p.hH, p.lH);
}

// The elements of a lane value in memory (the vector types may alias
// anything, so they can be read and written as doubles).
template <class V>
KOVALIN_LANE_INLINE double* elems(V& x) {
  return reinterpret_cast<double*>(&x);
}

// The exchange passes of every compartment of the group. Each element of
// the lane type runs one compartment at a time; an element whose
// compartment has finished its passes (converged or at the last pass)
// hands its results back and takes the next waiting compartment, so that
// the elements stay busy whatever the number of passes of each. Each
// compartment's operations and pass numbers are those it has alone: the
// elements never mix, and a pass changes only the elements still
// exchanging.
template <class V>
__attribute__((noinline)) void exchange_stream(ExchangeGroup& g) {
  constexpr int N = V::N;
  int comp[N];     // compartment in each element
  int pass_of[N];  // its pass
  int next = 0;
  unsigned busy = 0;
  for (int l = 0; l < N; ++l) {
    comp[l] = 0;
    pass_of[l] = 1;
    if (next < g.n) {
      comp[l] = next++;
      busy |= 1u << l;
    }
  }
  Block<V> p;
  p.all = N >= 32 ? ~0u : (1u << N) - 1;
  const V zero = splat<V>(0.0), two = splat<V>(2.0), three = splat<V>(3.0);
  // Element l takes compartment comp[l].
  auto take = [&](int l) {
    const int c = comp[l];
    elems(p.CA)[l] = g.CA[c];
    elems(p.MG)[l] = g.MG[c];
    elems(p.NA)[l] = g.NA[c];
    elems(p.K)[l] = g.K[c];
    elems(p.AL)[l] = g.AL[c];
    elems(p.H)[l] = g.H[c];
    elems(p.XCA)[l] = g.XCA[c];
    elems(p.XMG)[l] = g.XMG[c];
    elems(p.XNA)[l] = g.XNA[c];
    elems(p.XK)[l] = g.XK[c];
    elems(p.XAL)[l] = g.XAL[c];
    elems(p.XH)[l] = g.XH[c];
    elems(p.tCA)[l] = g.tCA[c];
    elems(p.tMG)[l] = g.tMG[c];
    elems(p.tNA)[l] = g.tNA[c];
    elems(p.tK)[l] = g.tK[c];
    elems(p.tAL)[l] = g.tAL[c];
    elems(p.tH)[l] = g.tH[c];
    elems(p.hCA)[l] = 0.9999 * g.tCA[c];
    elems(p.hMG)[l] = 0.9999 * g.tMG[c];
    elems(p.hNA)[l] = 0.9999 * g.tNA[c];
    elems(p.hK)[l] = 0.9999 * g.tK[c];
    elems(p.hAL)[l] = 0.9999 * g.tAL[c];
    elems(p.hH)[l] = 0.9999 * g.tH[c];
    elems(p.lCA)[l] = 0.0001 * g.tCA[c];
    elems(p.lMG)[l] = 0.0001 * g.tMG[c];
    elems(p.lNA)[l] = 0.0001 * g.tNA[c];
    elems(p.lK)[l] = 0.0001 * g.tK[c];
    elems(p.lAL)[l] = 0.0001 * g.tAL[c];
    elems(p.lH)[l] = 0.0001 * g.tH[c];
    elems(p.soln)[l] = g.soln[c];
    elems(p.cecadj)[l] = g.cecadj[c];
    elems(p.KC1)[l] = g.KC1[c];
    elems(p.KC2)[l] = g.KC2[c];
    elems(p.KC4)[l] = g.KC4[c];
    elems(p.KC6)[l] = g.KC6[c];
    elems(p.KC11)[l] = g.KC11[c];
  };
  // Element l hands compartment comp[l] back.
  auto hand_back = [&](int l) {
    const int c = comp[l];
    g.CA[c] = elems(p.CA)[l];
    g.MG[c] = elems(p.MG)[l];
    g.NA[c] = elems(p.NA)[l];
    g.K[c] = elems(p.K)[l];
    g.AL[c] = elems(p.AL)[l];
    g.H[c] = elems(p.H)[l];
    g.XCA[c] = elems(p.XCA)[l];
    g.XMG[c] = elems(p.XMG)[l];
    g.XNA[c] = elems(p.XNA)[l];
    g.XK[c] = elems(p.XK)[l];
    g.XAL[c] = elems(p.XAL)[l];
    g.XH[c] = elems(p.XH)[l];
  };
  for (int l = 0; l < N; ++l) take(l);  // idle elements hold compartment 0
  p.active = mask_of<V>(busy);
  p.r = zero;

  // Message m for the elements set in mask, at their own pass.
  auto note = [&](unsigned mask, unsigned char m) {
    for (int l = 0; l < N; ++l)
      if (mask >> l & 1) g.msg[pass_of[l] - 1][comp[l]] = m;
  };

  while (busy) {
    const V on = p.active;
    p.sXCA = p.XCA;
    p.sXMG = p.XMG;
    p.sXNA = p.XNA;
    p.sXK = p.XK;
    p.sXAL = p.XAL;
    p.sXH = p.XH;
    // Ca against Mg.
    xsolve2(p, sqrt(p.MG) * p.KC1 / p.XMG, p.CA, p.XCA, on);
    change2(p);
    // Na against Ca.
    xsolve1(p, sqrt(p.CA) * p.KC2 / (two * p.XCA), p.NA, p.XNA, on);
    change2(p);
    // K against Na.
    xsolve1(p, p.NA / (p.XNA * p.KC6), p.K, p.XK, on);
    change2(p);
    // Mg against K.
    xsolve2(p, two * p.K / (p.XK * p.KC4), p.MG, p.XMG, on);
    change2(p);
    // K against Na again.
    xsolve1(p, p.NA / (p.XNA * p.KC6), p.K, p.XK, on);
    change2(p);
    // Al against Na; the exchanged Al counts three equivalents per mol. The
    // cubic C^3 (X - d)^3 = S + d is solved by bisection (at most 40
    // halvings), all compartments halving together.
    {
      const V C = three * p.NA * p.KC11 / p.XNA;
      const V S = p.AL, X = p.XAL;
      p.T = S + X;
      const V c3 = C * C * C;
      p.xacc = p.T / splat<V>(1000.0);
      p.A = c3 * X * X * X - S;
      p.B = splat<V>(-3.0) * c3 * X * X - splat<V>(1.0);
      p.C = three * c3 * X;
      p.D = -c3;
      const V X1 = -S, X2 = X;
      const V f1 = fx(X1, p), f2 = fx(X2, p);
      const V same = ((f1 >= zero) & (f2 >= zero)) | ((f1 <= zero) & (f2 <= zero));
      const V low = f1 < zero;
      p.rtb = select(low, X1, X2);
      p.dx = select(low, X2 - X1, X1 - X2);
      p.xmid = p.rtb;
      const V fail = same & on;
      if (const unsigned b = bits(fail)) note(b, 1);
      p.r = select(fail, splat<V>(-999.0), p.r);
      V bisecting = andnot(same, on);
      for (int j = 1; j <= 40 && bits(bisecting); ++j) {
        const V dx = p.dx * splat<V>(0.5);
        const V xmid = p.rtb + dx;
        const V fmid = fx(xmid, p);
        const V rtb = select(fmid <= zero, xmid, p.rtb);
        const V done = (fabs(dx) < p.xacc) | (fmid == zero);
        p.dx = select(bisecting, dx, p.dx);
        p.xmid = select(bisecting, xmid, p.xmid);
        p.rtb = select(bisecting, rtb, p.rtb);
        p.r = select(bisecting & done, rtb, p.r);
        bisecting = andnot(done, bisecting);
      }
      if (const unsigned b = bits(bisecting)) {
        note(b, 2);
        p.r = select(bisecting, p.xmid, p.r);
      }
      const V delta = select(p.r == splat<V>(-999.0), zero, p.r);
      xsolve_finish(p, delta, p.T, p.AL, p.XAL, on);
      change2(p);
    }
    const V moved = fabs(p.XCA - p.sXCA) + fabs(p.XMG - p.sXMG) + fabs(p.XNA - p.sXNA) +
                    fabs(p.XK - p.sXK) + fabs(p.XAL - p.sXAL) + fabs(p.XH - p.sXH);
    // Finished: converged in its second pass or later, or at its last pass.
    const unsigned settled = bits(moved < splat<V>(0.01) * p.cecadj);
    unsigned finished = 0;
    for (int l = 0; l < N; ++l) {
      if (!(busy >> l & 1)) continue;
      if (pass_of[l] == ExchangeGroup::kPasses || (pass_of[l] > 1 && settled >> l & 1))
        finished |= 1u << l;
      else
        ++pass_of[l];
    }
    if (!finished) continue;
    for (int l = 0; l < N; ++l) {
      if (!(finished >> l & 1)) continue;
      hand_back(l);
      if (next < g.n) {
        comp[l] = next++;
        pass_of[l] = 1;
        take(l);
      } else {
        busy &= ~(1u << l);
      }
    }
    p.active = mask_of<V>(busy);
  }
}

template <class V>
void exchange_group(ExchangeGroup& g) {
  for (int pass = 0; pass < ExchangeGroup::kPasses; ++pass)
    for (int l = 0; l < g.n; ++l) g.msg[pass][l] = 0;
  if (g.n > 0) exchange_stream<V>(g);
}

// The elementary functions of detmath.h over arrays, n a multiple of V::N
// (fn: 0 exp, 1 log, 2 log10, 3 pow, 4 sin, 5 cos).
template <class V>
void detmath_group(int fn, const double* x, const double* y, double* out, int n) {
  for (int i = 0; i < n; i += V::N) {
    const V a = load<V>(x + i), b = load<V>(y + i);
    V r;
    switch (fn) {
      case 0: r = detmath::exp(a); break;
      case 1: r = detmath::log(a); break;
      case 2: r = detmath::log10(a); break;
      case 3: r = detmath::pow(a, b); break;
      case 4: r = detmath::sin(a); break;
      default: r = detmath::cos(a); break;
    }
    store(out + i, r);
  }
}

}  // namespace
}  // namespace KOVALIN_KERNEL_NAMESPACE
