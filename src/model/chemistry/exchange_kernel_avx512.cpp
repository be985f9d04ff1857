// The exchange kernel compiled for one instruction set (avx512).
#define KOVALIN_KERNEL_NAMESPACE kovalin_kernel_avx512
#include "model/chemistry/exchange_kernel.h"

namespace kovalin::simd_kernels {

void exchange_avx512(ExchangeGroup& g) {
  // The wider second type is used only where plan_streams covers g.n at lower cost with it; the
  // even 2 of the first lets HalfLanes supply the remainder stream.
  KOVALIN_KERNEL_NAMESPACE::exchange_group<kovalin::simd::Lanes<kovalin::simd::Avx512, 2>,
                                          kovalin::simd::Lanes<kovalin::simd::Avx512, 3>>(g);
}

void detmath_avx512(int fn, const double* x, const double* y, double* out, int n) {
  // Whole vectors are loaded and stored, so n must be a multiple of the first type's N.
  KOVALIN_KERNEL_NAMESPACE::detmath_group<kovalin::simd::Lanes<kovalin::simd::Avx512, 2>>(fn, x, y,
                                                                                    out, n);
}

}  // namespace kovalin::simd_kernels
