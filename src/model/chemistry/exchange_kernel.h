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
  V fac;  // BD/THETA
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
  if (bits(active) == p.all) [[likely]] {
    S = s;
    X = T - s;
  } else {
    S = select(active, s, S);
    X = select(active, T - s, X);
  }
}

template <class V>
KOVALIN_KERNEL_PART void xsolve1(const Block<V>& p, V C, V& S, V& X, V active) {
  const V T = S + X;
  xsolve_finish(p, (C * X - S) / (C + splat<V>(1.0)), T, S, X, active);
}

template <class V>
KOVALIN_KERNEL_PART void xsolve2(const Block<V>& p, V C, V& S, V& X, V active) {
  const V T = S + X;
  const V c2 = C * C;
  const V b = splat<V>(2.0) * c2 * X + splat<V>(1.0);
  const V cterm = c2 * X * X - S;
  xsolve_finish(p, splat<V>(2.0) * cterm / (b + sqrt(b * b - splat<V>(4.0) * c2 * cterm)), T, S,
                X, active);
}

// New solution amount n within 0.01 % .. 99.99 % of the total (bounds hi
// and lo); the exchanger holds the rest. Only the compartments still
// exchanging change (nearly always all of them: the branch hints keep the
// selects of the other case out of the way of the passes' code).
template <class V>
KOVALIN_LANE_INLINE void store_amount(const Block<V>& p, unsigned on, V n, V& s, V& x, V t, V hi,
                                      V lo) {
  n = max(min(n, hi), lo);
  if (on == p.all) [[likely]] {
    s = n;
    x = t - n;
  } else {
    s = select(p.active, n, s);
    x = select(p.active, t - n, x);
  }
}

