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

// d[i] = P[i]*S[i] + Q[i]*S[i-1] + R[i]*S[i+1] + CS[i]/DELT for i = i0 .. i1:
// the right-hand side of the transport of one species.
using TransportRhsKernel = void (*)(const double* P, const double* Q, const double* R,
                                    const double* S, const double* CS, double DELT, double* d,
                                    int i0, int i1);
using UptakeKernel = void (*)(const UptakeNodes& u);
// out[i] = S[i]*W[i]*volume + X[i]*RHO[i]*volume/val for i = i0 .. i1 (the
// second term only where val is not 0): the amount of a species in each node,
// in solution (S, W) and on the exchanger (X, RHO; val its valency).
using AmountsKernel = void (*)(const double* S, const double* W, const double* X, const double* RHO,
                               double volume, double val, double* out, int i0, int i1);

// The kernels of an instruction set the processor offers.
TransportRhsKernel transport_rhs_kernel(SimdLevel level);
UptakeKernel uptake_kernel(SimdLevel level);
AmountsKernel amounts_kernel(SimdLevel level);

namespace simd_kernels {
#define KOVALIN_TRANSPORT_KERNELS(isa)                                                         \
  void transport_rhs_##isa(const double* P, const double* Q, const double* R, const double* S, \
                           const double* CS, double DELT, double* d, int i0, int i1);          \
  void uptake_##isa(const UptakeNodes& u);                                                     \
  void amounts_##isa(const double* S, const double* W, const double* X, const double* RHO,     \
                     double volume, double val, double* out, int i0, int i1);
KOVALIN_TRANSPORT_KERNELS(portable)
KOVALIN_TRANSPORT_KERNELS(sse2)
KOVALIN_TRANSPORT_KERNELS(avx2)
KOVALIN_TRANSPORT_KERNELS(avx512)
#undef KOVALIN_TRANSPORT_KERNELS
}  // namespace simd_kernels

}  // namespace kovalin
