// The solute transport kernels compiled for one instruction set (sse2).
#define KOVALIN_KERNEL_NAMESPACE kovalin_transport_sse2
#include "model/solutes/transport_kernel.h"

namespace kovalin::simd_kernels {

// Binds the same four kernel templates to SSE2 lanes, passing pointers and inclusive node ranges
// straight through, so results land in the caller's arrays.
void transport_rhs_sse2(const double* P, const double* Q, const double* R, const double* S,
                        const double* CS, double DELT, double* d, int i0, int i1) {
  // The stencil reads a neighbour on both sides: i0 = 2 and i1 = 9 need S[1] to S[10].
  KOVALIN_KERNEL_NAMESPACE::transport_rhs<kovalin::simd::Lanes<kovalin::simd::Sse2, 2>,
                                          kovalin::simd::Lanes<kovalin::simd::Portable, 1>>(
      P, Q, R, S, CS, DELT, d, i0, i1);
}

void uptake_sse2(const UptakeNodes& u) {
  KOVALIN_KERNEL_NAMESPACE::uptake<kovalin::simd::Lanes<kovalin::simd::Sse2, 2>,
                                   kovalin::simd::Lanes<kovalin::simd::Portable, 1>>(u);
}

void sweep_sse2(const SweepNodes& w) {
  // SSE2 registers hold 2 doubles, so 12 of them cover the 24 of a row, padding included; a
  // smaller count would no longer match kStride.
  KOVALIN_KERNEL_NAMESPACE::sweep<kovalin::simd::Lanes<kovalin::simd::Sse2, 12>>(w);
}

void amounts_sse2(const double* S, const double* W, const double* X, const double* RHO,
                  double volume, double val, double* out, int i0, int i1) {
  KOVALIN_KERNEL_NAMESPACE::amounts<kovalin::simd::Lanes<kovalin::simd::Sse2, 2>,
                                    kovalin::simd::Lanes<kovalin::simd::Portable, 1>>(
      S, W, X, RHO, volume, val, out, i0, i1);
}

}  // namespace kovalin::simd_kernels
