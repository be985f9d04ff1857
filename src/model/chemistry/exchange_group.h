// The exchange step of a group of compartments, as plain arrays, so that
// one kernel per instruction set can work on it (see exchange_kernel.h).
// Each compartment's results are those of XCHANG2 on that compartment
// alone, whatever the instruction set.
#pragma once

#include "core/simd_level.h"

namespace kovalin {

struct ExchangeGroup {
  static constexpr int kMax = 64;  // compartments in a group
  static constexpr int kPasses = 5;
  int n = 0;  // compartments in use (elements n .. kMax-1 are ignored)
  // Free cations (mol/L), in and out. Every array starts on a cache line
  // (kMax doubles are a whole number of lines), so that no vector load of
  // the kernels straddles two lines, whatever thread's stack holds the group.
  alignas(64) double CA[kMax], MG[kMax], NA[kMax], K[kMax], AL[kMax], H[kMax];
  // Exchanger (eq/kg), in and out.
  double eXCA[kMax], eXMG[kMax], eXNA[kMax], eXK[kMax], eXAL[kMax], eXH[kMax];
  // BD/THETA, the exchange capacity in solution units (CEC * fac) and the
  // concentration-based coefficients K1, K2, K4, K6 and K11, in.
  double fac[kMax], cecadj[kMax], KC1[kMax], KC2[kMax], KC4[kMax], KC6[kMax], KC11[kMax];
  // Messages, out: bit c of msg[pass][m - 1] is set when compartment c
  // raised message m in that pass (1 no root in the interval, 2 no
  // convergence).
  unsigned long long msg[kPasses][2];
  static_assert(kMax <= 64, "one bit per compartment in msg");
};

// Runs the exchange passes of compartments 0 .. g.n-1 of g.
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
