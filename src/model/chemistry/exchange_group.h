// The exchange step of a group of compartments in solution units, as plain
// arrays, so that one kernel per instruction set can work on it (see
// exchange_kernel.h). Each compartment's results are those of XCHANG2 on
// that compartment alone, whatever the instruction set.
#pragma once

#include "core/simd_level.h"

namespace kovalin {

struct ExchangeGroup {
  static constexpr int kMax = 64;  // compartments in a group
  static constexpr int kPasses = 5;
  int n = 0;  // compartments in use (elements n .. kMax-1 are ignored)
  // Free cations (mol/L), in and out.
  double CA[kMax], MG[kMax], NA[kMax], K[kMax], AL[kMax], H[kMax];
  // Exchanger in mol per litre of solution, in and out.
  double XCA[kMax], XMG[kMax], XNA[kMax], XK[kMax], XAL[kMax], XH[kMax];
  // Totals (solution + exchanger), in.
  double tCA[kMax], tMG[kMax], tNA[kMax], tK[kMax], tAL[kMax], tH[kMax];
  // Solution charge and exchange capacity in solution units; the
  // concentration-based coefficients K1, K2, K4, K6 and K11.
  double soln[kMax], cecadj[kMax], KC1[kMax], KC2[kMax], KC4[kMax], KC6[kMax], KC11[kMax];
  // Message of each pass: 0 none, 1 no root in the interval, 2 no convergence.
  unsigned char msg[kPasses][kMax];
};

// Runs the exchange passes of g.compartments 0 .. g.n-1.
using ExchangeKernel = void (*)(ExchangeGroup& g);

// The kernel of an instruction set the processor offers.
ExchangeKernel exchange_kernel(SimdLevel level);

namespace simd_kernels {
void exchange_portable(ExchangeGroup& g);
void exchange_sse2(ExchangeGroup& g);
void exchange_avx2(ExchangeGroup& g);
void exchange_avx512(ExchangeGroup& g);
// The elementary functions of detmath.h over out[0 .. n-1] of x (and y for
// pow), n a multiple of 16: fn 0 exp, 1 log, 2 log10, 3 pow, 4 sin, 5 cos.
// For tests of every instruction set against the scalar functions.
void detmath_portable(int fn, const double* x, const double* y, double* out, int n);
void detmath_sse2(int fn, const double* x, const double* y, double* out, int n);
void detmath_avx2(int fn, const double* x, const double* y, double* out, int n);
void detmath_avx512(int fn, const double* x, const double* y, double* out, int n);
}  // namespace simd_kernels

}  // namespace kovalin
