// The exchange kernel compiled for one instruction set (sse2).
#define KOVALIN_KERNEL_NAMESPACE kovalin_kernel_sse2
#include "model/chemistry/exchange_kernel.h"

namespace kovalin::simd_kernels {

void exchange_sse2(ExchangeGroup& g) {
  // The messages of each pass are cleared first, so a group with n = 0 returns with none set and
  // its amounts untouched.
  KOVALIN_KERNEL_NAMESPACE::exchange_group<kovalin::simd::Lanes<kovalin::simd::Sse2, 2>>(g);
}

void detmath_sse2(int fn, const double* x, const double* y, double* out, int n) {
  // An fn outside 0 to 4 falls to the default case and gives cosines.
  KOVALIN_KERNEL_NAMESPACE::detmath_group<kovalin::simd::Lanes<kovalin::simd::Sse2, 2>>(fn, x, y,
                                                                                    out, n);
}

}  // namespace kovalin::simd_kernels
