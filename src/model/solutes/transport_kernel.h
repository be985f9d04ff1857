// Elementwise parts of the solute transport and budgets over the nodes of the
// profile, written once over the lane type and compiled once per instruction set
// (transport_kernel_*.cpp, each in its own namespace so that no inline code
// is shared between sets). Formulas term for term as the scalar code;
// branches are per-element selects, single-precision values are rounded as
// a cast to float. Each node's results are those of the scalar code.
#pragma once

// Included once by each kernel's translation unit; it uses nothing from the
// standard library, so that no code compiled for one set is shared.

#include "core/lanes.h"
#include "model/solutes/transport_nodes.h"

namespace KOVALIN_KERNEL_NAMESPACE {
namespace {

using kovalin::SweepNodes;
using kovalin::UptakeNodes;
using namespace kovalin::simd;

// d[i] = P[i]*S[i] + Q[i]*S[i-1] + R[i]*S[i+1] + CS[i]/DELT for nodes i0 .. i1.
template <class V>
KOVALIN_LANE_INLINE void rhs_block(const double* P, const double* Q, const double* R,
                                   const double* S, const double* CS, V delt, double* d, int i) {
  V d1 = load<V>(P + i) * load<V>(S + i) + load<V>(Q + i) * load<V>(S + i - 1) +
         load<V>(R + i) * load<V>(S + i + 1);
  d1 = d1 + load<V>(CS + i) / delt;
  store(d + i, d1);
}

template <class V, class V1>
void transport_rhs(const double* P, const double* Q, const double* R, const double* S,
                   const double* CS, double DELT, double* d, int i0, int i1) {
  int i = i0;
  for (; i + V::N - 1 <= i1; i += V::N) rhs_block<V>(P, Q, R, S, CS, splat<V>(DELT), d, i);
  for (; i <= i1; ++i) rhs_block<V1>(P, Q, R, S, CS, splat<V1>(DELT), d, i);
}

// Plant uptake of the nine species taken up, nodes i .. i+V::N-1.
template <class V>
KOVALIN_LANE_INLINE void uptake_block(const UptakeNodes& u, int i) {
  using N = UptakeNodes;
  const V zero = splat<V>(0.0), one = splat<V>(1.0), two = splat<V>(2.0), three = splat<V>(3.0);
  V s[N::kTaken];
#pragma GCC unroll 16
  for (int k = 0; k < N::kTaken; ++k) s[k] = load<V>(u.S[k] + i);
  // Largest uptake the scarcest cation allows, relative to its share.
  V usemax = zero;
  bool any = false;
  for (int n = 0; n < N::kCations; ++n) {
    if (u.rel[n] == 0.0) continue;
    const V r = s[N::kCation[n]] / splat<V>(u.rel[n]);
    usemax = any ? min(usemax, r) : r;
    any = true;
  }
  const V none = usemax == zero;
  V fCA = select(none, one, usemax * splat<V>(u.rel[N::kRelCa]));
  V fMG = select(none, one, usemax * splat<V>(u.rel[N::kRelMg]));
  V fNA = select(none, one, usemax * splat<V>(u.rel[N::kRelNa]));
  V fK = select(none, one, usemax * splat<V>(u.rel[N::kRelK]));
  V fAL = select(none, one, usemax * splat<V>(u.rel[N::kRelAl]));
  V fCL = one, fSO4 = one, fHCO3 = one, fCO3 = one;
  // Charge balance of the uptake: reduce the side that carries more charge.
  const V cbal1 = two * (fCA * s[N::CA] + fMG * s[N::MG]) + fNA * s[N::NA] + fK * s[N::K] +
                  three * fAL * s[N::AL];
  const V cbal2 = s[N::CL] + s[N::HCO3] + two * (s[N::SO4] + s[N::CO3]);
  const V cbal = select(cbal2 == zero, one, cbal1 / cbal2);
  const V low = cbal < one;
  const V half = splat<V>(0.5);
  fCL = select(low, fCL * cbal, fCL);
  fHCO3 = select(low, fHCO3 * cbal, fHCO3);
  fSO4 = select(low, fSO4 * (cbal * half), fSO4);
  fCO3 = select(low, fCO3 * (cbal * half), fCO3);
  fCA = select(low, fCA, fCA / (two * cbal));
  fMG = select(low, fMG, fMG / (two * cbal));
  fNA = select(low, fNA, fNA / cbal);
  fK = select(low, fK, fK / cbal);
  fAL = select(low, fAL, fAL / (three * cbal));
  V f[N::kTaken];
  f[N::CA] = fCA, f[N::MG] = fMG, f[N::NA] = fNA, f[N::K] = fK, f[N::CL] = fCL;
  f[N::SO4] = fSO4, f[N::HCO3] = fHCO3, f[N::CO3] = fCO3, f[N::AL] = fAL;
  const V A = load<V>(u.A + i), Y = load<V>(u.Y + i), delt = splat<V>(u.DELT);
#pragma GCC unroll 16
  for (int k = 0; k < N::kTaken; ++k) {
    const V use = f[k] * A * s[k] * delt;
    const V cap = max(single(s[k]), zero) * Y;
    store(u.USE[k] + i, min(use, cap));
  }
}

template <class V, class V1>
void uptake(const UptakeNodes& u) {
  int i = u.i0;
  for (; i + V::N - 1 <= u.i1; i += V::N) uptake_block<V>(u, i);
  for (; i <= u.i1; ++i) uptake_block<V1>(u, i);
}

// The sweeps of every species of a row at once: V holds a whole row, so the
// divisions of the species overlap and the chain runs from node to node.
template <class V>
void sweep(const SweepNodes& w) {
  static_assert(V::N == SweepNodes::kStride, "one lane value holds a row");
  constexpr int S = SweepNodes::kStride;
  const V zero = splat<V>(0.0), tiny = splat<V>(1e-32);
  V prev = load<V>(w.top);
  for (int i = w.i0; i <= w.i1; ++i) {
    V g = (load<V>(w.d + i * S) - splat<V>(w.A1[i]) * prev) / splat<V>(w.den[i]);
    g = select(fabs(g) <= tiny, zero, g);
    store(w.g + i * S, g);
    prev = g;
  }
  const V clip = load<V>(w.clip), floor = splat<V>(w.floor);
  V next = load<V>(w.c + (w.i1 + 1) * S);
  for (int i = w.i1; i >= w.i0; --i) {
    const V raw = single(load<V>(w.g + i * S) - splat<V>(w.F1[i]) * next);
    V kept = max(zero, raw);
    kept = select(kept < floor, floor, kept);
    next = select(clip, kept, raw);
    store(w.c + i * S, next);
  }
}

// Amount of a species in nodes i .. i+V::N-1: in solution, and on the
// exchanger where val (its valency) is not 0.
template <class V>
KOVALIN_LANE_INLINE void amount_block(const double* S, const double* W, const double* X,
                                      const double* RHO, double volume, double val, double* out,
                                      int i) {
  const V vol = splat<V>(volume);
  V a = load<V>(S + i) * load<V>(W + i) * vol;
  if (val != 0.0) a = a + load<V>(X + i) * load<V>(RHO + i) * vol / splat<V>(val);
  store(out + i, a);
}

template <class V, class V1>
void amounts(const double* S, const double* W, const double* X, const double* RHO, double volume,
             double val, double* out, int i0, int i1) {
  int i = i0;
  for (; i + V::N - 1 <= i1; i += V::N) amount_block<V>(S, W, X, RHO, volume, val, out, i);
  for (; i <= i1; ++i) amount_block<V1>(S, W, X, RHO, volume, val, out, i);
}

}  // namespace
}  // namespace KOVALIN_KERNEL_NAMESPACE
