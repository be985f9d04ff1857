#include "model/powers.h"

#include <algorithm>

#include "model/chemistry/exchange_group.h"

namespace kovalin {

namespace {

using DetmathKernel = void (*)(int fn, const double* x, const double* y, double* out, int n);

DetmathKernel detmath_kernel(SimdLevel level) {
  return kernel_for(level, simd_kernels::detmath_portable, simd_kernels::detmath_sse2,
                    simd_kernels::detmath_avx2, simd_kernels::detmath_avx512);
}

constexpr int kBlock = 16;  // the kernels take multiples of 16 elements
constexpr int kPow = 3;

}  // namespace

void pow_lanes(SimdLevel level, const double* x, const double* y, double* out, int n) {
  if (n <= 0) return;
  const DetmathKernel kernel = detmath_kernel(level);
  const int whole = n / kBlock * kBlock;
  if (whole > 0) kernel(kPow, x, y, out, whole);
  if (whole == n) return;
  // The rest in one more block, padded with 1^1.
  double xs[kBlock], ys[kBlock], ps[kBlock];
  std::fill(xs, xs + kBlock, 1.0);
  std::fill(ys, ys + kBlock, 1.0);
  std::copy(x + whole, x + n, xs);
  std::copy(y + whole, y + n, ys);
  kernel(kPow, xs, ys, ps, kBlock);
  std::copy(ps, ps + (n - whole), out + whole);
}

}  // namespace kovalin