template <class V>
KOVALIN_KERNEL_PART void change2(Block<V>& p) {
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

// The exchange passes of compartments begin .. end-1 of the group. Each element of
// the lane type runs one compartment at a time; an element whose
// compartment has finished its passes (converged or at the last pass)
// hands its results back and takes the next waiting compartment, so that
// the elements stay busy whatever the number of passes of each. Each
// compartment's operations and pass numbers are those it has alone: the
// elements never mix, and a pass changes only the elements still
// exchanging. While all elements hold consecutive compartments at the same
// pass (the usual case: most compartments take two passes), they are
// handed back and taken as whole vectors.
template <class V>
__attribute__((noinline)) void exchange_stream(ExchangeGroup& g, int begin, int end) {
  constexpr int N = V::N;
  int comp[N];     // compartment in each element
  int pass_of[N];  // its pass
  int next = begin;
  unsigned busy = 0;
  for (int l = 0; l < N; ++l) {
    comp[l] = begin;
    pass_of[l] = 1;
    if (next < end) {
      comp[l] = next++;
      busy |= 1u << l;
    }
  }
  Block<V> p;
  p.all = N >= 32 ? ~0u : (1u << N) - 1;
  // Every element holds compartment comp[0] + l, all at the same pass.
  bool whole = end - begin >= N;
  const V zero = splat<V>(0.0), two = splat<V>(2.0), three = splat<V>(3.0);
  const V hi = splat<V>(0.9999), lo = splat<V>(0.0001);
  // Element l takes compartment comp[l], in mol per litre of solution
  // (x * fac / 2 is x * fac * 0.5 exactly; x * fac / 3 stays a division).
  auto take = [&](int l) {
    const int c = comp[l];
    const double fac = g.fac[c];
    const double CA = g.CA[c], MG = g.MG[c], NA = g.NA[c], K = g.K[c], AL = g.AL[c],
                 H = g.H[c];
    const double xca = g.eXCA[c] * fac / 2.0, xmg = g.eXMG[c] * fac / 2.0,
                 xna = g.eXNA[c] * fac, xk = g.eXK[c] * fac, xal = g.eXAL[c] * fac / 3.0,
                 xh = g.eXH[c] * fac;
    const double tca = CA + xca, tmg = MG + xmg, tna = NA + xna, tk = K + xk, tal = AL + xal,
                 th = H + xh;
    elems(p.CA)[l] = CA;
    elems(p.MG)[l] = MG;
    elems(p.NA)[l] = NA;
    elems(p.K)[l] = K;
    elems(p.AL)[l] = AL;
    elems(p.H)[l] = H;
    elems(p.XCA)[l] = xca;
    elems(p.XMG)[l] = xmg;
    elems(p.XNA)[l] = xna;
    elems(p.XK)[l] = xk;
    elems(p.XAL)[l] = xal;
    elems(p.XH)[l] = xh;
    elems(p.tCA)[l] = tca;
    elems(p.tMG)[l] = tmg;
    elems(p.tNA)[l] = tna;
    elems(p.tK)[l] = tk;
    elems(p.tAL)[l] = tal;
    elems(p.tH)[l] = th;
    elems(p.hCA)[l] = 0.9999 * tca;
    elems(p.hMG)[l] = 0.9999 * tmg;
    elems(p.hNA)[l] = 0.9999 * tna;
    elems(p.hK)[l] = 0.9999 * tk;
    elems(p.hAL)[l] = 0.9999 * tal;
    elems(p.hH)[l] = 0.9999 * th;
    elems(p.lCA)[l] = 0.0001 * tca;
    elems(p.lMG)[l] = 0.0001 * tmg;
    elems(p.lNA)[l] = 0.0001 * tna;
    elems(p.lK)[l] = 0.0001 * tk;
    elems(p.lAL)[l] = 0.0001 * tal;
    elems(p.lH)[l] = 0.0001 * th;
    elems(p.soln)[l] = 2.0 * (CA + MG) + 3.0 * AL + NA + K + H;
    elems(p.fac)[l] = fac;
    elems(p.cecadj)[l] = g.cecadj[c];
    elems(p.KC1)[l] = g.KC1[c];
    elems(p.KC2)[l] = g.KC2[c];
    elems(p.KC4)[l] = g.KC4[c];
    elems(p.KC6)[l] = g.KC6[c];
    elems(p.KC11)[l] = g.KC11[c];
  };
  // Every element takes compartments c .. c+N-1 (as take).
  auto take_whole = [&](int c) __attribute__((always_inline)) {
    const V fac = load<V>(g.fac + c), half = splat<V>(0.5);
    p.fac = fac;
    p.CA = load<V>(g.CA + c);
    p.MG = load<V>(g.MG + c);
    p.NA = load<V>(g.NA + c);
    p.K = load<V>(g.K + c);
    p.AL = load<V>(g.AL + c);
    p.H = load<V>(g.H + c);
    p.XCA = load<V>(g.eXCA + c) * fac * half;
    p.XMG = load<V>(g.eXMG + c) * fac * half;
    p.XNA = load<V>(g.eXNA + c) * fac;
    p.XK = load<V>(g.eXK + c) * fac;
    p.XAL = load<V>(g.eXAL + c) * fac / three;
    p.XH = load<V>(g.eXH + c) * fac;
    p.tCA = p.CA + p.XCA;
    p.tMG = p.MG + p.XMG;
    p.tNA = p.NA + p.XNA;
    p.tK = p.K + p.XK;
    p.tAL = p.AL + p.XAL;
    p.tH = p.H + p.XH;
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
    p.soln = two * (p.CA + p.MG) + three * p.AL + p.NA + p.K + p.H;
    p.cecadj = load<V>(g.cecadj + c);
    p.KC1 = load<V>(g.KC1 + c);
    p.KC2 = load<V>(g.KC2 + c);
    p.KC4 = load<V>(g.KC4 + c);
    p.KC6 = load<V>(g.KC6 + c);
    p.KC11 = load<V>(g.KC11 + c);
  };
  // Element l hands compartment comp[l] back, the exchanger in eq/kg.
  auto hand_back = [&](int l) {
    const int c = comp[l];
    const double fac = elems(p.fac)[l];
    g.CA[c] = elems(p.CA)[l];
    g.MG[c] = elems(p.MG)[l];
    g.NA[c] = elems(p.NA)[l];
    g.K[c] = elems(p.K)[l];
    g.AL[c] = elems(p.AL)[l];
    g.H[c] = elems(p.H)[l];
    g.eXCA[c] = elems(p.XCA)[l] * 2.0 / fac;
    g.eXMG[c] = elems(p.XMG)[l] * 2.0 / fac;
    g.eXNA[c] = elems(p.XNA)[l] / fac;
    g.eXK[c] = elems(p.XK)[l] / fac;
    g.eXAL[c] = elems(p.XAL)[l] * 3.0 / fac;
    g.eXH[c] = elems(p.XH)[l] / fac;
  };
  // Every element hands compartments c .. c+N-1 back (as hand_back).
  auto hand_back_whole = [&](int c) __attribute__((always_inline)) {
    store(g.CA + c, p.CA);
    store(g.MG + c, p.MG);
    store(g.NA + c, p.NA);
    store(g.K + c, p.K);
    store(g.AL + c, p.AL);
    store(g.H + c, p.H);
    store(g.eXCA + c, p.XCA * two / p.fac);
    store(g.eXMG + c, p.XMG * two / p.fac);
    store(g.eXNA + c, p.XNA / p.fac);
    store(g.eXK + c, p.XK / p.fac);
    store(g.eXAL + c, p.XAL * three / p.fac);
    store(g.eXH + c, p.XH / p.fac);
  };
  if (whole)
    take_whole(begin);
  else
    for (int l = 0; l < N; ++l) take(l);  // idle elements hold compartment begin
  p.active = mask_of<V>(busy);
  p.r = zero;

  // Message m for the elements set in mask, at their own pass.
  auto note = [&](unsigned mask, unsigned char m) {
    if (whole) [[likely]] {
      g.msg[pass_of[0] - 1][m - 1] |= static_cast<unsigned long long>(mask) << comp[0];
      return;
    }
    for (int l = 0; l < N; ++l)
      if (mask >> l & 1) g.msg[pass_of[l] - 1][m - 1] |= 1ull << comp[l];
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
      // The tolerance only where a compartment bisects (most find no root).
      if (bits(bisecting)) p.xacc = p.T / splat<V>(1000.0);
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
    // Finished: converged in its second pass or later, or at its last pass.
    auto settled_bits = [&]() __attribute__((always_inline)) {
      const V moved = fabs(p.XCA - p.sXCA) + fabs(p.XMG - p.sXMG) + fabs(p.XNA - p.sXNA) +
                      fabs(p.XK - p.sXK) + fabs(p.XAL - p.sXAL) + fabs(p.XH - p.sXH);
      return bits(moved < splat<V>(0.01) * p.cecadj);
    };
    unsigned finished = 0;
    if (whole && pass_of[0] == 1) {
      for (int l = 0; l < N; ++l) ++pass_of[l];
      continue;
    }
    if (whole && pass_of[0] == ExchangeGroup::kPasses) {
      finished = p.all;
    } else {
      const unsigned settled = settled_bits();
      if (whole && (settled & p.all) == p.all) {
        finished = p.all;
      } else if (whole && (settled & p.all) == 0) {
        for (int l = 0; l < N; ++l) ++pass_of[l];
        continue;
      } else {
        for (int l = 0; l < N; ++l) {
          if (!(busy >> l & 1)) continue;
          if (pass_of[l] == ExchangeGroup::kPasses || (pass_of[l] > 1 && settled >> l & 1))
            finished |= 1u << l;
          else
            ++pass_of[l];
        }
      }
    }
    if (!finished) continue;
    if (whole && finished == p.all) {
      hand_back_whole(comp[0]);
      if (next + N <= end) {
        for (int l = 0; l < N; ++l) {
          comp[l] = next + l;
          pass_of[l] = 1;
        }
        take_whole(next);
        next += N;
        continue;
      }
      finished = 0;  // handed back already
      for (int l = 0; l < N; ++l) {
        if (next < end) {
          comp[l] = next++;
          pass_of[l] = 1;
          take(l);
        } else {
          busy &= ~(1u << l);
        }
      }
    }
    whole = false;
    for (int l = 0; l < N; ++l) {
      if (!(finished >> l & 1)) continue;
      hand_back(l);
      if (next < end) {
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

// The lane type of half the width of V, where there is one.
template <class V>
struct HalfLanes {
  using type = V;
};
template <class I, int K>
  requires(K % 2 == 0)
struct HalfLanes<Lanes<I, K>> {
  using type = Lanes<I, K / 2>;
};

// How a group of n compartments is cut into streams: `wide` streams of
// vectors of nw elements, then `full` of nf, then `half` of nh, each stream
// taking the next compartments. A stream of fewer compartments than
// elements leaves the rest idle, and the passes cost as much, so the cut
// covers n with the fewest elements; elements of the half-width vectors
// count 1.5 (their chains of divisions and roots overlap less).
struct StreamPlan {
  int wide = 0, full = 0, half = 0;
};
constexpr StreamPlan plan_streams(int n, int nw, int nf, int nh) {
  StreamPlan best;
  int best_cost = -1;
  for (int a = 0; a == 0 || (nw > 0 && a * nw < n + nw); ++a)
    for (int b = 0; a * nw + b * nf < n + nf; ++b)
      for (int c = 0; c <= (nh > 0 ? 1 : 0); ++c) {
        if (a * nw + b * nf + c * nh < n) continue;
        const int cost = 2 * (a * nw + b * nf) + 3 * c * nh;
        if (best_cost < 0 || cost < best_cost) {
          best_cost = cost;
          best = {a, b, c};
        }
      }
  return best;
}

// Vectors of V, or of W (wider) where that wastes fewer elements, and one
// of half the width of V for a small remainder.
template <class V, class W = V>
void exchange_group(ExchangeGroup& g) {
  for (int pass = 0; pass < ExchangeGroup::kPasses; ++pass) g.msg[pass][0] = g.msg[pass][1] = 0;
  if (g.n <= 0) return;
  using H = typename HalfLanes<V>::type;
  const StreamPlan plan = plan_streams(g.n, W::N > V::N ? W::N : 0, V::N, H::N < V::N ? H::N : 0);
  int c = 0;
  for (int i = 0; i < plan.wide && c < g.n; ++i, c += W::N)
    exchange_stream<W>(g, c, c + W::N < g.n ? c + W::N : g.n);
  for (int i = 0; i < plan.full && c < g.n; ++i, c += V::N)
    exchange_stream<V>(g, c, c + V::N < g.n ? c + V::N : g.n);
  if (plan.half && c < g.n) exchange_stream<H>(g, c, g.n);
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
