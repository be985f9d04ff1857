// The exchange kernel compiled for one instruction set (portable).
#define KOVALIN_KERNEL_NAMESPACE kovalin_kernel_portable
#include "model/chemistry/exchange_kernel.h"

namespace kovalin::simd_kernels {

void exchange_portable(ExchangeGroup& g) {
  // With no second type W equals V, so the plan gets nw = 0: full streams and at most one of
  // Lanes<Portable, 2>.
  KOVALIN_KERNEL_NAMESPACE::exchange_group<kovalin::simd::Lanes<kovalin::simd::Portable, 4>>(g);
}

void detmath_portable(int fn, const double* x, const double* y, double* out, int n) {
  // y is loaded whatever fn is, so it needs n readable doubles even for exp.
  KOVALIN_KERNEL_NAMESPACE::detmath_group<kovalin::simd::Lanes<kovalin::simd::Portable, 4>>(fn, x, y,
                                                                                    out, n);
}

}  // namespace kovalin::simd_kernels
