// The solute transport kernels compiled for one instruction set (avx512).
#define KOVALIN_KERNEL_NAMESPACE kovalin_transport_avx512
#include "model/solutes/transport_kernel.h"

namespace kovalin::simd_kernels {

// Runs the four solute kernels by handing their arguments unchanged to the shared templates with
// AVX-512 lanes, so they may be called only on a processor that offers that set.
void transport_rhs_avx512(const double* P, const double* Q, const double* R, const double* S,
                          const double* CS, double DELT, double* d, int i0, int i1) {
  // The namespace macro has to be defined before the include: it gives this set's template
  // instances their own names, which keeps the linker from merging them with another set's.
  KOVALIN_KERNEL_NAMESPACE::transport_rhs<kovalin::simd::Lanes<kovalin::simd::Avx512, 1>,
                                          kovalin::simd::Lanes<kovalin::simd::Portable, 1>>(
      P, Q, R, S, CS, DELT, d, i0, i1);
}

void uptake_avx512(const UptakeNodes& u) {
  KOVALIN_KERNEL_NAMESPACE::uptake<kovalin::simd::Lanes<kovalin::simd::Avx512, 1>,
                                   kovalin::simd::Lanes<kovalin::simd::Portable, 1>>(u);
}

void sweep_avx512(const SweepNodes& w) {
  // Three registers of 8 doubles span 24, exactly one SweepNodes row; kStride and this count must
  // change together.
  KOVALIN_KERNEL_NAMESPACE::sweep<kovalin::simd::Lanes<kovalin::simd::Avx512, 3>>(w);
}

void amounts_avx512(const double* S, const double* W, const double* X, const double* RHO,
                    double volume, double val, double* out, int i0, int i1) {
  KOVALIN_KERNEL_NAMESPACE::amounts<kovalin::simd::Lanes<kovalin::simd::Avx512, 1>,
                                    kovalin::simd::Lanes<kovalin::simd::Portable, 1>>(
      S, W, X, RHO, volume, val, out, i0, i1);
}

}  // namespace kovalin::simd_kernels
