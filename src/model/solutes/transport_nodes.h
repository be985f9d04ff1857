// The elementwise parts of the solute transport and of the solute budgets as
// plain arrays, so that one kernel per instruction set can work on them (see
// transport_kernel.h). Each node's results are those of the scalar code,
// whatever the set.
#pragma once

#include "core/simd_level.h"

namespace kovalin {

// Plant uptake of the species taken up at nodes i0 .. i1 (arrays indexed by
// node).
struct UptakeNodes {
  // The species taken up, in the order of S and USE.
  enum Taken { CA, MG, NA, K, CL, SO4, HCO3, CO3, AL, kTaken };
  // The cations whose relative uptake limits the others, in the order of
  // rel: Al, K, Na, Mg, Ca.
  static constexpr int kCations = 5;
  static constexpr int kCation[kCations] = {AL, K, NA, MG, CA};
  static constexpr int kRelAl = 0, kRelK = 1, kRelNa = 2, kRelMg = 3, kRelCa = 4;
  int i0 = 0, i1 = -1;
  double rel[kCations] = {};     // relative uptake (0: not taken up, sets no limit)
  double DELT = 0;               // step length (d)
  const double* S[kTaken] = {};  // concentration at the start of the step (mmol/L), in
  const double* A = nullptr;     // root water uptake (1/d), in
  const double* Y = nullptr;     // water content at the start of the step, in
  double* USE[kTaken] = {};      // uptake over the step, out
};

// The forward sweep and back substitution of the transport's tridiagonal
// systems for the species side by side: row i of d, g and c holds the
// species of node i (kStride doubles, the last ones padding).
struct SweepNodes {
  static constexpr int kStride = 24;  // a multiple of every lane width
  int i0 = 0, i1 = -1;
  const double* A1 = nullptr;    // sub-diagonal of each node, in
  const double* den = nullptr;   // pivot of each node, in
  const double* F1 = nullptr;    // eliminated super-diagonal of each node, in
  const double* d = nullptr;     // right-hand sides, rows i0 .. i1, in
  const double* top = nullptr;   // concentrations above node i0 (one row), in
  const double* clip = nullptr;  // one row: all bits set where a species is
                                 // kept at or above floor, 0 where it is signed
  double floor = 0;              // smallest concentration of a clipped species
  double* g = nullptr;           // the forward sweep, rows i0 .. i1, out
  double* c = nullptr;           // rows i0 .. i1 out; row i1+1 (below the last node) in
};

// d[i] = P[i]*S[i] + Q[i]*S[i-1] + R[i]*S[i+1] + CS[i]/DELT for i = i0 .. i1:
// the right-hand side of the transport of one species.
using TransportRhsKernel = void (*)(const double* P, const double* Q, const double* R,
                                    const double* S, const double* CS, double DELT, double* d,
                                    int i0, int i1);
using UptakeKernel = void (*)(const UptakeNodes& u);
// g_i = (d_i - A1_i g_(i-1)) / den_i (0 where its size is at most 1e-32),
// from g_(i0-1) = top; then c_i = single(g_i - F1_i c_(i+1)) upwards from
// row i1+1, clipped to at least 0 and floor where clip is set.
using SweepKernel = void (*)(const SweepNodes& w);
// out[i] = S[i]*W[i]*volume + X[i]*RHO[i]*volume/val for i = i0 .. i1 (the
// second term only where val is not 0): the amount of a species in each node,
// in solution (S, W) and on the exchanger (X, RHO; val its valency).
using AmountsKernel = void (*)(const double* S, const double* W, const double* X, const double* RHO,
                               double volume, double val, double* out, int i0, int i1);

// The kernels of an instruction set the processor offers.
TransportRhsKernel transport_rhs_kernel(SimdLevel level);
UptakeKernel uptake_kernel(SimdLevel level);
SweepKernel sweep_kernel(SimdLevel level);
AmountsKernel amounts_kernel(SimdLevel level);

namespace simd_kernels {
#define KOVALIN_TRANSPORT_KERNELS(isa)                                                         \
  void transport_rhs_##isa(const double* P, const double* Q, const double* R, const double* S, \
                           const double* CS, double DELT, double* d, int i0, int i1);          \
  void uptake_##isa(const UptakeNodes& u);                                                     \
  void sweep_##isa(const SweepNodes& w);                                                       \
  void amounts_##isa(const double* S, const double* W, const double* X, const double* RHO,     \
                     double volume, double val, double* out, int i0, int i1);
KOVALIN_TRANSPORT_KERNELS(portable)
KOVALIN_TRANSPORT_KERNELS(sse2)
KOVALIN_TRANSPORT_KERNELS(avx2)
KOVALIN_TRANSPORT_KERNELS(avx512)
#undef KOVALIN_TRANSPORT_KERNELS
}  // namespace simd_kernels

}  // namespace kovalin
